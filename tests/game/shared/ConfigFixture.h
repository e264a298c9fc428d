#pragma once

#include <gtest/gtest.h>

#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

// Shared state is process-wide; every test starts from the state before any data arrived.
class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    GameStatic::ConfigMap.reset();
    GameStatic::ConfigBoss.reset();
    GameStatic::ConfigMonster.reset();
    GameStatic::ConfigSkill.reset();
    GameStatic::GameConfig = nullptr;
    UserInfo::ExpStorage = 0;
    UserInfo::ListMonster.reset();
  }
};
