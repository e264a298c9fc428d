#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One campaign battle run headless at full speed through the real battle manager: virtual
// clock, no window, figures built from a small skeleton, moves from scripted cell paths or a bot.
// Offline: the commands the battle sends are logged, not sent.
struct SimOptions {
  int32_t node = 1;
  uint64_t seed = 1;
  std::string bot = "longest";  // "longest" or "random"
  int32_t partyLevel = 1;
  // Scripted moves (column, row paths) played before the bot takes over.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> moves;
  // Battles give up after this many moves without an ending (a stuck board).
  int32_t maxMoves = 200;
};

struct SimResult {
  bool finished = false;
  bool win = false;
  int32_t turnsUsed = 0;
  nlohmann::json log;  // the event log of the battle
};

class SimBattle {
 public:
  // Reads mapconfig, bossconfig, monsterconfig and skillconfig from dir/configs; false with a
  // message when one is missing or unreadable.
  static bool LoadContent(const std::filesystem::path& dir, std::string* error);
  static SimResult Run(const SimOptions& options);
  // The stand-in figure: one slot, skins lvl1..lvl5 and every animation the battle plays, with
  // the attack's hit event.
  static std::string SkeletonJson();
};
