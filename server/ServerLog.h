#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::server {

// The server's own log (it does not link the client's engine). Lines go to stderr, so the first
// line of stdout stays the "listening" line that scripts read; a test can install a sink.
class ServerLog {
 public:
  enum class Level { Info, Warning, Error };
  using Sink = std::function<void(Level, std::string_view)>;

  static void info(std::string_view text) { write(Level::Info, text); }
  static void warning(std::string_view text) { write(Level::Warning, text); }
  static void error(std::string_view text) { write(Level::Error, text); }
  static void write(Level level, std::string_view text);
  // Replaces the stderr output (nullptr restores it); returns the previous sink.
  static Sink setSink(Sink sink);
  static void setQuiet(bool quiet);
};

// A user name shortened for logs: enough to tell devices apart, never the whole credential.
std::string shortName(std::string_view userName);

}  // namespace qv::server
