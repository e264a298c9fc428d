/*
 * Times a callable by reading the real clock before and after it, then logs a yellow line built by
 * FormatLine. Both overloads work alike and differ only in whether the action takes a string.
 */
#include "game/services/PerfomanceHelper.h"

#include <charconv>

#include "engine/core/Time.h"
#include "game/services/UtilitiesLog.h"

std::string PerfomanceHelper::FormatLine(std::string_view methodName, double seconds) {
  // Shortest decimal text that reads back as the same float, never in exponent form.
  char buffer[64];
  // Narrowed to float first, so rounding noise in the clock difference is dropped:
  // 0.30000000000000004 prints as "0.3".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(seconds),
                                 std::chars_format::fixed);
  std::string number = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  std::string line = "[ ";
  line.append(methodName).append("] Time Run: ").append(number);
  return line;
}

void PerfomanceHelper::CheckPerformance(std::string_view methodName,
                                        const std::function<void()>& action) {
  const double start = qv::Time::realtimeSinceStartup();
  // An empty action is skipped but a line is still logged, with a time near zero.
  if (action) action();
  UtilitiesLog::PrintYellow(FormatLine(methodName, qv::Time::realtimeSinceStartup() - start));
}

void PerfomanceHelper::CheckPerformance(std::string_view methodName,
                                        const std::function<void(const std::string&)>& action,
                                        const std::string& param) {
  const double start = qv::Time::realtimeSinceStartup();
  if (action) action(param);
  UtilitiesLog::PrintYellow(FormatLine(methodName, qv::Time::realtimeSinceStartup() - start));
}
