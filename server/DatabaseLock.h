#pragma once

#include <memory>
#include <string>

namespace qv::server {

// Keeps a second server off a database that one already serves: an exclusive lock on the file
// PATH.lock beside the database, held for the server's life (the kernel lets go of it when the
// process ends, however it ends). The file carries the holder's process id for the message.
class DatabaseLock {
 public:
  // Takes the lock; nullptr with `error` set when another process (or another server in this
  // process) holds it, or the lock file cannot be made.
  static std::unique_ptr<DatabaseLock> acquire(const std::string& dbPath, std::string& error);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  explicit DatabaseLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace qv::server
