/*
 * Battles are played one move at a time and judged by what they leave behind: the commands sent,
 * the player's totals, the figures and the manager's own state. startNode opens a battle,
 * playLongest makes a move and waits until the next one is possible or the battle has ended, and
 * waitEnd runs on until the report is sent. The ways a battle can end are a table of cases for one
 * parameterised test. The tests of scene completion and of template figures set the manager up
 * themselves, because startNode would build the whole scene and supply its own figures.
 */
#include "game/battle/GameManagerFixture.h"

namespace battletest {
namespace {

using GameManagerTest = GameManagerFixture;

// Text that is not valid JSON makes parse throw, which fails the test that asked for it.
nlohmann::json params(const Sent& s) {
  return nlohmann::json::parse(s.params);
}

// The index counts from zero, while GetIndexBoss counts from one: boss(m, 0) is the fighter when
// GetIndexBoss returns 1. Dead bosses keep their place in the list, so an index means the same
// boss all through the battle.
HeroController* boss(GameManager* m, size_t i) {
  return static_cast<HeroController*>(m->ListEnemyHero[i].get());
}

// Boss 21 has 1 hp, so each link kills one boss and three moves win the node.
TEST_F(GameManagerTest, ThreeBossNodeIsWonBossByBoss) {
  startNode(2);
  // The line: three bosses, the first walked in to x 0, the others off screen and inactive.
  ASSERT_EQ(manager->ListEnemyHero.size(), 3u);
  EXPECT_NEAR(boss(manager, 0)->transform().position().x, 0.0f, 1e-4f);
  EXPECT_FALSE(boss(manager, 1)->gameObject()->activeSelf());
  // The counter of bosses left is shown or hidden through its parent object, so that is the object
  // to check.
  EXPECT_TRUE(manager->imageBossRemain->transform().parent()->gameObject()->activeSelf());
  EXPECT_EQ(manager->GetIndexBoss(), 1);
  ASSERT_EQ(manager->ListMyHero.size(), 5u);
  // Five monsters of 100 hp share one health pool.
  EXPECT_EQ(manager->PlayerController->MaxHp, 500);
  // Power: "CallUpdatePower" with the node, and the node's cost taken.
  ASSERT_EQ(sentNamed("CallUpdatePower").size(), 1u);
  EXPECT_EQ(params(sentNamed("CallUpdatePower")[0])["node"], 2);
  EXPECT_EQ(UserInfo::Power, 94);

  // Experience is compared with its value before the move, and gold with exact totals, because
  // gold is paid once for the whole node.
  const int64_t expBefore = UserInfo::ExpStorage;
  playLongest();
  EXPECT_EQ(manager->GetIndexBoss(), 2);
  EXPECT_EQ(sentNamed("UpdateAfterBossDie").size(), 1u);
  EXPECT_TRUE(boss(manager, 1)->gameObject()->activeSelf());
  EXPECT_FALSE(boss(manager, 0)->gameObject()->activeSelf());
  EXPECT_NEAR(boss(manager, 1)->transform().position().x, 0.0f, 1e-4f);
  EXPECT_GT(UserInfo::ExpStorage, expBefore) << "experience at every death";
  EXPECT_EQ(UserInfo::Gold, 0) << "gold only at the last death";
  EXPECT_FALSE(manager->isEndGame);

  playLongest();
  EXPECT_EQ(manager->GetIndexBoss(), 3);
  EXPECT_EQ(sentNamed("UpdateAfterBossDie").size(), 2u);
  EXPECT_EQ(UserInfo::Gold, 0);

  playLongest();
  ASSERT_TRUE(waitEnd());
  EXPECT_EQ(sentNamed("UpdateAfterBossDie").size(), 3u);
  // The node's gift of 50 is paid once, not once for each of the three bosses.
  EXPECT_EQ(UserInfo::Gold, 50);
  EXPECT_TRUE(manager->isEndGame);
  EXPECT_FALSE(manager->AllowAction);
  auto reports = sentNamed("UpdateAfterWinBoss");
  ASSERT_EQ(reports.size(), 1u);
  const nlohmann::json r = params(reports[0]);
  EXPECT_EQ(r["node"], 2);
  // The report gives the moves used, not the moves left: 3 of the node's 20.
  EXPECT_EQ(r["turn"], 3);
  EXPECT_EQ(r["is_win"], true);
  EXPECT_EQ(r["listMonsters"], nlohmann::json::array({1, 2, 3, 4, 5}));
  EXPECT_EQ(r["total_remove"], manager->countHextRemove);
  // Three links of at least three tiles each remove nine or more.
  EXPECT_GE(manager->countHextRemove, 9);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

// How a battle ends: the node, the moves the bot plays, and the report it must send.
struct EndCase {
  const char* name;
  int32_t node;
  // The bot has to be able to play this many moves before the battle ends, and the last of them
  // has to bring the end about.
  int movesPlayed;
  bool win;
  int turnReported;
};

class GameManagerEndTest : public GameManagerFixture,
                           public ::testing::WithParamInterface<EndCase> {};

TEST_P(GameManagerEndTest, OneReportWithTheMovesUsed) {
  const EndCase c = GetParam();
  startNode(c.node);
  for (int i = 0; i < c.movesPlayed; ++i) {
    // playLongest also returns when the battle has ended, so an early end has to be caught here
    // before the next link is looked for.
    ASSERT_FALSE(manager->isEndGame) << "ended before move " << i + 1;
    playLongest();
  }
  ASSERT_TRUE(waitEnd());
  stepSeconds(5);  // a late next turn or health callback must not end it again
  auto reports = sentNamed("UpdateAfterWinBoss");
  // Checked after the extra five seconds, so a second report sent late would be counted too.
  ASSERT_EQ(reports.size(), 1u);
  const nlohmann::json r = nlohmann::json::parse(reports[0].params);
  EXPECT_EQ(r["is_win"], c.win);
  EXPECT_EQ(r["turn"], c.turnReported);
  EXPECT_EQ(r["node"], c.node);
  EXPECT_TRUE(manager->isEndGame);
  EXPECT_FALSE(manager->AllowAction);
}

// Node 6 gives one move but two are played: the first kills boss 21, the second is allowed against
// boss 22, which survives it, and the report says 2. On node 8 the moves are no limit, since one
// blow of 1000000 empties a health of 500 with 19 of 20 moves left.
INSTANTIATE_TEST_SUITE_P(
    Endings, GameManagerEndTest,
    ::testing::Values(
        // Out of moves: the check comes at the end of the second boss turn.
        EndCase{"DefeatByMoves", 3, 2, false, 2},
        // The last move kills the last boss: a victory, no boss turn follows.
        EndCase{"LastMoveKillsLastBoss", 5, 1, true, 1},
        // The last move kills a boss that is not the last: the player moves on.
        EndCase{"LastMoveKillsFirstOfTwo", 6, 2, false, 2},
        // The boss's blow empties the health on the last move: one defeat, not two.
        EndCase{"HealthAndMovesTogether", 7, 1, false, 1},
        EndCase{"DefeatByHealth", 8, 1, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, MovesAreCheckedOnlyAtTheEndOfABossTurn) {
  startNode(3);
  playLongest();
  // Node 3 starts with two moves, so the next link is the last one.
  EXPECT_EQ(manager->turnOfGame, 1);
  auto link = GameManagerBot::LongestLink(*manager);
  // The link is played directly because playLongest would wait until the battle is over and miss
  // the state in between.
  ASSERT_TRUE(GameManagerBot::PlayLink(*manager, link, [this] { step(2); }));
  // The move is spent at once, but the battle goes on until the boss has had its turn.
  const double released = now();
  // The limit of five seconds only keeps the loop from running forever; if the move was not spent
  // by then, the next check fails.
  while (manager->turnOfGame != 0 && now() < released + 5)
    step(1);
  EXPECT_EQ(manager->turnOfGame, 0);
  EXPECT_FALSE(manager->isEndGame);
  ASSERT_TRUE(waitEnd());
  EXPECT_GT(sentNamed("UpdateAfterWinBoss")[0].time, released + 2.0)
      << "the boss's turn takes 1 s before its blow and 1 s after it";
  EXPECT_FALSE(nlohmann::json::parse(sentNamed("UpdateAfterWinBoss")[0].params)["is_win"]);
}

TEST_F(GameManagerTest, WarningAtFiveMovesOrLowHealth) {
  startNode(2);
  EXPECT_FALSE(manager->WarningShown());
  // The count is written directly to avoid playing fifteen moves, and showTurnRemain then has to
  // be called for the warning to follow it. Five moves already warn, six do not.
  manager->turnOfGame = 5;
  manager->showTurnRemain();
  EXPECT_TRUE(manager->WarningShown());
  manager->turnOfGame = 6;
  manager->showTurnRemain();
  EXPECT_FALSE(manager->WarningShown());
  // 12 percent of 500 is 60: a warning with any number of moves.
  manager->turnOfGame = 20;
  // 500 less 440 leaves exactly 60, so this also shows that the threshold itself counts as low
  // health.
  manager->PlayerController->UpdateHitPoint(-440);
  manager->CheckShowEffectWarning();
  EXPECT_TRUE(manager->WarningShown());
}

TEST_F(GameManagerTest, SingleBossNodeHidesTheBossesLeft) {
  startNode(3);
  // The parent object is hidden, the same one that is active on node 2 with its three bosses.
  EXPECT_FALSE(manager->imageBossRemain->transform().parent()->gameObject()->activeSelf());
}

TEST_F(GameManagerTest, TutorialOnNodeOneTakesTwoSteps) {
  // Set after SetUp, which clears it, and before startNode, where the battle begins.
  UserInfo::IsNewbie = true;
  startNode(1);
  EXPECT_EQ(manager->stepTutorial, 1);
  EXPECT_TRUE(manager->transformHandTutorial->activeSelf());
  const auto& step1 = GameManager::TutorialCells(1);
  GameManagerBot::Link link(step1.begin(), step1.end());
  ASSERT_TRUE(GameManagerBot::IsChain(*manager, link)) << "the tutorial board lays step 1 out";
  // A press anywhere else is refused while the step runs.
  manager->HandleMouseDown(manager->at(0, 0), false);
  EXPECT_FALSE(manager->isDragging);
  ASSERT_TRUE(GameManagerBot::PlayLink(*manager, link, [this] { step(2); }));
  // The step advances as soon as the link is taken, while the hand stays hidden until the board is
  // ready again. Boss 22 survives the link, so there is a next turn to show step 2 in.
  EXPECT_EQ(manager->stepTutorial, 2);
  EXPECT_FALSE(manager->transformHandTutorial->activeSelf());
  ASSERT_TRUE(waitReady());
  // Step 2 is shown at the next turn: the hand runs again.
  EXPECT_EQ(manager->stepTutorial, 2);
  EXPECT_TRUE(manager->transformHandTutorial->activeSelf());
}

TEST_F(GameManagerTest, MissingPartyFigureIsSkippedAndLogged) {
  qv::LogCapture log;
  // The log capture and the skip rule both have to be in place before startNode, since the figures
  // are made in there.
  skipFigure = [](const std::string& name) { return name == "Hero3"; };
  startNode(5);
  EXPECT_TRUE(log.contains("no figure Hero3"));
  // The list closes up with no empty place for the missing figure, so after Hero3 an index no
  // longer matches the monster's id. The health falls to 4 times 100.
  ASSERT_EQ(manager->ListMyHero.size(), 4u);
  EXPECT_EQ(manager->PlayerController->MaxHp, 400);
  playLongest();
  ASSERT_TRUE(waitEnd());
  // The report names only the monsters that fought, so 3 is left out.
  EXPECT_EQ(nlohmann::json::parse(sentNamed("UpdateAfterWinBoss")[0].params)["listMonsters"],
            nlohmann::json::array({1, 2, 4, 5}));
}

TEST_F(GameManagerTest, UnownedPartyMonsterFightsAtLevelOne) {
  qv::LogCapture log;
  (*UserInfo::ListMonster)[2] = std::make_shared<HeroData>(2, 0, 5);
  // Monster 4 has no record at all, while monster 2 keeps one with level 5. Both still fight, so
  // indices 1 and 3 below are monsters 2 and 4.
  UserInfo::ListMonster->erase(4);
  startNode(5);
  EXPECT_TRUE(log.contains("Party monster 4 is not owned"));
  auto* second = static_cast<HeroController*>(manager->ListMyHero[1].get());
  auto* fourth = static_cast<HeroController*>(manager->ListMyHero[3].get());
  EXPECT_EQ(second->GetLevel(), 5);
  EXPECT_EQ(fourth->GetLevel(), 1);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(GameManagerTest, UnansweredReportOffersRetryThatSendsItAgain) {
  PopUpController* popups = PopUpController::Create();
  startNode(5);
  playLongest();
  ASSERT_TRUE(waitEnd());
  const double sentAt = sentNamed("UpdateAfterWinBoss")[0].time;
  // No answer arrives in this test. The checks at 9.5 and 10.5 seconds after the report close in
  // on the limit of 10 from both sides.
  stepSeconds(9.5);
  EXPECT_TRUE(popups->CanAction()) << "no popup before 10 s";
  stepSeconds(1.0);
  ASSERT_FALSE(popups->CanAction()) << "the connection popup after 10 s without an answer";
  ASSERT_TRUE(popups->PopUpAlert->callBackClose);
  // The copy keeps the function alive while it runs, even if closing the popup resets the field it
  // came from.
  auto retry = popups->PopUpAlert->callBackClose;
  retry();
  auto reports = sentNamed("UpdateAfterWinBoss");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].params, reports[0].params) << "the same report again";
  EXPECT_GT(reports[1].time, sentAt + 10.0);
  // Retrying closes the popup as well as sending the report.
  EXPECT_TRUE(popups->CanAction());
  // Still unanswered: the popup comes back 10 s later.
  stepSeconds(10.5);
  EXPECT_FALSE(popups->CanAction());
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(GameManagerTest, SceneChildrenAreTakenAndTheRestIsMade) {
  qv::GameObject* go = qv::GameObject::create("GameManager");
  // The object is inactive before the manager is added, so the battle cannot start before Complete
  // has filled in its references.
  go->setActive(false);
  qv::GameObject* grid = qv::GameObject::create("Grid", &go->transform());
  qv::GameObject* pets = qv::GameObject::create("PetContainer", &go->transform());
  qv::GameObject* mask = qv::GameObject::create("FullMask", &go->transform());
  auto* maskSprite = mask->addComponent<qv::SpriteRenderer>();
  auto* m = go->addComponent<GameManager>();
  // Existing children are matched by name and kept; what the scene lacks is created.
  GameManagerScene::Complete(m);
  EXPECT_EQ(m->transformGrid, &grid->transform());
  EXPECT_EQ(m->petContainer, &pets->transform());
  EXPECT_EQ(m->spriteFullMask, maskSprite);
  // The mask was created active, so it is Complete that turns it off.
  EXPECT_FALSE(mask->activeSelf());
  ASSERT_TRUE(m->opponentContainer && m->LineCenter && m->opponentPosition && m->PlayerController &&
              m->numberImageTurn && m->imageBossRemain && m->popUp);
  // This child was not in the scene above, so it shows the name given to a container that had to
  // be made.
  EXPECT_EQ(m->opponentContainer->gameObject()->name(), "OpponentContainer");
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(GameManagerTest, FiguresFromTemplatesAndAMissingBossTemplateSkipped) {
  qv::LogCapture log;
  qv::ComponentRegistry registry;
  // The templates name their components by type, and the registry is what turns those names into
  // PetController and BossController.
  BattleFigures::RegisterComponents(registry);
  auto factory = std::make_shared<TemplatePoolFactory>(registry);
  // Builds the smallest template that gives a figure: a root object carrying one controller, with
  // the same name for template and root.
  auto figure = [](const std::string& name, const char* type) {
    return std::string(R"({"name": ")") + name + R"(", "root": {"name": ")" + name +
           R"(", "components": [{"type": ")" + type + R"("}]}})";
  };
  for (int id = 1; id <= 5; ++id) {
    const std::string name = "Hero" + std::to_string(id);
    ASSERT_TRUE(factory->Store().addJson(figure(name, "PetController"), name + ".json").ok());
  }
  // Boss 22 is on the node's list but gets no template, which is the case the last checks look at.
  ASSERT_TRUE(factory->Store().addJson(figure("Boss21", "BossController"), "Boss21.json").ok());
  // These are the values startNode would set. It is not used here because it would install a
  // figureMaker in place of the templates.
  main->CurrentNodeCampaign = 6;
  main->CurrentListBoss = std::vector<int32_t>{21, 22};
  main->TurnOfGame = 1;
  manager = GameManagerScene::Build();
  manager->SetTemplateFactory(factory);
  // The store keeps its templates; the maps only borrow them here.
  auto borrowed = [&factory](const std::string& name) {
    // A shared_ptr built on an empty owner points at the template without owning it and deletes
    // nothing. It is valid only as long as the factory's store keeps the template.
    return std::shared_ptr<const qv::ObjectTemplate>(std::shared_ptr<void>(),
                                                     factory->Store().find(name));
  };
  for (int id = 1; id <= 5; ++id)
    manager->prefabHero[id] = borrowed("Hero" + std::to_string(id));
  manager->prefabBoss[21] = borrowed("Boss21");
  manager->gameObject()->setActive(true);
  // A few frames are enough, since the checks look only at the figures made and do not need a
  // settled board.
  step(5);
  ASSERT_EQ(manager->ListMyHero.size(), 5u);
  EXPECT_EQ(static_cast<HeroController*>(manager->ListMyHero[4].get())->GetHeroId(), 5);
  // The missing boss is left out of the line and the battle still starts with the other one.
  ASSERT_EQ(manager->ListEnemyHero.size(), 1u) << "boss 22 has no template";
  EXPECT_TRUE(log.contains("no figure template Boss22"));
}

}  // namespace
}  // namespace battletest
