/*
 * Checks the popup that closes a battle, driven through the battle manager with a hand-made server
 * answer and stepped time. Each popup test calls startNode and then open, which starts the
 * manager's routine and keeps its popup pointer. The popup turns active only after a delay, so the
 * tests step the clock before reading labels and buttons. The advertising test opens no popup and
 * calls a static method directly.
 */
#include "engine/app/InputEvent.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/EventSystem.h"
#include "game/battle/GameManagerFixture.h"
#include "game/services/SceneController.h"

namespace battletest {
namespace {

class PopUpEndGameTest : public GameManagerFixture {
 protected:
  // The server's answer to a report: three monsters' gains.
  static std::string answer(bool withRewards = true) {
    // Monster 2 starts at 5000000000, beyond 32 bits, so its total of 5000000025 comes out right
    // only if the whole path keeps 64-bit numbers.
    nlohmann::json a = {{"current_node", 3},
                        {"list_exp_gain",
                         {{{"id", 1}, {"before_exp", 100}, {"exp_gain", 40}},
                          {{"id", 2}, {"before_exp", 5000000000LL}, {"exp_gain", 25}},
                          {{"id", 3}, {"before_exp", 0}, {"exp_gain", 10}}}}};
    if (withRewards) {
      a["gold"] = 50;
      a["exp_storage"] = 12;
    }
    return a.dump();
  }
  void open(bool win, bool withRewards = true) {
    manager->startRoutine(manager->showPopupEndGame(
        win ? Enums::StatusGame::Win : Enums::StatusGame::Lose, answer(withRewards)));
    popup = manager->popUp;
  }
  // A null label gives a marker text, so a comparison fails with a readable message instead of
  // crashing.
  static std::string text(qv::Text* t) { return t ? t->text() : "<none>"; }
  PopUpEndGame* popup = nullptr;
};

TEST_F(PopUpEndGameTest, VictoryBringsTheMonstersInOneByOne) {
  startNode(3);
  open(true);
  stepSeconds(0.5);
  EXPECT_FALSE(popup->gameObject()->activeSelf()) << "the popup opens 1 s after the answer";
  stepSeconds(0.6);
  ASSERT_TRUE(popup->gameObject()->activeSelf());
  EXPECT_TRUE(popup->IsWin());
  // Experience records: before + gain.
  EXPECT_EQ(GameUtilities::GetHeroData(1)->GetExp(), 140);
  EXPECT_EQ(GameUtilities::GetHeroData(2)->GetExp(), 5000000025LL);
  ASSERT_EQ(popup->RowLabels().size(), 3u);
  const std::vector<float> xs{-250, 0, 250};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(popup->RowButtons()[i]->transform().localPosition().x, xs[i], 1e-3f);
  EXPECT_EQ(text(popup->txtGold), "+50");
  EXPECT_EQ(text(popup->txtExp), "+12");
  EXPECT_EQ(text(popup->txtInfoTips), PopUpEndGame::kTipWin);
  EXPECT_FALSE(popup->btnOkay->gameObject()->activeSelf());
  // 0.3 s start, then per monster 0.2 s drop, 0.2 s count and 0.2 s pause.
  stepSeconds(0.3 + 0.4 + 0.05);
  // The clock is about 0.85 s past the opening. The first count ended at 0.3 + 0.2 + 0.2 = 0.7 s,
  // the second monster drops from 0.9 s and the third only from 1.5 s.
  EXPECT_EQ(text(popup->RowLabels()[0]), "+40");
  EXPECT_EQ(text(popup->RowLabels()[2]), "+0") << "the third has not come in yet";
  stepSeconds(2.0);
  EXPECT_EQ(text(popup->RowLabels()[1]), "+25");
  EXPECT_EQ(text(popup->RowLabels()[2]), "+10");
  // The third monster's pause ends about 2.1 s after the opening, and 2.85 s have passed by now.
  EXPECT_TRUE(popup->Finished());
  EXPECT_TRUE(popup->btnOkay->gameObject()->activeSelf());
  EXPECT_FALSE(popup->btnReplay->gameObject()->activeSelf());
  EXPECT_FALSE(popup->btnQuit->gameObject()->activeSelf());
  EXPECT_NEAR(popup->goGold->transform().localScale().y, 1.0f, 1e-3f);
}

TEST_F(PopUpEndGameTest, DefeatJumpsToTheGainsAndOffersReplay) {
  startNode(3);
  open(false);
  stepSeconds(1.05);
  ASSERT_TRUE(popup->gameObject()->activeSelf());
  // The answer carries 50 gold and 12 storage exp, yet a defeat shows neither.
  EXPECT_EQ(text(popup->txtGold), "+0");
  EXPECT_EQ(text(popup->txtExp), "+0");
  EXPECT_EQ(text(popup->txtInfoTips), PopUpEndGame::kTipLose);
  EXPECT_EQ(text(popup->RowLabels()[0]), "+40");
  EXPECT_EQ(text(popup->RowLabels()[2]), "+10");
  // A defeat shows the gains at once but the buttons later: still hidden 0.05 s after the opening,
  // out by 0.4 s.
  EXPECT_FALSE(popup->btnQuit->gameObject()->activeSelf());
  stepSeconds(0.35);
  EXPECT_TRUE(popup->btnQuit->gameObject()->activeSelf());
  EXPECT_TRUE(popup->btnReplay->gameObject()->activeSelf());
  EXPECT_FALSE(popup->btnOkay->gameObject()->activeSelf());
}

TEST_F(PopUpEndGameTest, MissingRewardsShowZeroAndEarlyNodesNoTip) {
  startNode(2);
  open(true, false);
  stepSeconds(1.05);
  EXPECT_EQ(text(popup->txtGold), "+0");
  EXPECT_EQ(text(popup->txtExp), "+0");
  EXPECT_EQ(text(popup->txtInfoTips), "") << "node 2 or less: no tip";
}

TEST_F(PopUpEndGameTest, OkayTwiceRunsTheActionOnce) {
  startNode(3);
  open(true);
  stepSeconds(4);
  int runs = 0;
  popup->CallbackNextMission = [&runs] { ++runs; };
  popup->btnOkay->onClick().invoke();
  popup->btnOkay->onClick().invoke();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(popup->CallbackRestart);
}

TEST_F(PopUpEndGameTest, ReplaySpendsPowerAgainAndResetsTheBattle) {
  startNode(2);
  playLongest();
  // The battle must have moved past the first boss, or the return to 1 below would prove nothing.
  ASSERT_EQ(manager->GetIndexBoss(), 2);
  EXPECT_EQ(UserInfo::Power, 94);
  open(false);
  stepSeconds(1.5);
  ASSERT_TRUE(popup->btnReplay->gameObject()->activeSelf());
  popup->btnReplay->onClick().invoke();
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  // A start costs 6 here: 94 was left after the first and 88 after the replay, with one power
  // command sent for each.
  EXPECT_EQ(UserInfo::Power, 88);
  EXPECT_EQ(sentNamed("CallUpdatePower").size(), 2u);
  EXPECT_EQ(manager->GetIndexBoss(), 1);
  EXPECT_EQ(manager->turnOfGame, 20);
  EXPECT_FALSE(manager->isEndGame);
  ASSERT_EQ(manager->ListEnemyHero.size(), 3u);
  ASSERT_TRUE(waitReady());
  EXPECT_TRUE(manager->AllowAction);
  int tiles = 0;
  manager->forEachTile([&tiles](HexaController*) { ++tiles; });
  // A full board is five columns of 6 cells and four columns of 5: 30 + 20 = 50.
  EXPECT_EQ(tiles, 50);
  playLongest();
  EXPECT_EQ(manager->GetIndexBoss(), 2) << "the replayed battle plays";
}

TEST_F(PopUpEndGameTest, UpgradeShortcutShowsForAnUpgradableMonsterAndAPressOpensItsPage) {
  startNode(3);
  // After the answer monster 2 has far more than its next level needs; 1 and 3 too little.
  UserInfo::ExpStorage = 0;
  // Monsters 1 and 3 hold 140 and 10 exp after the answer, both short of 1000.
  GameStatic::GameConfig = nlohmann::json::parse(R"({"upgrade_monster":[0,1000,2000]})");
  open(true);
  stepSeconds(4);
  ASSERT_TRUE(popup->Finished());
  ASSERT_EQ(popup->RowButtons().size(), 3u);
  EXPECT_FALSE(popup->RowButtons()[0]->activeSelf());
  ASSERT_TRUE(popup->RowButtons()[1]->activeSelf()) << "5000000025 exp is past 1000";
  EXPECT_FALSE(popup->RowButtons()[2]->activeSelf());
  // The row is in the world: the button is pressed through its collider, as the player does.
  qv::GameObject* button = popup->RowButtons()[1]->transform().children().front()->gameObject();
  ASSERT_NE(button->getComponent<qv::BoxCollider2D>(), nullptr);
  const qv::Vec3 at = button->transform().position();
  const qv::Vec2 screen = camera_.worldToScreen({at.x, at.y});
  qv::EventSystem events;
  // Both values start off different from what the press must set, so a press that misses cannot
  // pass.
  GameStatic::MonsterIdAfterLoad = 0;
  SceneController::EnumTabMenuHome = TabMenuHome::Campaign;
  events.process(qv::InputEvent::pointer(qv::InputEventType::PointerDown, screen));
  events.process(qv::InputEvent::pointer(qv::InputEventType::PointerUp, screen));
  EXPECT_EQ(GameStatic::MonsterIdAfterLoad, 2);
  EXPECT_EQ(SceneController::EnumTabMenuHome, TabMenuHome::Monsters);
  GameStatic::GameConfig = nlohmann::json();
}

TEST_F(PopUpEndGameTest, AdvertisingCountsByNode) {
  struct Case {
    int32_t node;
    int32_t after;
  };
  // The nodes 3 and 4, and 12 and 13, sit on either side of the points where the count rises.
  for (const Case c : {Case{3, 0}, Case{4, 1}, Case{12, 1}, Case{13, 2}}) {
    main->CountCheckNodeToShowAd = 0;
    PopUpEndGame::CheckShowAdvertising(c.node);
    EXPECT_EQ(main->CountCheckNodeToShowAd, c.after) << "node " << c.node;
  }
}

}  // namespace
}  // namespace battletest
