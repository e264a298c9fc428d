#pragma once

#include <string>
#include <string_view>

// Log lines wrapped in a rich-text colour tag, so they stand out in the console.
class UtilitiesLog {
 public:
  UtilitiesLog() = delete;

  static void PrintYellow(std::string_view text);
  static void PrintGreen(std::string_view text);
  static void PrintOrange(std::string_view text);
  static void PrintPink(std::string_view text);
  static void PrintBlue(std::string_view text);

  // The line each Print writes: "<color=" + tag + ">" + text + "</color>".
  static std::string Wrap(std::string_view colorTag, std::string_view text);
};
