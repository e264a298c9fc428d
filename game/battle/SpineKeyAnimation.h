/*
 * Holds the string keys that name a figure's animations and skins, as constants on a class that
 * cannot be instantiated. Each text has to match the skeleton's own spelling, because the compiler
 * cannot catch a wrong one.
 */
#pragma once

#include <string>

// Names of the animations and skins a figure's skeleton carries.
class SpineKeyAnimation {
 public:
  SpineKeyAnimation() = delete;
  static inline const std::string HAPPY = "happy";
  static inline const std::string NORMAL = "normal";
  // The text differs from the constant's name here, as it does for SKILL, which is "attack2".
  static inline const std::string HURT = "beaten";
  static inline const std::string ATTACK = "attack";
  static inline const std::string READY = "ready";
  static inline const std::string UPGRADE = "upgrade";
  static inline const std::string SKILL = "attack2";
  static inline const std::string DIE = "die";
  static inline const std::string IDLE = "idle";
  static inline const std::string NORMAL2 = "normal2";
  static inline const std::string APPEAR = "appear";
  static inline const std::string DISAPPEAR = "disappear";
  static inline const std::string SKIN_DEFAULT = "lvl";
  static inline const std::string SKIN_LV1 = "lvl1";
  static inline const std::string SKIN_LV2 = "lvl2";
  static inline const std::string SKIN_LV3 = "lvl3";
  static inline const std::string SKIN_LV4 = "lvl4";
  static inline const std::string SKIN_LV5 = "lvl5";
};
