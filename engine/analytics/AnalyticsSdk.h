#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace qv {

// Result of the start-up check of what the service needs (a writable events file).
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus status);

// One named event parameter: text, whole number or real number.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t, double> value;
};

// A small stand-in for an analytics service: each event becomes one JSON line
// {"event": name, "params": {...}, "seq": n} appended to a file in the user's data folder.
//
// The start-up check runs on a worker thread of its own and reports there. logEvent may be
// called from any thread; lines are written whole, in call order.
class AnalyticsSdk {
 public:
  using Checker = std::function<DependencyStatus()>;
  using Completion = std::function<void(DependencyStatus)>;

  static constexpr const char* kEventLogin = "login";
  static constexpr const char* kFileName = "analytics_events.jsonl";

  // Events go to `folder`/analytics_events.jsonl.
  explicit AnalyticsSdk(std::filesystem::path folder);
  ~AnalyticsSdk();  // waits for the start-up check
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  // Replaces the default check (can the folder be made and the file opened for appending).
  void setChecker(Checker checker) { checker_ = std::move(checker); }

  // Runs the check on a worker thread and calls `done` there with its result. Only the first
  // call starts a check.
  void checkAndFixDependenciesAsync(Completion done);
  // Blocks until the start-up check has reported.
  void waitForStartup();

  // False (and logged) when the line could not be written.
  bool logEvent(const std::string& name);
  bool logEvent(const std::string& name, const AnalyticsParameter& parameter);

  const std::filesystem::path& filePath() const { return file_; }

 private:
  DependencyStatus defaultCheck() const;
  bool write(const std::string& name, const AnalyticsParameter* parameter);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  Checker checker_;
  std::thread worker_;
  std::atomic<bool> started_{false};
  std::mutex writeMutex_;
  int64_t sequence_ = 0;
};

}  // namespace qv
