#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/shared/HeroData.h"

// The player's profile for this run. The server owns it and sends it whole with every login;
// screens adjust this working copy between answers. Only the three account ids live on the
// device (local settings).
class UserInfo {
 public:
  UserInfo() = delete;

  // Power level at which regeneration stops.
  static inline int32_t MaxPower = 100;

  static inline int32_t Node = 0;
  static inline int32_t MySfsId = 0;
  static inline int32_t Level = 0;
  static inline int32_t Gem = 0;
  static inline int32_t Power = 0;
  // Seconds counted towards the next power point (0 to 300).
  static inline int32_t TimerPower = 0;
  static inline int32_t Gold = 0;
  static inline int32_t Elo = 0;
  static inline int64_t ExpStorage = 0;
  static inline bool IsNewbie = false;
  // Owned monsters by id; absent before the first login. Entries are shared so that screens
  // holding one keep a valid record when a new login rebuilds the map.
  static inline std::optional<std::map<int32_t, std::shared_ptr<HeroData>>> ListMonster;

  static void UpdateGold(int32_t gold) { Gold += gold; }
  static void UpdatePower(int32_t power) { Power += power; }
  // Stored experience is capped at 9999; a negative result stays as it is.
  static void UpdateExpStorage(int64_t exp);
  // "Power/MaxPower", e.g. 37/100.
  static std::string GetStringPower();
};
