#include "server/DescriptorBudget.h"

#include <sys/resource.h>

#include <algorithm>

namespace qv::server {

DescriptorBudget DescriptorBudget::share(std::size_t limit) {
  DescriptorBudget b;
  b.limit = limit;
  b.raisedFrom = limit;
  // SQLite keeps about six files open (database, journal, WAL, shared memory, temporary files);
  // standard streams, the listening sockets, the event loop and the signal pipe a few more; the
  // rest of the reserve is headroom for a descriptor nobody counted.
  b.reserved = std::min(limit / 4, 48 + limit / 64);
  std::size_t usable = limit - b.reserved;
  // Two thirds for players' connections; the content server's connections count double.
  b.gameConnections = usable * 2 / 3;
  b.httpConnections = (usable - b.gameConnections) / 2;
  return b;
}

DescriptorBudget DescriptorBudget::take() {
  rlimit limit{};
  std::size_t before = 1024;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    before = static_cast<std::size_t>(limit.rlim_cur);
    if (limit.rlim_cur != limit.rlim_max) {
      rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max;
      // A hard limit of "unlimited" cannot be the soft one everywhere; keep what was granted.
      if (setrlimit(RLIMIT_NOFILE, &raised) != 0 && limit.rlim_max == RLIM_INFINITY) {
        raised.rlim_cur = 1 << 20;
        setrlimit(RLIMIT_NOFILE, &raised);
      }
      getrlimit(RLIMIT_NOFILE, &limit);
    }
  }
  std::size_t now = limit.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20
                                                    : static_cast<std::size_t>(limit.rlim_cur);
  DescriptorBudget b = share(now);
  b.raisedFrom = before;
  return b;
}

std::string DescriptorBudget::describe() const {
  std::string out = "descriptors: " + std::to_string(limit);
  if (raisedFrom != limit) out += " (soft limit raised from " + std::to_string(raisedFrom) + ")";
  out += "; game connections up to " + std::to_string(gameConnections) +
         ", content connections up to " + std::to_string(httpConnections) +
         " (two descriptors each), the store and the rest " + std::to_string(reserved);
  return out;
}

}  // namespace qv::server
