#include "tools/content/GameDataGenerator.h"

#include <array>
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
    if (node == 1) {
      // The tutorial boss dies in a few links and never casts anything harmful.
      override["boss1"] = {{"hp", 600},
                           {"damage", 10},
                           {"level", 1},
                           {"scale", 1.0},
                           {"skill", json::array({{{"percent", 0}, {"turn", 3}}})}};
    } else if (node % 3 == 0) {
      for (size_t i = 0; i < bosses.size(); ++i) {
        json entry = {{"level", 2 + node / 2 + static_cast<int>(i)},
                      {"hp", 2000 + node * 450 + static_cast<int>(i) * 900},
                      {"damage", 60 + node * 9},
                      {"scale", node % 2 == 0 ? 1.2 : 0.9}};
        if (i == bosses.size() - 1) {
          entry["skill"] = json::array({{{"percent", 90},
                                         {"damage", 80 + node * 5},
                                         {"turn", 2 + node % 2},
                                         {"turn_remain", 2}}});
        }
        override["boss" + std::to_string(i + 1)] = entry;
      }
    } else if (node % 4 == 0) {
      override["boss1"] = {{"level", node / 2}, {"scale", 1.1}};
    }
    list.push_back(
        {{"node", node},
         {"map_id", node <= kNodesPerPage ? 1 : 2},
         {"list_boss_id", ids},
         {"max_turn", node == 1 ? 30 : 18 + (node % 5) * 2 + static_cast<int>(bosses.size()) * 4},
         {"power_cost", node == 1 ? 0 : 4 + node / 4},
         {"gift", text(gift)},
         {"require", node == 1 ? "" : std::to_string(node - 1)},
         {"boss_key_id", bosses.back()},
         {"override_config", text(override)}});
  }
  return list;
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
