#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::server {

// Battle seeds from the operating system's entropy (getrandom, else /dev/urandom): a player
// cannot predict the board of a battle before the server has issued it.
class SeedSource {
 public:
  SeedSource() = delete;
  // 64 fresh bits, or nothing (with the reason in `error`) when the system gives none.
  static std::optional<std::uint64_t> draw(std::string* error = nullptr);
};

}  // namespace qv::server
