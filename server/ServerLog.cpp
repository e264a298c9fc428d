/*
 * Writes time-stamped lines to stderr, or hands them to an installed sink instead. One mutex
 * guards the sink, the quiet flag and the output, so calls from several threads take turns.
 */
#include "server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace qv::server {
namespace {
std::mutex gMutex;
ServerLog::Sink gSink;
bool gQuiet = false;
}  // namespace

void ServerLog::write(Level level, std::string_view text) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Runs under the lock, so a sink must not call ServerLog itself. It also gets Info lines while
  // quiet is set.
  if (gSink) {
    gSink(level, text);
    return;
  }
  if (gQuiet && level == Level::Info) return;
  const char* tag = level == Level::Info ? "info" : level == Level::Warning ? "warning" : "error";
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  // A string_view need not end in a zero byte, so its length goes in as the precision.
  std::fprintf(stderr, "%s [%s] %.*s\n", stamp, tag, static_cast<int>(text.size()), text.data());
}

ServerLog::Sink ServerLog::setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(gMutex);
  std::swap(gSink, sink);
  return sink;
}

void ServerLog::setQuiet(bool quiet) {
  std::lock_guard<std::mutex> lock(gMutex);
  gQuiet = quiet;
}

std::string shortName(std::string_view userName) {
  // The first 6 characters and the length; the rest of a 32-digit identifier stays secret.
  constexpr std::size_t kShown = 6;
  // Too short to cut: "abc" becomes "***", while 32 characters become the first six plus
  // "...(32)".
  if (userName.size() <= kShown) return std::string(userName.size(), '*');
  return std::string(userName.substr(0, kShown)) + "...(" + std::to_string(userName.size()) + ")";
}

}  // namespace qv::server
