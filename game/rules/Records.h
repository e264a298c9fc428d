#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rules/BossConfig.h"
#include "game/rules/CampaignConfig.h"
#include "game/rules/MonsterConfig.h"
#include "game/rules/SkillConfig.h"

namespace qv::rules {

// The four configuration lists a battle is played with, in list order. Lookups scan from the
// start and give the first match, as the game's do.
struct Records {
  std::vector<CampaignConfig> nodes;
  std::vector<BossConfig> bosses;
  std::vector<MonsterConfig> monsters;
  std::vector<SkillConfig> skills;

  // One record per object of each JSON array (the data files' and the server's lists), read by
  // the lenient rule; elements that are not objects are skipped with a warning, and a value
  // that is not an array gives an empty list.
  static Records fromJson(const nlohmann::json& nodeList, const nlohmann::json& bossList,
                          const nlohmann::json& monsterList, const nlohmann::json& skillList);

  const CampaignConfig* findNode(int32_t node) const;
  const BossConfig* findBoss(int32_t id) const;
  const MonsterConfig* findMonster(int32_t id) const;
  const SkillConfig* findSkill(int32_t id) const;
};

// FNV-1a 64 over every field of every record, in list order, each written as its decimal or
// text form with its length (see game/rules/README.md). Two sides that read the same records
// get the same hash whatever the JSON's spacing or key order.
uint64_t recordsHash(const Records& records);

}  // namespace qv::rules
