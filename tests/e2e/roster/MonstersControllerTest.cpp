#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include "../ClientFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/ButtonTransmissionExp.h"
#include "game/screens/ColorHelper.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/screens/ScrollerListMonster.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

namespace qv::e2e {
namespace {

using proto::Object;
using server::test::TestServer;

// Requirements 50 apart: R(2) = 50, R(3) = 100, ... R(16) = 750. Server and client read the
// same table.
const char* kUpgradeTable = R"([0,50,100,150,200,250,300,350,400,450,500,550,600,650,700,750])";

std::string gameConfig() {
  return std::string(R"({"version_build":{"android":"1.0"},
 "server":{"ip":"127.0.0.1","port":9933,"port_web":9934,"zone":"Quorvent"},
 "version":{"main":{"h_android":"0123456789abcdef0123456789abcdef"}},
 "game_data":{"upgrade_monster":)") +
         kUpgradeTable + "}}";
}

// The roster on a logged-in device against the real server; monster 1 is "Sprout" (hp 100,
// damage 10), the first of the six starting monsters.
class RosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    server.files().write("configs/gameconfig", gameConfig());
    ASSERT_TRUE(server.start());
    device = std::make_unique<Device>();
    device->client->ConnectServer("127.0.0.1", server.port(), "Quorvent", true);
    ASSERT_TRUE(device->waitFor([&] { return device->loggedIn(); })) << "no LoginOk";
    GameStatic::GameConfig =
        nlohmann::json::parse(std::string(R"({"upgrade_monster":)") + kUpgradeTable + "}");
    ASSERT_TRUE(UserInfo::ListMonster);
    ASSERT_EQ(UserInfo::ListMonster->size(), 6u);
  }
  void TearDown() override { GameStatic::GameConfig = nlohmann::json(); }

  // The same numbers on the server and on the client, as after a fresh login.
  void setMonster(int id, int level, std::int64_t exp) {
    server.sql("UPDATE monsters SET level = " + std::to_string(level) +
               ", exp = " + std::to_string(exp) + " WHERE monster_id = " + std::to_string(id));
    auto data = GameUtilities::GetHeroData(id);
    ASSERT_TRUE(data);
    data->SetLevel(level);
    data->SetExp(exp);
  }
  void setStorage(std::int64_t storage) {
    server.sql("UPDATE users SET exp_storage = " + std::to_string(storage));
    UserInfo::ExpStorage = storage;
  }
  void setGold(int gold) {
    server.sql("UPDATE users SET gold = " + std::to_string(gold));
    UserInfo::Gold = gold;
  }
  std::int64_t serverMonster(int id, const std::string& column) {
    return server.sqlInt("SELECT " + column +
                         " FROM monsters WHERE monster_id = " + std::to_string(id));
  }
  std::int64_t serverUser(const std::string& column) {
    return server.sqlInt("SELECT " + column + " FROM users");
  }
  MonstersController* makeRoster() {
    auto* roster = GameObject::create("Roster")->addComponent<MonstersController>();
    roster->InitData();
    return roster;
  }
  // Waits for the server to have applied what was sent: stored commands are answered in order,
  // so the refusal of an upgrade for a monster nobody owns comes after them.
  bool serverSettled() {
    bool answered = false;
    device->client->HandleClientRequest("UpgradeUserMonster", Object().putInt("id", 9999),
                                        [&](const Object&) { answered = true; });
    return device->waitFor([&] { return answered; });
  }
  std::shared_ptr<HeroData> monster(int id) { return GameUtilities::GetHeroData(id); }
  static bool hasChild(Transform* parent, const std::string& name) {
    for (Transform* c : parent->children())
      if (c->gameObject()->name() == name) return true;
    return false;
  }

