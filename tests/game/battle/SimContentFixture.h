#pragma once

// The battle simulator on a content folder of its own: the four data files written to a
// temporary folder and loaded before each test, the folder and the loaded records gone after it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "tools/sim/SimBattle.h"

namespace simtest {

// The party: five monsters, one per colour.
inline constexpr const char* kFiveMonsters = R"([{"id":1,"hp":100,"damage":10,"branch":1},
                              {"id":2,"hp":100,"damage":10,"branch":2},
                              {"id":3,"hp":100,"damage":10,"branch":3},
                              {"id":4,"hp":100,"damage":10,"branch":4},
                              {"id":5,"hp":100,"damage":10,"branch":5}])";

class SimContentTest : public ::testing::Test {
 protected:
  struct Records {
    std::string map, bosses, skills;
    std::string monsters = kFiveMonsters;
  };

  // Writes the records into a new folder named from `prefix` and loads it.
  void loadContent(const std::string& prefix, const Records& records) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
    std::filesystem::create_directories(dir / "configs");
    write("mapconfig", records.map);
    write("bossconfig", records.bosses);
    write("monsterconfig", records.monsters);
    write("skillconfig", records.skills);
    std::string error;
    ASSERT_TRUE(SimBattle::LoadContent(dir, &error)) << error;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    GameStatic::ConfigMap.reset();
    GameStatic::ConfigBoss.reset();
    GameStatic::ConfigMonster.reset();
    GameStatic::ConfigSkill.reset();
    UserInfo::ListMonster.reset();
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "configs" / name) << text;
  }
  std::filesystem::path dir;
};

}  // namespace simtest
