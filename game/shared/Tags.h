#pragma once

#include <string>

// Engine tags used by the game.
class Tags {
 public:
  Tags() = delete;

  // Tag of boss figures.
  static inline const std::string BOSS = "Boss";
};