  TestServer server;
  std::unique_ptr<Device> device;
};

TEST_F(RosterTest, SixMonstersMakeTheRowAndTheFirstIsSelected) {
  setMonster(1, 1, 10);
  auto* roster = makeRoster();
  ASSERT_EQ(roster->monsterIcons.size(), 6u);
  EXPECT_FLOAT_EQ(roster->scrollerListMonster->maxSize, 300);
  const float xs[] = {-560, -280, 0, 280, 560, 840};
  for (size_t k = 0; k < 6; ++k)
    EXPECT_FLOAT_EQ(roster->monsterIcons[k]->transform().localPosition().x, xs[k]) << k;
  ASSERT_TRUE(roster->currentMonsterIcon);
  EXPECT_EQ(roster->currentMonsterIcon, roster->monsterIcons[0]);
  EXPECT_EQ(roster->monsterIcons[0]->frameName, "frame0002");
  EXPECT_EQ(roster->monsterIcons[1]->frameName, "frame0001");
  EXPECT_EQ(roster->monsterIcons[0]->pictureName, "avatar_pet1-lvl1");
  EXPECT_EQ(roster->txtNamePet->text(), "Level 1 Sprout");
  EXPECT_EQ(roster->txtExp->text(), "10/50");
  EXPECT_EQ(roster->txtCostUpgrade->text(), "50");

  // Another monster: the selection moves.
  roster->monsterIcons[1]->OnClickIcon();
  EXPECT_EQ(roster->currentMonsterIcon, roster->monsterIcons[1]);
  EXPECT_EQ(roster->monsterIcons[0]->frameName, "frame0001");
  roster->FocusMonster(roster->monsterIcons[0]->MonsterId);
  EXPECT_EQ(roster->currentMonsterIcon, roster->monsterIcons[0]);
  // A monster not owned: nothing selected changes.
  roster->FocusMonster(99);
  EXPECT_EQ(roster->currentMonsterIcon, roster->monsterIcons[0]);

  // Built again: one row, and each button still acts once per press.
  roster->InitData();
  device->frame(0);
  EXPECT_EQ(roster->monsterIcons.size(), 6u);
  EXPECT_EQ(roster->scrollerListMonster->TransformContent->childCount(), 6);
  LogCapture log;
  roster->btnExpMax->onClick().invoke();
  EXPECT_EQ(log.count("onTransmissonExpToMax"), 1);
}

// Abilities at a level and what the next level adds (Sprout: hp 100, damage 10), across the
// level bands of the bonus.
TEST_F(RosterTest, AbilitiesAndNextLevelGains) {
  struct Case {
    int level;
    const char* hp;
    const char* bonusHp;
    const char* damage;
    const char* bonusDamage;
  };
  const Case cases[] = {
      {1, "100", "+20", "10", "+2"}, {4, "172", "+35", "17", "+3"},  {5, "207", "+31", "20", "+3"},
      {9, "362", "+55", "36", "+5"}, {10, "417", "+50", "41", "+5"}, {14, "656", "+79", "65", "+8"},
  };
  auto* roster = makeRoster();
  for (const Case& c : cases) {
    setMonster(1, c.level, 0);
    // Selecting another monster and back redraws the first.
    roster->monsterIcons[1]->OnClickIcon();
    roster->monsterIcons[0]->OnClickIcon();
    EXPECT_EQ(roster->txtNamePet->text(), "Level " + std::to_string(c.level) + " Sprout");
    EXPECT_EQ(roster->txtHp->text(), c.hp) << c.level;
    EXPECT_EQ(roster->txtBonusHp->text(), c.bonusHp) << c.level;
    EXPECT_EQ(roster->txtDamage->text(), c.damage) << c.level;
    EXPECT_EQ(roster->txtBonusDamage->text(), c.bonusDamage) << c.level;
  }
}

// Holding the button gives a point per frame (frames 0.06 s apart, more than the 0.05 s
// spacing); the five points go to the server as one command 0.1 s after the last.
TEST_F(RosterTest, QuickPointsAreSentAsOneCommand) {
  setMonster(1, 1, 10);
  setStorage(100);
  auto* roster = makeRoster();
  LogCapture log;
  roster->buttonTransmissionExp->Press();
  for (int i = 0; i < 5; ++i)
    device->frame(0.06);
  roster->buttonTransmissionExp->Release();
  EXPECT_EQ(monster(1)->GetExp(), 15);
  EXPECT_EQ(UserInfo::ExpStorage, 95);
  EXPECT_EQ(roster->txtExpStorage->text(), "95");
  EXPECT_EQ(roster->txtExp->text(), "15/50");
  EXPECT_FALSE(log.contains("expTransmission 5")) << "sent before the pause";

  Object answer;
  device->client->HandleToolCallback = [&](const Object& a) { answer = a; };
  device->frame(0.12);
  EXPECT_EQ(log.count("expTransmission 5"), 1);
  EXPECT_EQ(log.count("expTransmission 1"), 0);
  ASSERT_TRUE(device->waitFor([&] { return answer.getInt("stts", -1) != -1; }));
  EXPECT_EQ(answer.getInt("exp_gain", -1), 5);
  EXPECT_EQ(serverMonster(1, "exp"), 15);
  EXPECT_EQ(serverUser("exp_storage"), 95);
}

TEST_F(RosterTest, PointsWaitingForOneMonsterGoOutWhenAnotherIsSelected) {
  setMonster(1, 1, 10);
  setStorage(100);
  auto* roster = makeRoster();
  roster->onTransmissonExp();
  roster->onTransmissonExp();
  roster->monsterIcons[1]->OnClickIcon();
  EXPECT_EQ(roster->expTransmission, 0);
  ASSERT_TRUE(serverSettled());
  EXPECT_EQ(serverMonster(1, "exp"), 12);
  EXPECT_EQ(serverUser("exp_storage"), 98);
}

TEST_F(RosterTest, TransferToRequirementTakesWhatIsNeededOrWhatIsLeft) {
  struct Case {
    std::int64_t storage;
    std::int64_t expAfter;
    std::int64_t storageAfter;
    bool ready;
  };
  // Monster at 10 of 50.
  const Case cases[] = {{3, 13, 0, false}, {100, 50, 60, true}, {40, 50, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("storage " + std::to_string(c.storage));
    setMonster(1, 1, 10);
    setStorage(c.storage);
    auto* roster = makeRoster();
    LogCapture log;
    roster->btnExpMax->onClick().invoke();
    EXPECT_TRUE(log.contains("onTransmissonExpToMax"));
    // One command with every point taken from the storage.
    EXPECT_EQ(log.count("expTransmission " + std::to_string(c.storage - c.storageAfter)), 1);
    EXPECT_EQ(monster(1)->GetExp(), c.expAfter);
    EXPECT_EQ(UserInfo::ExpStorage, c.storageAfter);
    EXPECT_FALSE(roster->TransmissionEnabled());
    EXPECT_EQ(roster->spriteUpgrade(), c.ready ? 4 : 5);
    EXPECT_EQ(hasChild(roster->bossTransform, "Prefabs/GamePlay/HexagonZone1"), c.ready);
    ASSERT_TRUE(serverSettled());
    EXPECT_EQ(serverMonster(1, "exp"), c.expAfter);
    EXPECT_EQ(serverUser("exp_storage"), c.storageAfter);
    qv::Object::destroy(roster->gameObject());
    device->frame(0);
  }
}

// Single points still waiting when the to-requirement button is pressed join its command, and the
// monster still stops at its requirement.
TEST_F(RosterTest, WaitingPointsJoinTheTransferToRequirement) {
  setMonster(1, 1, 10);
  setStorage(100);
  auto* roster = makeRoster();
  LogCapture log;
  for (int i = 0; i < 3; ++i)
    roster->onTransmissonExp();
  roster->btnExpMax->onClick().invoke();
  EXPECT_EQ(log.count("expTransmission 40"), 1);
  EXPECT_EQ(monster(1)->GetExp(), 50);
  EXPECT_EQ(UserInfo::ExpStorage, 60);
  device->frame(0.2);
  EXPECT_FALSE(log.contains("expTransmission 3"));
  ASSERT_TRUE(serverSettled());
  EXPECT_EQ(serverMonster(1, "exp"), 50);
  EXPECT_EQ(serverUser("exp_storage"), 60);
}

// An upgrade pressed right after the last single points: the points reach the server first, so
// it does not refuse for want of experience.
TEST_F(RosterTest, UpgradeRightAfterSinglePointsSendsThemFirst) {
  setMonster(1, 1, 45);
  setStorage(100);
  setGold(1000);
  auto* roster = makeRoster();
  for (int i = 0; i < 5; ++i)
    roster->onTransmissonExp();
  EXPECT_EQ(roster->spriteUpgrade(), 4);
  roster->btnUpgrade->onClick().invoke();
  ASSERT_TRUE(device->waitFor([&] { return monster(1)->GetLevel() == 2; }));
  EXPECT_EQ(monster(1)->GetExp(), 0);
  EXPECT_EQ(serverMonster(1, "level"), 2);
  EXPECT_EQ(serverUser("exp_storage"), 95);
  EXPECT_EQ(serverUser("gold"), 950);
}

TEST_F(RosterTest, EmptyStorageDisablesTransferAndAHoldDoesNothing) {
  setMonster(1, 1, 10);
  setStorage(0);
  auto* roster = makeRoster();
  EXPECT_FALSE(roster->TransmissionEnabled());
  EXPECT_EQ(roster->spriteTransmission(), 1);
  EXPECT_EQ(roster->spriteExpMax(), 3);
  roster->buttonTransmissionExp->Press();
  device->advance(0.5, 0.06);
  roster->buttonTransmissionExp->Release();
  roster->onTransmissonExp();
  EXPECT_EQ(monster(1)->GetExp(), 10);
  EXPECT_EQ(roster->expTransmission, 0);
}

TEST_F(RosterTest, StorageFullIndicator) {
  for (std::int64_t storage : {9998, 9999}) {
    setStorage(storage);
    auto* roster = makeRoster();
    EXPECT_EQ(roster->transformMaxExp->activeSelf(), storage >= 9999) << storage;
    qv::Object::destroy(roster->gameObject());
    device->frame(0);
  }
}

TEST_F(RosterTest, LevelFifteenShowsMax) {
  setMonster(1, 15, 20);
  setStorage(100);
  auto* roster = makeRoster();
  EXPECT_EQ(roster->txtExp->text(), "Max");
  EXPECT_FALSE(roster->btnUpgrade->gameObject()->activeSelf());
  EXPECT_FALSE(roster->TransmissionEnabled());
  EXPECT_FLOAT_EQ(roster->imageExp->transform().localPosition().x, 0);
  // The icon's bar measures against R(16) = 750.
  MonsterIcon* icon = roster->monsterIcons[0];
  ASSERT_TRUE(icon->rawImageFill);
  EXPECT_NEAR(icon->rawImageFill->transform().localPosition().x,
              20.0 / 750 * icon->deltaWidthBar - icon->deltaWidthBar, 1e-3);
  EXPECT_GT(icon->deltaWidthBar, 0);
  // Neither transfer nor upgrade reaches the server.
  roster->btnExpMax->onClick().invoke();
  roster->onTransmissonExp();
  roster->btnUpgrade->onClick().invoke();
  EXPECT_EQ(monster(1)->GetExp(), 20);
  EXPECT_EQ(UserInfo::ExpStorage, 100);
  ASSERT_TRUE(serverSettled());
  EXPECT_EQ(serverMonster(1, "level"), 15);
}

TEST_F(RosterTest, UpgradeRefusedOnTheDeviceSendsNothing) {
  struct Case {
    const char* what;
    std::int64_t exp;
    int gold;
    bool alert;
  };
  const Case cases[] = {{"experience short", 49, 1000, false}, {"gold short", 50, 49, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The server would grant the upgrade, so any request sent would show in its records.
    setMonster(1, 1, 50);
    setGold(1000);
    monster(1)->SetExp(c.exp);
    UserInfo::Gold = c.gold;
    auto* roster = makeRoster();
    roster->btnUpgrade->onClick().invoke();
    EXPECT_EQ(device->alertShown(), c.alert);
    if (c.alert) {
      EXPECT_EQ(device->popups->PopUpAlert->textTitle->text(), "Not enough gold!");
      EXPECT_EQ(device->popups->PopUpAlert->textInfo->color, ColorHelper::ColorGold);
      device->pressAlertButton();
      EXPECT_FALSE(device->alertShown());
    }
    ASSERT_TRUE(serverSettled());
    EXPECT_EQ(serverMonster(1, "level"), 1);
    EXPECT_EQ(monster(1)->GetLevel(), 1);
    EXPECT_EQ(UserInfo::Gold, c.gold);
    qv::Object::destroy(roster->gameObject());
    device->frame(0);
  }
}

TEST_F(RosterTest, UpgradeThroughTheServer) {
  setMonster(1, 1, 60);
  setGold(1000);
  setStorage(5);
  auto* roster = makeRoster();
  EXPECT_EQ(roster->spriteUpgrade(), 4);
  EXPECT_TRUE(hasChild(roster->bossTransform, "Prefabs/GamePlay/HexagonZone1"));
  int goldChanged = 0;
  roster->HandleGoldChanged = [&] { ++goldChanged; };
  roster->btnUpgrade->onClick().invoke();
  ASSERT_TRUE(device->waitFor([&] { return monster(1)->GetLevel() == 2; }));
  EXPECT_EQ(monster(1)->GetExp(), 10);
  EXPECT_EQ(UserInfo::Gold, 950);
  EXPECT_EQ(goldChanged, 1);
  EXPECT_EQ(roster->txtNamePet->text(), "Level 2 Sprout");
  EXPECT_EQ(roster->txtExp->text(), "10/100");
  EXPECT_EQ(roster->spriteUpgrade(), 5);
  EXPECT_TRUE(roster->TransmissionEnabled());
  EXPECT_EQ(serverMonster(1, "level"), 2);
  EXPECT_EQ(serverMonster(1, "exp"), 10);
  EXPECT_EQ(serverUser("gold"), 950);

  // The server has the last word: a device that believes it is ready while the server's record
  // is short gets a refusal, and nothing changes on the device.
  monster(1)->SetExp(100);
  roster->monsterIcons[1]->OnClickIcon();
  roster->monsterIcons[0]->OnClickIcon();
  Object answer;
  device->client->HandleToolCallback = [&](const Object& a) { answer = a; };
  roster->btnUpgrade->onClick().invoke();
  ASSERT_TRUE(device->waitFor([&] { return answer.getInt("stts", -1) != -1; }));
  EXPECT_EQ(answer.getInt("stts", -1), 0);
  EXPECT_EQ(monster(1)->GetLevel(), 2);
  EXPECT_EQ(monster(1)->GetExp(), 100);
  EXPECT_EQ(UserInfo::Gold, 950);
  EXPECT_EQ(serverMonster(1, "level"), 2);
}

}  // namespace
}  // namespace qv::e2e
