#include "tools/content/GameDataGenerator.h"

#include <array>
#include <cmath>
#include <string>

namespace qv::content {
namespace {

using nlohmann::json;

const std::array<const char*, GameDataGenerator::kBossCount> kBossNames = {
    "Cinder Toad", "Brine Lurker", "Moss Golem",  "Storm Wisp",   "Dusk Moth",   "Ember Drake",
    "Frost Troll", "Gloom Shade",  "Magma Crab",  "Tide Serpent", "Thorn Beast", "Volt Hound",
    "Ash Wraith",  "Coral King",   "Iron Treant", "Night Queen"};

const std::array<const char*, GameDataGenerator::kMonsterCount> kMonsterNames = {
    "Pyrra", "Nerin", "Sylva", "Zapp", "Lumo", "Blaze"};

// The skill a boss casts first decides its threat on the board; the list cycles through every
// board skill so the campaign shows them all.
const std::array<const char*, GameDataGenerator::kBossCount> kBossSkills = {
    "3",   "1",     "2",   "3_1", "4",   "10000_3", "1_2",     "2_4",
    "4_1", "10000", "1_3", "2",   "3_4", "4_2",     "10000_1", "1_4"};

std::string text(const json& value) {
  return value.dump();
}

// The party level a node is built for: the first six nodes are for a new player's party, then
// about one level every two nodes, level 11 at the last node.
int targetLevel(int node) {
  return node <= 6 ? 1 : 1 + ((node - 6) * 10 + 9) / 18;
}

// How much stronger a monster is at a level than at level 1 (the game's level bonus curve).
double levelBonus(int level) {
  const int band = level / 5;
  const int rest = level % 5;
  switch (band) {
    case 0:
      return std::pow(1.2, rest - 1);
    case 1:
      return std::pow(1.15, rest) * 2.0736003;
    case 2:
      return std::pow(1.12, rest) * 4.1707506;
    default:
      return std::pow(1.1, rest) * 7.350288;
  }
}

// Boss HP of a node is what a party at its target level deals in this share of its move
// limit with plain links, so a decent player wins with moves to spare.
constexpr double kHpPerMoveAtLevel1 = 240.0;
constexpr double kMoveShare = 0.55;
// A boss that eats tiles to heal wins back part of the damage, so it starts with less.
constexpr double kHealerHpShare = 0.5;

bool castsHealFirst(int bossId) {
  return std::string(kBossSkills[static_cast<size_t>(bossId - 1)]).rfind("10000", 0) == 0;
}

}  // namespace

int GameDataGenerator::bossBranch(int bossId) {
  return (bossId - 1) % 8 + 1;
}

int GameDataGenerator::monsterBranch(int monsterId) {
  // Monsters 1 to 5 carry colours 1 to 5; monster 6 shares colour 1.
  return (monsterId - 1) % 5 + 1;
}

std::vector<int> GameDataGenerator::skillIds() {
  return {1, 2, 3, 4, 10000};
}

std::vector<int> GameDataGenerator::bossesOfNode(int node) {
  if (node == 1) return {1};  // the tutorial: one weak boss
  int count = node % 3 + 1;
  std::vector<int> out;
  for (int i = 0; i < count; ++i)
    out.push_back((node * 5 + i * 7) % kBossCount + 1);
  return out;
}

json GameDataGenerator::mapConfig() {
  json list = json::array();
  for (int node = 1; node <= kNodeCount; ++node) {
    auto bosses = bossesOfNode(node);
    std::string ids;
    for (size_t i = 0; i < bosses.size(); ++i) {
      if (i > 0) ids += ",";
      ids += std::to_string(bosses[i]);
    }
    json gift = {
        {"exp", 40 + node * 15}, {"exp_storage", 20 + node * 8}, {"gold", 100 + node * 40}};
    json override = json::object();
    const int maxTurn = node == 1 ? 30 : 18 + (node % 5) * 2 + static_cast<int>(bosses.size()) * 4;
    if (node == 1) {
      // The tutorial boss dies in a few links and never casts anything harmful.
      override["boss1"] = {{"hp", 600},
                           {"damage", 10},
                           {"level", 1},
                           {"scale", 1.0},
                           {"skill", json::array({{{"percent", 0}, {"turn", 3}}})}};
    } else {
      // Every boss of every node is set from the node's target level, so the campaign climbs
      // evenly instead of following the bosses' own numbers.
      const int level = targetLevel(node);
      const double bonus = levelBonus(level);
      const double totalHp = kHpPerMoveAtLevel1 * bonus * maxTurn * kMoveShare;
      // Later bosses of a node are a little tougher: weights 1, 1.2, 1.4.
      double weights = 0;
      for (size_t i = 0; i < bosses.size(); ++i)
        weights += 1.0 + 0.2 * static_cast<double>(i);
      for (size_t i = 0; i < bosses.size(); ++i) {
        double share = (1.0 + 0.2 * static_cast<double>(i)) / weights;
        if (castsHealFirst(bosses[i])) share *= kHealerHpShare;
        json entry = {{"level", level},
                      {"hp", static_cast<int>(std::lround(totalHp * share / 10.0)) * 10},
                      {"damage", 45 + node * 2},
                      {"scale", node % 2 == 0 ? 1.2 : (node % 3 == 0 ? 0.9 : 1.1)}};
        if (node % 3 == 0 && i == bosses.size() - 1) {
          entry["skill"] =
              json::array({{{"percent", 90},
                            {"damage", static_cast<int>(std::lround((60 + node * 3) * bonus))},
                            {"turn", 2 + node % 2},
                            {"turn_remain", 2}}});
        }
        override["boss" + std::to_string(i + 1)] = entry;
      }
    }
    list.push_back({{"node", node},
                    {"map_id", node <= kNodesPerPage ? 1 : 2},
                    {"list_boss_id", ids},
                    {"max_turn", maxTurn},
                    {"power_cost", node == 1 ? 0 : 4 + node / 4},
                    {"gift", text(gift)},
                    {"require", node == 1 ? "" : std::to_string(node - 1)},
                    {"boss_key_id", bosses.back()},
                    {"override_config", text(override)}});
  }
  return list;
}

json GameDataGenerator::texts() {
  return {
      {"tutorial_map_node", "Tap the glowing node to start your first battle"},
      {"tutorial_map_play", "Press Play to begin"},
      {"tutorial_battle_link", "Drag 3 or more tiles of one colour"},
      {"tutorial_battle_long", "Drag 9 tiles: long links clear whole lines"},
      {"tutorial_locked", "Win your first battle to open this"},
      {"popup_power_cost", "Costs {cost}"},
      {"popup_power_have", "You have {power}/{max}"},
      {"play_no_power", "Not enough power: {time}"},
      {"play_no_power_ever", "Not enough power"},
  };
}

json GameDataGenerator::bossConfig() {
  json list = json::array();
  for (int id = 1; id <= kBossCount; ++id) {
    list.push_back({{"id", id},
                    {"name", kBossNames[static_cast<size_t>(id - 1)]},
                    {"hp", 1500 + id * 700},
                    {"skill_id", kBossSkills[static_cast<size_t>(id - 1)]},
                    {"damage", 40.0 + id * 6.5},
                    {"diff", 1 + (id - 1) / 4},
                    {"branch", bossBranch(id)}});
  }
  return list;
}

json GameDataGenerator::monsterConfig() {
  json list = json::array();
  for (int id = 1; id <= kMonsterCount; ++id) {
    list.push_back({{"id", id},
                    {"name", kMonsterNames[static_cast<size_t>(id - 1)]},
                    {"hp", 400 + id * 35},
                    {"skill_id", std::to_string(id)},
                    {"damage", 18.0 + id * 2.5},
                    {"branch", monsterBranch(id)}});
  }
  return list;
}

json GameDataGenerator::skillConfig() {
  struct Skill {
    int id;
    const char* detail;
    json config;
  };
  const Skill skills[] = {
      {1,
       "Freezes one tile in ice",
       {{"percent", 85}, {"damage", 0}, {"turn", 3}, {"turn_remain", 0}}},
      {2,
       "Covers one tile with spreading mud",
       {{"percent", 80}, {"damage", 40}, {"turn", 3}, {"turn_remain", 0}}},
      {3,
       "A heavy blast at the party",
       {{"percent", 100}, {"damage", 220}, {"turn", 3}, {"turn_remain", 0}}},
      {4,
       "Raises a wall between two cells",
       {{"percent", 90}, {"damage", 0}, {"turn", 3}, {"turn_remain", 2}}},
      {10000,
       "Eats tiles from the board to heal",
       {{"percent", 75}, {"damage", 0}, {"turn", 4}, {"turn_remain", 0}}},
  };
  json list = json::array();
  for (const auto& s : skills) {
    list.push_back({{"skill_id", s.id}, {"detail", s.detail}, {"config", text(s.config)}});
  }
  return list;
}

json GameDataGenerator::gameData() {
  json upgrade = json::array();
  // Element n - 1 is the gold to reach level n; level 1 is where monsters start.
  for (int level = 1; level <= kMaxUpgradeLevel; ++level) {
    upgrade.push_back(level == 1 ? 0 : 150 * (level - 1) * (level - 1) + 100 * (level - 1));
  }
  return {{"upgrade_monster", upgrade}, {"power_max", 100}, {"power_regen_seconds", 300}};
}

}  // namespace qv::content
