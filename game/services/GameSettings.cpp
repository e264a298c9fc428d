/*
 * Holds the player's settings as integers in UserInfo::UserConfig, behind one shared reader and
 * one shared writer. Setters bring a value into its range before it is stored, and getters bring
 * what they find into the same range, so callers get a usable value even from a profile written
 * elsewhere. A write changes the local configuration first and then, if asked, has
 * GameServerClient send it.
 */
#include "game/services/GameSettings.h"

#include <algorithm>

#include "game/services/GameServerClient.h"
#include "game/services/ServerKey.h"
#include "game/services/UserInfo.h"

// A stored battle speed of 5 reads as 2, while a missing one reads as the fallback, 1.
int32_t GameSettings::readInt(const std::string& key, int32_t fallback, int32_t low, int32_t high) {
  const auto& config = UserInfo::UserConfig;
  if (!config) return fallback;
  auto value = config->tryGetInt(key);
  if (!value) return fallback;
  return std::clamp(*value, low, high);
}

void GameSettings::writeInt(const std::string& key, int32_t value, bool send) {
  // The optional must hold an object before putInt can go through it.
  if (!UserInfo::UserConfig) UserInfo::UserConfig = qv::proto::Object();
  UserInfo::UserConfig->putInt(key, value);
  if (send) Send();
}

void GameSettings::Send() {
  // With no client alive the change stays local and nothing is sent.
  if (auto* server = GameServerClient::Instance()) server->UpdateUserConfig();
}

int32_t GameSettings::MusicVolume() {
  return readInt(ServerKey::MUSIC_VOLUME, kMaxVolume, 0, kMaxVolume);
}

int32_t GameSettings::EffectsVolume() {
  return readInt(ServerKey::EFFECTS_VOLUME, kMaxVolume, 0, kMaxVolume);
}

bool GameSettings::Hint() {
  return readInt(ServerKey::HINT, 1, 0, 1) == 1;
}

bool GameSettings::HighContrast() {
  return readInt(ServerKey::HIGH_CONTRAST, 0, 0, 1) == 1;
}

int32_t GameSettings::BattleSpeed() {
  return readInt(ServerKey::BATTLE_SPEED, 1, 1, 2);
}

void GameSettings::SetMusicVolume(int32_t volume, bool send) {
  writeInt(ServerKey::MUSIC_VOLUME, std::clamp(volume, 0, kMaxVolume), send);
}

void GameSettings::SetEffectsVolume(int32_t volume, bool send) {
  writeInt(ServerKey::EFFECTS_VOLUME, std::clamp(volume, 0, kMaxVolume), send);
}

void GameSettings::SetHint(bool on, bool send) {
  writeInt(ServerKey::HINT, on ? 1 : 0, send);
}

void GameSettings::SetHighContrast(bool on, bool send) {
  writeInt(ServerKey::HIGH_CONTRAST, on ? 1 : 0, send);
}

void GameSettings::SetBattleSpeed(int32_t speed, bool send) {
  writeInt(ServerKey::BATTLE_SPEED, speed >= 2 ? 2 : 1, send);
}

std::string GameSettings::TilePicturePrefix() {
  return HighContrast() ? "hc_" : "";
}
