/*
 * Writes log lines to the console, an optional file and registered sinks, all configured in one
 * process-wide LogState guarded by its mutex. Log::write filters by level, prints under the lock,
 * then calls a copy of the sink list after releasing it. LogCapture builds on this: it registers a
 * sink that stores each line until its destructor removes that sink.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace qv {
namespace {

struct LogState {
  std::mutex mutex;
  LogLevel minLevel = LogLevel::Info;
  bool console = true;
  std::FILE* file = nullptr;
  int nextSink = 1;
  std::map<int, Log::Sink> sinks;
};

// A function-local static is built on first use, so logging also works during the construction of
// other static objects.
LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

const char* Log::levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (level < s.minLevel) return;
    if (s.console) {
      std::FILE* out = level == LogLevel::Info ? stdout : stderr;
      // The view need not end in a zero byte, so its length is passed as the precision.
      std::fprintf(out, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                   text.data());
      std::fflush(out);
    }
    if (s.file) {
      std::fprintf(s.file, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                   text.data());
      std::fflush(s.file);
    }
    sinks = s.sinks;
  }
  // Sinks run outside the lock so that a sink may log or remove itself.
  for (auto& [id, sink] : sinks)
    sink(level, text);
}

void Log::setMinLevel(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().minLevel = level;
}

void Log::setConsole(bool enabled) {
  std::lock_guard lock(state().mutex);
  state().console = enabled;
}

bool Log::setFile(const std::string& path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The old file is closed first, so if the new one fails to open, nothing is written to a file
  // any more.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

int Log::addSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  int id = s.nextSink++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::removeSink(int id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

LogCapture::LogCapture() {
  id_ = Log::addSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  // The sink captured this, so it must not stay registered once the object is gone.
  Log::removeSink(id_);
}

bool LogCapture::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

int LogCapture::count(std::string_view fragment) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

int LogCapture::count(LogLevel level) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.level == level) ++n;
  return n;
}

}  // namespace qv
