#pragma once

// The tiny campaign the end-to-end tests play against the real server: node 1 (the tutorial)
// with two bosses that fall to one hit each, node 2 after it and, where a test wants it, node 3;
// five party monsters, one per colour, and a boss skill that never comes round.

#include <initializer_list>
#include <string>

#include "server/TestServer.h"

namespace qv::e2e::tiny {

inline constexpr const char* kNodeOne =
    R"({"node":1,"map_id":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":2,
  "override_config":"{}"})";
inline constexpr const char* kNodeTwo =
    R"({"node":2,"map_id":1,"list_boss_id":"1","max_turn":15,"power_cost":8,
  "gift":"{\"exp\":100,\"gold\":200}","require":"","boss_key_id":1,"override_config":"{}"})";
inline constexpr const char* kNodeThree =
    R"({"node":3,"map_id":1,"list_boss_id":"2","max_turn":15,"power_cost":8,
  "gift":"{\"exp\":100,\"gold\":200}","require":"","boss_key_id":2,"override_config":"{}"})";

inline constexpr const char* kBosses =
    R"([{"id":1,"name":"Ember","hp":1,"skill_id":"1","damage":1,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":1,"skill_id":"1","damage":1,"diff":2,"branch":2}])";
inline constexpr const char* kMonsters =
    R"([{"id":1,"name":"A","hp":100,"skill_id":"","damage":10,"branch":1},
 {"id":2,"name":"B","hp":100,"skill_id":"","damage":10,"branch":2},
 {"id":3,"name":"C","hp":100,"skill_id":"","damage":10,"branch":3},
 {"id":4,"name":"D","hp":100,"skill_id":"","damage":10,"branch":4},
 {"id":5,"name":"E","hp":100,"skill_id":"","damage":10,"branch":5}])";
inline constexpr const char* kSkills =
    R"([{"skill_id":1,"detail":"never","config":"{\"turn\":9999}"}])";

// The map configuration of these nodes, in this order.
inline std::string map(std::initializer_list<const char*> nodes = {kNodeOne, kNodeTwo}) {
  std::string out = "[";
  for (const char* node : nodes) {
    if (out.size() > 1) out += ",\n ";
    out += node;
  }
  return out + "]";
}

// Writes the campaign's four data files into the server's content folder and starts it there;
// false when the server does not start.
inline bool startServer(server::test::TestServer& server, const std::string& mapConfig = map()) {
  server.files().write("configs/mapconfig", mapConfig);
  server.files().write("configs/bossconfig", kBosses);
  server.files().write("configs/monsterconfig", kMonsters);
  server.files().write("configs/skillconfig", kSkills);
  return server.start();
}

}  // namespace qv::e2e::tiny
