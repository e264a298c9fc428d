#pragma once

#include <cstdint>

// The player's copy of one owned monster.
class HeroData {
 public:
  HeroData() = default;
  HeroData(int32_t id, int64_t exp, int32_t level) : id(id), exp(exp), level(level) {}

  int32_t GetID() const { return id; }
  int64_t GetExp() const { return exp; }
  int32_t GetLevel() const { return level; }
  void SetExp(int64_t value) { exp = value; }
  void SetLevel(int32_t value) { level = value; }
  // Experience is 64-bit; the delta is widened first so a sum past 2^31 carries.
  void UpdateExp(int32_t delta) { exp += static_cast<int64_t>(delta); }

 private:
  int32_t id = 0;
  int64_t exp = 0;
  int32_t level = 0;
};
