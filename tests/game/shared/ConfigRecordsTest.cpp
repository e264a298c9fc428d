/*
 * Builds boss, monster, skill and campaign records straight from JSON objects and checks their
 * fields and accessors. Absent or unreadable values become zero or empty text instead of an error.
 * Gift, override and skill config are JSON held inside a string, so they are checked through
 * accessors that parse that text. The records are built without the process-wide lists, so no
 * fixture is needed.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/shared/BossConfig.h"
#include "game/shared/CampaignConfig.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/MonsterConfig.h"
#include "game/shared/SkillConfig.h"

namespace {

using nlohmann::json;

TEST(ConfigRecordsTest, NumberAndStringHoldingItReadTheSame) {
  const BossConfig fromNumber(json{{"id", 3}, {"hp", 1200}, {"damage", 40}});
  const BossConfig fromString(json{{"id", "3"}, {"hp", "1200"}, {"damage", "40"}});
  EXPECT_EQ(fromNumber.Hp, 1200);
  EXPECT_EQ(fromString.Hp, 1200);
  EXPECT_EQ(fromNumber.Id, fromString.Id);
  EXPECT_EQ(fromNumber.Damage, fromString.Damage);
}

TEST(ConfigRecordsTest, BossRecordReadsEveryField) {
  const BossConfig boss(json{{"id", 12},
                             {"name", "Grim"},
                             {"hp", 12.5},
                             {"skill_id", "4_9"},
                             {"damage", 12.5},
                             {"diff", "2"},
                             {"branch", 6}});
  EXPECT_EQ(boss.Id, 12);
  EXPECT_EQ(boss.Name, "Grim");
  EXPECT_EQ(boss.Hp, 0);  // fractional in an integer field
  EXPECT_EQ(boss.SkillId, "4_9");
  EXPECT_EQ(boss.Damage, 12.5f);  // real field keeps the fraction
  EXPECT_EQ(boss.Diff, 2);
  EXPECT_EQ(boss.Branch, 6);
  // The cast skill is the number before the underscore: "4_9" gives 4, "7" is taken whole, and a
  // missing skill_id gives 0.
  EXPECT_EQ(boss.GetCastSkillId(), 4);
  EXPECT_EQ(BossConfig(json{{"skill_id", "7"}}).GetCastSkillId(), 7);
  EXPECT_EQ(BossConfig(json::object()).GetCastSkillId(), 0);
}

TEST(ConfigRecordsTest, MissingAndNullKeysReadZeroOrEmpty) {
  // Here name and damage are present but null, while hp, branch and skill_id are absent; both
  // kinds must end in the same defaults.
  const MonsterConfig monster(json{{"id", 5}, {"name", nullptr}, {"damage", nullptr}});
  EXPECT_EQ(monster.Id, 5);
  EXPECT_EQ(monster.Name, "");
  EXPECT_EQ(monster.Hp, 0);
  EXPECT_EQ(monster.Damage, 0.0f);
  EXPECT_EQ(monster.Branch, 0);
  EXPECT_EQ(monster.SkillId, "");
}

TEST(ConfigRecordsTest, MonsterAndSkillRecords) {
  const MonsterConfig monster(json{{"id", "2"},
                                   {"name", "Pip"},
                                   {"hp", 300},
                                   {"skill_id", "x"},
                                   {"damage", "1.5"},
                                   {"branch", 3}});
  EXPECT_EQ(monster.Id, 2);
  EXPECT_EQ(monster.Hp, 300);
  EXPECT_EQ(monster.Damage, 1.5f);
  EXPECT_EQ(monster.Branch, 3);
  // A comma is no decimal separator, so the whole text is rejected instead of being cut to 1.
  EXPECT_EQ(MonsterConfig(json{{"damage", "1,5"}}).Damage, 0.0f);

  const SkillConfig skill(
      json{{"skill_id", 9}, {"detail", "freeze"}, {"config", R"({"percent":50,"turn":2})"}});
  EXPECT_EQ(skill.SkillId, 9);
  EXPECT_EQ(skill.Detail, "freeze");
  // The record holds config as a string; GetConfigObject turns it into JSON, where percent is the
  // number 50.
  EXPECT_EQ(skill.GetConfigObject().at("percent"), 50);
}

TEST(ConfigRecordsTest, CampaignNodeFieldsAndEmbeddedTexts) {
  const CampaignConfig node(json{{"node", 4},
                                 {"map_id", 1},
                                 {"list_boss_id", "12,7,3"},
                                 {"max_turn", "20"},
                                 {"power_cost", 5},
                                 {"gift", R"({"exp":10,"exp_storage":"30","gold":12.5})"},
                                 {"require", "3"},
                                 {"boss_key_id", 7},
                                 {"override_config", R"({"boss2":{"hp":900,"damage":12.5}})"}});
  EXPECT_EQ(node.Node, 4);
  EXPECT_EQ(node.MapId, 1);
  EXPECT_EQ(node.MaxTurn, 20);
  EXPECT_EQ(node.PowerCost, 5);
  EXPECT_EQ(node.Require, "3");
  EXPECT_EQ(node.BossKeyId, 7);
  // Order matters, because override entries such as boss2 go by position in this list, not by boss
  // id.
  EXPECT_EQ(node.GetListBossId(), (std::vector<int32_t>{12, 7, 3}));
  EXPECT_EQ(node.GetGiftValue("exp"), 10);
  EXPECT_EQ(node.GetGiftValue("exp_storage"), 30);
  EXPECT_EQ(node.GetGiftValue("gold"), 0);  // embedded numbers follow the integer rule too
  EXPECT_EQ(node.GetGiftValue("missing"), 0);

  // The argument picks the key, so 2 selects boss2. The entry comes back as plain JSON, and the
  // caller chooses how to read its values.
  const json boss2 = node.GetOverrideBoss(2);
  EXPECT_EQ(boss2.at("hp"), 900);
  // An override damage is an integer, unlike the boss record's own damage.
  EXPECT_EQ(ConfigValue::GetInt(boss2, "damage"), 0);
  EXPECT_TRUE(node.GetOverrideBoss(1).empty());
  EXPECT_TRUE(node.GetOverrideBoss(3).empty());
}

TEST(ConfigRecordsTest, OverrideScaleDefaultsToOne) {
  const CampaignConfig node(
      json{{"override_config",
            R"({"boss1":{"scale":"1.5"},"boss2":{"hp":3},"boss3":{"scale":"1,5"}})"}});
  // The default of 1 covers two cases below: boss2 has an entry without a scale, and boss4 has no
  // entry at all.
  EXPECT_EQ(node.GetOverrideScale(1), 1.5f);
  EXPECT_EQ(node.GetOverrideScale(2), 1.0f);
  EXPECT_EQ(node.GetOverrideScale(3), 0.0f);  // present but unreadable reads 0
  EXPECT_EQ(node.GetOverrideScale(4), 1.0f);
}

TEST(ConfigRecordsTest, BossListSplitsOnCommas) {
  struct Case {
    const char* text;
    std::vector<int32_t> ids;
  };
  // An empty piece or a fraction still takes its place as 0, so later ids keep their positions:
  // "12,,3" gives three ids with 3 in third place. Empty text gives no ids rather than a single 0.
  const Case cases[] = {
      {"", {}}, {"12", {12}}, {"12,7,3", {12, 7, 3}}, {"12,,3", {12, 0, 3}}, {"1.5,2", {0, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CampaignConfig(json{{"list_boss_id", c.text}}).GetListBossId(), c.ids) << c.text;
  }
  // A number rather than a text still lists its one id.
  EXPECT_EQ(CampaignConfig(json{{"list_boss_id", 12}}).GetListBossId(), (std::vector<int32_t>{12}));
}

TEST(ConfigRecordsTest, EmptyOrBrokenGiftAndOverrideReadAsEmptyObjects) {
  const CampaignConfig node(json{{"node", 1}, {"gift", ""}, {"override_config", "not json"}});
  // The capture starts after the record is built, so it counts what the accessors report. The
  // bound of three leaves one warning for each of the two gift reads and the override read.
  qv::LogCapture log;
  EXPECT_TRUE(node.GetGiftObject().empty());
  EXPECT_EQ(node.GetGiftValue("gold"), 0);
  EXPECT_TRUE(node.GetOverrideBoss(1).empty());
  EXPECT_GE(log.count(qv::LogLevel::Warning), 3);
  // An override entry that is not an object is no entry.
  const CampaignConfig odd(json{{"override_config", R"({"boss1":5})"}});
  EXPECT_TRUE(odd.GetOverrideBoss(1).empty());
}

}  // namespace
