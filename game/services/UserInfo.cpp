/*
 * Fills the player's profile from the login answer, runs the power countdown on it and keeps the
 * account ids in the platform's settings. ParseUserInfo overwrites the static fields and leaves
 * TimerPower between 0 and 300, which StepPowerRegeneration relies on to reach its zero.
 * RunPowerRegeneration repeats that step and hands the result to its callback, so screens and
 * server are updated from there and not here. Missing or mistyped fields lead to a warning and a
 * default value, and the reading goes on.
 */
#include "game/services/UserInfo.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/services/ServerKey.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameUtilities.h"

namespace {

const std::string kFacebookKey = "PlayerFacebookID";
const std::string kGoogleKey = "PlayerGoogleID";
const std::string kAppleKey = "PlayerAppleID";

std::string readSetting(const std::string& key) {
  qv::Platform* platform = qv::Platform::current();
  return platform ? platform->prefs().getString(key) : std::string();
}

// Without a platform, or when the save fails, the problem is only logged; the caller gets no sign
// of it.
void writeSetting(const std::string& key, const std::string& value) {
  qv::Platform* platform = qv::Platform::current();
  if (!platform) {
    qv::Log::warning("no local settings store; " + key + " not saved");
    return;
  }
  // Settings are written the moment they change.
  platform->prefs().setString(key, value);
  if (!platform->prefs().save()) {
    qv::Log::error("could not save " + key + ": " + platform->prefs().lastError());
  }
}

// Gives T{} on failure: 0 for the numbers and an empty text for the user configuration.
template <typename T>
T readOrWarn(const qv::proto::Result<T>& result, const std::string& key) {
  if (result) return result.value();
  qv::Log::warning("LoginOk: " + key + " " + result.error().message + "; read as 0");
  return T{};
}

}  // namespace

std::string UserInfo::FacebookID() {
  return readSetting(kFacebookKey);
}

void UserInfo::SetFacebookID(const std::string& value) {
  writeSetting(kFacebookKey, value);
}

std::string UserInfo::GoogleID() {
  return readSetting(kGoogleKey);
}

void UserInfo::SetGoogleID(const std::string& value) {
  writeSetting(kGoogleKey, value);
}

std::string UserInfo::AppleId() {
  return readSetting(kAppleKey);
}

void UserInfo::SetAppleId(const std::string& value) {
  writeSetting(kAppleKey, value);
}

// With 9990 stored, adding 20 gives 10010, which is kept as 9999.
void UserInfo::UpdateExpStorage(int64_t exp) {
  ExpStorage += exp;
  if (ExpStorage > 9999) ExpStorage = 9999;
}

std::string UserInfo::GetStringPower() {
  return std::to_string(Power) + "/" + std::to_string(MaxPower);
}

UserInfo::PowerStep UserInfo::StepPowerRegeneration() {
  PowerStep step;
  // Taken before the timer moves on, so TimerPower 299 still shows 1 second and 300 gives 0, which
  // adds the point and restarts the count.
  const int32_t remaining = kSecondsPerPower - TimerPower;
  TimerPower += 1;
  // The text is made before the point is added: the step from 99 to 100 still carries one, and the
  // next step's is empty.
  if (Power < MaxPower) step.timerText = GameUtilities::ConverSecondToMMSS(remaining);
  if (remaining == 0) {
    Power += 1;
    step.gainedPoint = true;
    TimerPower = 0;
  }
  if (Power >= MaxPower) TimerPower = 0;
  return step;
}

qv::Routine UserInfo::RunPowerRegeneration(std::function<void(const PowerStep&)> onStep) {
  while (true) {
    // The first step runs before any wait, and the loop has no end of its own.
    const PowerStep step = StepPowerRegeneration();
    if (onStep) onStep(step);
    // Wall-clock seconds, as the server counts them: neither a paused game (the app in the
    // background) nor a battle played faster changes how fast power comes back.
    co_await qv::WaitForSecondsRealtime(1.0);
  }
}

void UserInfo::ParseUserInfo(const qv::proto::Object& response) {
  auto readInt = [&](const std::string& key) { return readOrWarn(response.tryGetInt(key), key); };
  Node = readInt(ServerKey::NODE);
  Elo = readInt(ServerKey::ELO);
  Gold = readInt(ServerKey::GOLD);
  Gem = readInt(ServerKey::GEM);
  Power = readInt(ServerKey::POWER);
  TimerPower = readInt(ServerKey::TIMER_POWER);
  Level = readInt(ServerKey::LEVEL);
  MySfsId = readInt(ServerKey::SFSId);
  ExpStorage = readOrWarn(response.tryGetLong(ServerKey::EXP_STORAGE), ServerKey::EXP_STORAGE);

  const std::string configText =
      readOrWarn(response.tryGetString(ServerKey::USER_CONFIG), ServerKey::USER_CONFIG);
  auto config = qv::proto::Object::fromJson(configText);
  if (config) {
    UserConfig = std::move(config).value();
  } else {
    qv::Log::warning("LoginOk: user_config is not a JSON object (" + config.error().message +
                     "); read as {}");
    UserConfig = qv::proto::Object();
  }

  // Past 300 the countdown would go negative and never give a point again.
  if (TimerPower < 0 || TimerPower > kSecondsPerPower) {
    qv::Log::warning("LoginOk: timer_power " + std::to_string(TimerPower) + " outside 0.." +
                     std::to_string(kSecondsPerPower) + "; clamped");
    // A value of 450 becomes 300, so the next step below full power gives a point; -20 becomes 0.
    TimerPower = TimerPower < 0 ? 0 : kSecondsPerPower;
  }
  // Needed after the clamp: at full power with the timer at 300, the next step would add a point
  // beyond MaxPower.
  if (Power >= MaxPower) TimerPower = 0;

  // Rebuilt through JSON text so each field goes through the same lenient reading as the
  // configuration records.
  ListMonster.emplace();
  const auto& monsters = response.getObjectArray(ServerKey::ListMonsters);
  if (!response.has(ServerKey::ListMonsters)) {
    qv::Log::warning("LoginOk: listMonsters is missing; no monsters");
  }
  // Exceptions are off, so unreadable text gives a value that is not an array, and the map stays
  // present but empty.
  const nlohmann::json list =
      nlohmann::json::parse(qv::proto::Object::arrayToJson(monsters), nullptr, false);
  if (!list.is_array()) return;
  for (const nlohmann::json& element : list) {
    if (!element.is_object()) continue;
    const int32_t id = ConfigValue::GetInt(element, ServerKey::ID);
    const int64_t exp = ConfigValue::GetLong(element, ServerKey::EXP);
    const int32_t level = ConfigValue::GetInt(element, ServerKey::LEVEL);
    // A repeated id keeps the first record, as every lookup of the game does.
    auto [it, added] = ListMonster->try_emplace(id, std::make_shared<HeroData>(id, exp, level));
    if (!added) {
      qv::Log::warning("LoginOk: monster " + std::to_string(id) + " listed twice; first kept");
    }
  }
}
