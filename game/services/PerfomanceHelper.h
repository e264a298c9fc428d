#pragma once

#include <functional>
#include <string>
#include <string_view>

// Times one step on the engine's real clock and logs it (yellow):
//   "[ " + methodName + "] Time Run: " + elapsed seconds.
// C++ cannot name a callable's method, so callers pass the name they want to see.
class PerfomanceHelper {
 public:
  PerfomanceHelper() = delete;

  static void CheckPerformance(std::string_view methodName, const std::function<void()>& action);
  static void CheckPerformance(std::string_view methodName,
                               const std::function<void(const std::string&)>& action,
                               const std::string& param);

  // The logged line for a step that took `seconds`.
  static std::string FormatLine(std::string_view methodName, double seconds);
};
