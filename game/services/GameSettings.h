#pragma once

#include <cstdint>
#include <string>

// The player's settings, kept in the profile's user configuration on the game server beside
// the sound's "mute" (UserInfo::UserConfig, sent whole with "UpdateUserConfig"): so they follow
// the account to another device, and nothing but the account's identifiers is kept on the
// device. Keys (protocol/Commands.h): "music_volume" and "effects_volume" (0..100, default
// 100: the sound's full volume), "hint" (1 on, the default, or 0), "high_contrast" (0, the
// default, or 1), "battle_speed" (1, the default, or 2). A missing or out-of-range value reads
// as its default (or the nearest allowed), so older profiles and older clients keep working.
class GameSettings {
 public:
  GameSettings() = delete;

  static constexpr int32_t kMaxVolume = 100;

  static int32_t MusicVolume();
  static int32_t EffectsVolume();
  static bool Hint();
  static bool HighContrast();
  static int32_t BattleSpeed();

  // Each writes its value into the user configuration; `send` also sends the configuration to
  // the server (a slider sends once it is let go).
  static void SetMusicVolume(int32_t volume, bool send = true);
  static void SetEffectsVolume(int32_t volume, bool send = true);
  static void SetHint(bool on, bool send = true);
  static void SetHighContrast(bool on, bool send = true);
  static void SetBattleSpeed(int32_t speed, bool send = true);
  // Sends the user configuration as it stands ("UpdateUserConfig").
  static void Send();

  // The prefix of the tile palette's pictures in the battle atlas: "" for the normal tiles
  // ("3", "3_1", "3_2"), "hc_" for the high-contrast set ("hc_3", ...).
  static std::string TilePicturePrefix();

 private:
  static int32_t readInt(const std::string& key, int32_t fallback, int32_t low, int32_t high);
  static void writeInt(const std::string& key, int32_t value, bool send);
};
