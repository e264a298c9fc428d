// The server test fixtures (temporary content and database, the real server in this process, a
// raw frame peer, a blocking protocol client), built into this program too.
#include "server/TestClient.cpp"
#include "server/TestServer.cpp"
#include "server/client/TestPeer.cpp"
