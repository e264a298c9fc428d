#pragma once

#include <cstddef>
#include <string>

namespace qv::server {

// The process's file descriptors, shared out between the game port, the content port and the
// store (SQLite's files, the listening sockets, logs and the content files a response reads), so
// that a flood on one port can neither starve the other nor make accept() fail. One server per
// process: the shares are of the whole process's limit.
struct DescriptorBudget {
  std::size_t limit = 0;       // the soft limit in force
  std::size_t raisedFrom = 0;  // the soft limit found at start (== limit when not raised)
  std::size_t gameConnections = 0;
  std::size_t httpConnections = 0;  // each may hold a second descriptor: the file it sends
  std::size_t reserved = 0;         // the store and everything else

  // Raises the soft limit to the hard one where allowed, then shares it out.
  static DescriptorBudget take();
  // The shares of a given limit.
  static DescriptorBudget share(std::size_t limit);
  std::string describe() const;
};

}  // namespace qv::server
