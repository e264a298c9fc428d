// The server test fixtures (temporary content and database, the real server in this process, a
// raw frame peer), built into this program too.
#include "server/TestServer.cpp"
#include "server/client/TestPeer.cpp"
