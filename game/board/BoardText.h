#pragma once

#include <cstdio>
#include <string>

// Texts the board writes to the log in the forms the rest of the game reads.
class BoardText {
 public:
  BoardText() = delete;
  static std::string Bool(bool v) { return v ? "True" : "False"; }
  // Shortest form that reads back as the same float ("0.56", "1", "-0.2").
  static std::string Float(float v) {
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
      if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
  }
  // A cell as "x_y".
  static std::string Cell(int x, int y) { return std::to_string(x) + "_" + std::to_string(y); }
};
