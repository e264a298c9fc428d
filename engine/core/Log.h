#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// The engine's console. Texts are written exactly as given (colour tags included); the console
// can be mirrored to a file and observed by sinks (tests read what was logged through a sink).
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void info(std::string_view text) { write(LogLevel::Info, text); }
  static void warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void error(std::string_view text) { write(LogLevel::Error, text); }
  static void write(LogLevel level, std::string_view text);

  // Lines below this level are dropped everywhere (console, file, sinks).
  static void setMinLevel(LogLevel level);
  static void setConsole(bool enabled);
  // Appends every line to the file at path; an empty path closes it. Returns false if it cannot
  // open.
  static bool setFile(const std::string& path);

  static int addSink(Sink sink);
  static void removeSink(int id);

  static const char* levelName(LogLevel level);
};

// Collects every line logged while it lives; handy in tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  int count(std::string_view fragment) const;
  int count(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace qv
