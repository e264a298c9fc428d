/*
 * Lets one server at a time serve a database, through an flock on a ".lock" file beside it. The
 * kernel drops the lock when its holder exits, even after a crash, so a leftover file blocks
 * nobody. The process id inside serves only the message a refused server prints.
 */
#include "server/DatabaseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qv::server {

std::unique_ptr<DatabaseLock> DatabaseLock::acquire(const std::string& dbPath, std::string& error) {
  std::error_code ec;
  auto parent = std::filesystem::path(dbPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string path = dbPath + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot make the lock file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because pread and close may overwrite errno.
    const int why = errno;
    char pid[32] = {};
    ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    if (why == EWOULDBLOCK) {
      std::string holder = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : "";
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
        holder.pop_back();
      error = "another quorvent-server is already serving the database " + dbPath +
              (holder.empty() ? "" : " (process " + holder + ")") +
              "; stop it first or give this one another --db";
    } else {
      error = "cannot lock " + path + ": " + std::strerror(why);
    }
    return nullptr;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, or a shorter id would leave old digits behind: "99\n" over "12345\n" reads
  // "99\n45\n".
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds without the note; only the message of a refused server is poorer.
  }
  return std::unique_ptr<DatabaseLock>(new DatabaseLock(fd));
}

// Closing the descriptor releases the lock; the file itself stays for the next server.
DatabaseLock::~DatabaseLock() {
  ::close(fd_);
}

}  // namespace qv::server
