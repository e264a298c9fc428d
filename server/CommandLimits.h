#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/Object.h"

namespace qv::server {

// How much one request may carry, per command: the size of its frame and the length of its
// lists. Checked on the I/O thread, before anything reaches the store, so that no request can
// buy more store time than a real game needs for it. A command without a row here is held to
// the frame limit only (its rule refuses what it does not know).
class CommandLimits {
 public:
  static constexpr std::size_t kTeamSize = 5;  // monsters in a party, in every battle report
  static constexpr std::size_t kMaxLoginFieldBytes = 256;
  static constexpr std::size_t kMaxLoginFrameBytes = 4096;

  explicit CommandLimits(std::size_t maxUserConfigBytes);

  // "" when the request may go on; otherwise the reason, for a protocol error.
  std::string check(const std::string& cmd, const proto::Object& params,
                    std::size_t frameBytes) const;
  // Whether `cmd` has a row of its own (every command a client sends should).
  static bool covers(std::string_view cmd);
  // The login's fields (device ids, model and name), which the server logs and never stores.
  std::string checkLogin(const proto::Object& params, std::size_t frameBytes) const;

 private:
  std::size_t maxUserConfigBytes_;
};

}  // namespace qv::server
