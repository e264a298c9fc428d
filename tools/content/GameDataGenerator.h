#pragma once

#include <nlohmann/json.hpp>
#include <vector>

namespace qv::content {

// The campaign, bosses, monsters and skills, and the game rules of the configuration file.
// Everything is a pure function of these constants, so two runs write the same files.
class GameDataGenerator {
 public:
  static constexpr int kNodeCount = 24;
  static constexpr int kNodesPerPage = 12;
  static constexpr int kBossCount = 16;
  static constexpr int kMonsterCount = 6;
  static constexpr int kMaxUpgradeLevel = 17;

  static nlohmann::json mapConfig();
  static nlohmann::json bossConfig();
  static nlohmann::json monsterConfig();
  static nlohmann::json skillConfig();
  static nlohmann::json gameData();
  // The player-facing lines of the main bundle's "Texts" (key -> text; "{name}" is filled in by
  // the game): tutorial captions, why a press is refused, the node popup's power lines.
  static nlohmann::json texts();

  // Boss ids fought at a node, in order.
  static std::vector<int> bossesOfNode(int node);
  static int bossBranch(int bossId);
  static int monsterBranch(int monsterId);
  static std::vector<int> skillIds();
};

}  // namespace qv::content
