#pragma once

// Records of a small campaign for the rules core, and boards written as the simulator's rows.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rules/Battle.h"
#include "game/rules/BoardPicture.h"
#include "game/rules/Records.h"

namespace rulestest {

namespace rules = qv::rules;
using nlohmann::json;

// Monsters 1 to 5 of colours 1 to 5 (100 HP, 10 damage); bosses of every kind:
// 40 a wall of HP that never casts, 41 dies to any hit, 42 mud, 43 heal, 44 freeze, 45 walls,
// 46 a blast of 30, 47 kills the party with one blow. Each caster casts on every hit.
inline rules::Records TestRecords() {
  json monsters = json::array();
  for (int id = 1; id <= 5; ++id)
    monsters.push_back({{"id", id},
                        {"name", "M" + std::to_string(id)},
                        {"hp", 100},
                        {"damage", 10},
                        {"branch", id}});
  auto boss = [](int id, int hp, double damage, const char* skill) {
    return json{{"id", id},          {"name", "B" + std::to_string(id)},
                {"hp", hp},          {"damage", damage},
                {"skill_id", skill}, {"branch", 1}};
  };
  json bosses =
      json::array({boss(40, 100000, 5, "8"), boss(41, 10, 5, "8"), boss(42, 100000, 0, "2"),
                   boss(43, 100000, 0, "10000"), boss(44, 100000, 0, "1"), boss(45, 100000, 0, "4"),
                   boss(46, 100000, 0, "3"), boss(47, 100000, 1000, "8"), boss(48, 800, 7.5, "2_1"),
                   boss(49, 900, 9, "10000"), boss(50, 1000, 11, "4")});
  json skills = json::array({
      {{"skill_id", 8}, {"config", R"({"turn":9999})"}},
      {{"skill_id", 1}, {"config", R"({"turn":1,"percent":101})"}},
      {{"skill_id", 2}, {"config", R"({"turn":1,"percent":101})"}},
      {{"skill_id", 3}, {"config", R"({"turn":1,"damage":30})"}},
      {{"skill_id", 4}, {"config", R"({"turn":1,"percent":101,"turn_remain":3})"}},
      {{"skill_id", 10000}, {"config", R"({"turn":1})"}},
  });
  auto node = [](int n, const char* bosses, int turns, const char* override = "{}") {
    return json{{"node", n},
                {"list_boss_id", bosses},
                {"max_turn", turns},
                {"power_cost", 5},
                {"gift", R"({"exp_storage":10,"gold":50})"},
                {"override_config", override}};
  };
  json nodes = json::array({
      node(10, "40", 20),
      node(11, "41,40", 1),
      node(12, "41", 1),
      node(13, "42", 20),
      node(14, "43", 20),
      node(15, "44", 20),
      node(16, "45", 20),
      node(17, "46", 20),
      node(18, "47", 20),
      node(19, "40", 1),
      node(1, "40", 30),
      // A longer battle with every hindrance, for the golden hashes: the override makes the
      // bosses cast every third move.
      node(20, "48,49,50", 30,
           R"({"boss1":{"skill":[{"turn":3,"percent":85}]},"boss2":{"hp":700}})"),
  });
  return rules::Records::fromJson(nodes, bosses, monsters, skills);
}

// Colours 6, 7 and 8 laid out so that no two neighbours share one (no monster has them), with
// the cells named "x_y" painted over.
inline json Picture(const std::map<std::string, std::string>& overrides = {}) {
  json rows = json::array();
  for (int y = 0; y < 6; ++y) {
    std::string out;
    for (int x = 0; x < 9; ++x) {
      if (x) out += ' ';
      if (y >= rules::HexGrid::height(x)) {
        out += '-';
        continue;
      }
      auto it = overrides.find(std::to_string(x) + "_" + std::to_string(y));
      if (it != overrides.end()) {
        out += it->second;
        continue;
      }
      const int r = y - (x - (x & 1)) / 2;
      out += std::to_string(6 + (((x - r) % 3) + 3) % 3);
    }
    rows.push_back(out);
  }
  return rows;
}

inline rules::Board BoardOf(const json& rows, const json& walls = nullptr) {
  rules::Board board;
  std::string error;
  EXPECT_TRUE(rules::BoardPicture::parse(rows, walls, &board, &error)) << error;
  return board;
}

inline rules::BattleSetup SetupOf(int node, uint64_t seed = 1) {
  rules::BattleSetup s;
  s.node = node;
  s.seed = seed;
  for (int id = 1; id <= 5; ++id)
    s.party.push_back({id, 1});
  return s;
}

inline rules::Link LinkOf(std::initializer_list<std::pair<int, int>> cells) {
  rules::Link link;
  for (auto [x, y] : cells)
    link.push_back({x, y});
  return link;
}

inline std::vector<rules::Event> EventsOf(const rules::MoveOutcome& out, rules::EventType type) {
  std::vector<rules::Event> found;
  for (const rules::Event& e : out.events)
    if (e.type == type) found.push_back(e);
  return found;
}

inline bool Has(const rules::MoveOutcome& out, rules::EventType type) {
  return !EventsOf(out, type).empty();
}

}  // namespace rulestest
