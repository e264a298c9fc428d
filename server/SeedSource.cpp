/*
 * Fills a 64-bit seed from the kernel, falling back to the random device file when the call fails.
 */
#include "server/SeedSource.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace qv::server {

std::optional<std::uint64_t> SeedSource::draw(std::string* error) {
  std::uint64_t seed = 0;
  auto* bytes = reinterpret_cast<char*>(&seed);
  std::size_t got = 0;
  while (got < sizeof seed) {
    // A short read is continued: after 3 bytes, the next call asks for the other 5.
    ssize_t n = ::getrandom(bytes + got, sizeof seed - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (got == sizeof seed) return seed;
  // Taken before the file is opened, since that may overwrite errno.
  const std::string why = std::strerror(errno);
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  if (urandom.read(bytes, sizeof seed)) return seed;
  if (error)
    *error = "no entropy from the system (getrandom: " + why + "; /dev/urandom unreadable)";
  return std::nullopt;
}

}  // namespace qv::server
