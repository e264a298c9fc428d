#pragma once

#include <functional>
#include <string_view>

namespace qv::rules {

// Where the rules' warnings go (a record text that is not JSON, ...). The rules link no engine,
// so each program routes them: the game to its console, the server to its log. Without a sink
// they go to standard error.
class RulesLog {
 public:
  using Sink = std::function<void(std::string_view)>;

  RulesLog() = delete;
  // Set once at start-up, before any thread reads records.
  static void setWarningSink(Sink sink);
  static void warning(std::string_view text);
};

}  // namespace qv::rules
