#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "game/shared/HeroData.h"
#include "protocol/Object.h"

// The player's profile for this run. The server owns it and sends it whole with every login;
// screens adjust this working copy between answers. Only the three account ids live on the
// device, in the local settings.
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
  // The first-node tutorial is under way; kept across logins.
  static inline bool IsNewbie = false;
  // Server-kept user configuration ("mute" 1 = sound off); absent before the first login.
  static inline std::optional<qv::proto::Object> UserConfig;
  // Owned monsters by id; absent before the first login. Entries are shared so that a screen
  // holding one keeps a valid record when a new login rebuilds the map.
  static inline std::optional<std::map<int32_t, std::shared_ptr<HeroData>>> ListMonster;

  // Account ids sent with the login, kept in the local settings; empty when none is stored or no
  // settings store is open.
  static std::string FacebookID();
  static void SetFacebookID(const std::string& value);
  static std::string GoogleID();
  static void SetGoogleID(const std::string& value);
  static std::string AppleId();
  static void SetAppleId(const std::string& value);

  static void UpdateGold(int32_t gold) { Gold += gold; }
  static void UpdatePower(int32_t power) { Power += power; }
  // Stored experience is capped at 9999; a negative result stays as it is.
  static void UpdateExpStorage(int64_t exp);
  // "Power/MaxPower", e.g. 37/100.
  static std::string GetStringPower();

  // Seconds per regenerated power point.
  static constexpr int32_t kSecondsPerPower = 300;

  // What one second of power regeneration asks the screens and the server for.
  struct PowerStep {
    // The countdown ("04:59"), or empty text at full power.
    std::string timerText;
    // A point was gained: refresh the power label and send "UpdatePowerByTimer".
    bool gainedPoint = false;
  };
  // One second of regeneration: counts TimerPower up, adds a point when the countdown reaches 0,
  // and holds the timer at 0 while Power is at or above MaxPower.
  static PowerStep StepPowerRegeneration();
  // The run-long routine of the start-up controller: a step, onStep, then one game second.
  static qv::Routine RunPowerRegeneration(std::function<void(const PowerStep&)> onStep);

  // Fills the profile from the login answer: every server-sent property, the user configuration
  // (from its JSON text) and a rebuilt monster map. A missing or mistyped key reads as 0 or
  // empty, with a warning.
  static void ParseUserInfo(const qv::proto::Object& response);
};
