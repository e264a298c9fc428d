/*
 * Appends each event to a file as one JSON line, opening the file anew for each write. The
 * start-up check runs once on its own thread; logging neither waits for it nor looks at its
 * result.
 */
#include "engine/analytics/AnalyticsSdk.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace qv {

const char* dependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value outside the enum.
  return "UnavailableOther";
}

AnalyticsSdk::AnalyticsSdk(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / kFileName) {}

AnalyticsSdk::~AnalyticsSdk() {
  // Destroying a std::thread that is still joinable ends the program, and the default check uses
  // this object's paths.
  waitForStartup();
}

void AnalyticsSdk::checkAndFixDependenciesAsync(Completion done) {
  // The atomic exchange lets just one of several racing callers start the worker.
  if (started_.exchange(true)) return;
  Checker checker = checker_ ? checker_ : [this] { return defaultCheck(); };
  worker_ = std::thread([checker = std::move(checker), done = std::move(done)] {
    const DependencyStatus status = checker();
    // Runs on the worker, so done must not call waitForStartup(), which would make the thread join
    // itself.
    if (done) done(status);
  });
}

void AnalyticsSdk::waitForStartup() {
  if (worker_.joinable()) worker_.join();
}

DependencyStatus AnalyticsSdk::defaultCheck() const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // A folder that already exists sets no error.
  if (ec) return DependencyStatus::UnavailableMissing;
  // Append mode creates a missing file and leaves existing events untouched.
  std::ofstream probe(file_, std::ios::app);
  return probe ? DependencyStatus::Available : DependencyStatus::UnavailablePermission;
}

bool AnalyticsSdk::logEvent(const std::string& name) {
  return write(name, nullptr);
}

bool AnalyticsSdk::logEvent(const std::string& name, const AnalyticsParameter& parameter) {
  return write(name, &parameter);
}

bool AnalyticsSdk::write(const std::string& name, const AnalyticsParameter* parameter) {
  nlohmann::json line;
  line["event"] = name;
  // Keeps params as {} rather than null when there is no parameter.
  line["params"] = nlohmann::json::object();
  if (parameter)
    std::visit([&](const auto& v) { line["params"][parameter->name] = v; }, parameter->value);
  std::lock_guard lock(writeMutex_);
  // Numbered under the same lock as the write, so file order matches seq. Counting restarts at 1
  // for each instance, and a failed write still uses up its number.
  line["seq"] = ++sequence_;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  // Text from outside (error messages) is escaped by the writer; invalid UTF-8 is replaced.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Flushed before the test, so a failure while emptying the buffer is noticed too.
  out.flush();
  if (!out) {
    Log::error("analytics: cannot write " + file_.string());
    return false;
  }
  return true;
}

}  // namespace qv
