// The arena manager in a headless engine on the virtual clock: the code-built arena scene,
// figures from a small skeleton, the match as "MatchArena" would store it, the opponent's steps
// handed to its receive hooks as the game-server client does, and everything it sends noted.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingGroup.h"
#include "engine/tween/TweenManager.h"
#include "game/arena/ArenaGameManager.h"
#include "game/arena/ArenaScene.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/HeroController.h"
#include "game/battle/PetController.h"
#include "game/battle/PlayerController.h"
#include "game/board/HexaController.h"
#include "game/rules/LinkFinder.h"
#include "game/services/MainGameController.h"
#include "game/services/ServerCommand.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "protocol/Commands.h"

namespace arenatest {
namespace {

namespace rules = qv::rules;
namespace key = qv::proto::key;

constexpr int32_t kMe = 11;
constexpr int32_t kThem = 22;

// Match data lives in static fields, so the order of calls matters: SetUp fills the common ones,
// the test sets BoardGameArena and whatever it varies, and open builds the arena from them. Links
// are then played through opponentDraws or playerDraws, waitSettled lets them finish, and the
// manager's state is compared with the rules core it holds.
class ArenaGameManagerTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  ArenaGameManagerTest() : camera_(540, 960) {}

  void SetUp() override {
    qv::Camera::setMain(&camera_);
    qv::Random::seedAll(99);
    main = qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
    std::string error;
    skeleton = qv::SkeletonData::loadFromJson(figuretest::skeletonJson(), &error);
    ASSERT_TRUE(skeleton) << error;
    nlohmann::json monsters = nlohmann::json::array();
    // Each monster's branch equals its id, and all share the same hp and damage, so in these tests
    // monsters differ in strength only by level.
    for (int id = 1; id <= 6; ++id)
      monsters.push_back({{"id", id},
                          {"name", "M" + std::to_string(id)},
                          {"hp", 100},
                          {"damage", 10},
                          {"branch", id}});
    GameUtilities::ParseToConfigMonster(monsters);
    UserInfo::MySfsId = kMe;
    UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{};
    for (int id = 1; id <= 4; ++id)  // monster 5 is not the player's
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 100, 3);
    // The match fields are filled after Reset, so a test starts from these values whatever the one
    // before it left there.
    ArenaGameStatic::Reset();
    ArenaGameStatic::OpponentSFSId = kThem;
    ArenaGameStatic::ArenaListMonster = {1, 2, 3, 4, 5};
    ArenaGameStatic::MatchSeed = 7;
  }
  void TearDown() override {
    // Tweens and the main camera are global and outlive the fixture. They are cleared here, while
    // the engine and camera_ still exist.
    qv::TweenManager::global().clear();
    qv::Camera::setMain(nullptr);
    GameStatic::ConfigMonster.reset();
    UserInfo::ListMonster.reset();
    UserInfo::MySfsId = 0;
    ArenaGameStatic::Reset();
  }

  // Colours 1 to 5, seeded, joined by "_".
  static std::string colours(int count, uint64_t seed = 3) {
    // The same seed gives the same sequence, so a shorter text is the start of a longer one:
    // colours(152) and colours(200) deal the same first board of 50.
    rules::Rng rng(seed);
    std::string out;
    for (int i = 0; i < count; ++i)
      out += (i ? "_" : "") + std::to_string(rng.rangeInclusive(1, 5));
    return out;
  }

  // Stands in for the figure loading through figureMaker. It wires by hand the skeleton, sorting
  // group and two source points, and since the hook ignores the monster id, both teams get the
  // same kind of figure.
  HeroController* makeFigure(const std::string& name, qv::Transform* parent) {
    qv::GameObject* go = qv::GameObject::create(name, parent);
    go->addComponent<qv::SortingGroup>();
    qv::GameObject* spine = qv::GameObject::create("Spine", &go->transform());
    auto* anim = spine->addComponent<qv::SkeletonAnimation>();
    anim->setSkeletonData(skeleton);
    HeroController* figure = go->addComponent<PetController>();
    figure->skeletonAnimation = anim;
    figure->heroSortingGroup = go->getComponent<qv::SortingGroup>();
    figure->sourceProject = &qv::GameObject::create("SourceProject", &go->transform())->transform();
    figure->sourceProjectSkill =
        &qv::GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return figure;
  }

  // The match stored, the scene built, the first board settled.
  void open(bool meFirst) {
    ArenaGameStatic::SfsIdTurn = meFirst ? kMe : kThem;
    manager = ArenaScene::Build(engine.scenes().activeScene());
    // Both hooks are set before the first frame is run, so the figures made and the messages sent
    // during the opening frames already pass through them.
    manager->figureMaker = [this](const std::string& n, int32_t, qv::Transform* parent) {
      return makeFigure(n, parent);
    };
    manager->onMessageSent = [this](const std::string& text, const qv::proto::Object& data) {
      sent.push_back({text, data});
    };
    step(2);
    ASSERT_NE(manager->Rules(), nullptr);
    ASSERT_TRUE(waitSettled());
  }

  void step(int frames = 1) { engine.runFrames(frames, kFrame); }
  double now() const { return engine.clock().time(); }
  // The limit is in virtual seconds: 20 is about 1200 frames, however fast the machine is. Three
  // things must be at rest together: the board, the opponent's queued steps and the path tweens. A
  // false result means that time ran out.
  bool waitSettled(double maxSeconds = 20) {
    const double end = now() + maxSeconds;
    while (now() < end) {
      step(1);
      if (manager->Settled() && manager->PendingSteps() == 0 && manager->dicPathTween.empty())
        return true;
    }
    return false;
  }
  // Counts since sent was last cleared, so a test that opens more than one arena must clear it to
  // get exact numbers.
  int countSent(const std::string& text) const {
    return int(
        std::count_if(sent.begin(), sent.end(), [&](const auto& s) { return s.first == text; }));
  }

  // The opponent draws `link` (its steps handed over as the game-server client hands them).
  void opponentDraws(const rules::Link& link, bool eaten = true) {
    // The first cell goes to the start hook, the others to the drag hook in link order, and the
    // release follows. No frame is run here, so callers need waitSettled before they look at the
    // result.
    for (size_t i = 0; i < link.size(); ++i) {
      qv::proto::Object c;
      c.putInt(key::kHexGridX, link[i].x).putInt(key::kHexGridY, link[i].y);
      if (i == 0)
        manager->OnReceiveDataStart(c);
      else
        manager->OnReceiveDataDrag(c);
    }
    qv::proto::Object up;
    up.putBool(key::kBoolActionHex, eaten);
    manager->OnReceiveDataUp(up);
  }
  // A link of exactly three tiles (no shape cells: the refill takes three colours).
  rules::Link threeTiles() const {
    // Any leading part of a link is itself a link, so the longest one can be cut short. The board
    // must offer at least three linked tiles, as resize would pad a shorter link with default
    // cells.
    rules::Link link = rules::LinkFinder::longest(manager->Rules()->board());
    link.resize(3);
    return link;
  }
  bool playerDraws(const rules::Link& link) {
    GameManagerBot::Link cells;
    for (const rules::Cell c : link)
      cells.emplace_back(c.x, c.y);
    // The pointer is put over the first tile before the link is played. Unlike opponentDraws, this
    // call advances the engine, two frames each time PlayLink calls back, and it returns false
    // when the press is refused.
    manager->SetPointerWorld(manager->gridHexaPosition[size_t(link[0].x)][size_t(link[0].y)]);
    return GameManagerBot::PlayLink(*manager, cells, [this] { step(2); });
  }

  qv::Engine engine;
  qv::Camera camera_;
  MainGameController* main = nullptr;
  // Owned by its game object. Once a test has destroyed the arena, this must not be used until
  // open has set it again.
  ArenaGameManager* manager = nullptr;
  std::shared_ptr<const qv::SkeletonData> skeleton;
  std::vector<std::pair<std::string, qv::proto::Object>> sent;
};

TEST_F(ArenaGameManagerTest, TheSecondMoverCannotDragBeforeTheFirstTurnChange) {
  ArenaGameStatic::BoardGameArena = colours(200);
  open(false);
  EXPECT_FALSE(ArenaGameStatic::AllowTurn);
  EXPECT_FALSE(manager->acceptsLocalPress());
  // The same link is tried by the player and then handed to the opponent, which works only because
  // a refused press leaves the board as it was.
  const rules::Link link = threeTiles();
  EXPECT_FALSE(playerDraws(link)) << "the press is refused";
  EXPECT_EQ(countSent(ServerCommand::SEND_ARENA_DATA_START), 0);

  // The opponent's link, drawn here as a local drag: the core applies it, the turn passes.
  opponentDraws(link);
  ASSERT_TRUE(waitSettled());
  EXPECT_EQ(manager->Rules()->moveCount(), 1);
  EXPECT_EQ(manager->Rules()->turn(), manager->MySide());
  EXPECT_TRUE(ArenaGameStatic::AllowTurn);
  EXPECT_EQ(ArenaGameStatic::SfsIdTurn, kMe);
  EXPECT_EQ(manager->BoardMismatches(), 0);
  EXPECT_EQ(manager->snapshot(), manager->Rules()->board());
  // This device told the server its hash after replaying the opponent's move.
  ASSERT_EQ(countSent(ServerCommand::SEND_ARENA_DATA_HASH), 1);
  // The hash must be the latest message, since back() is taken to be it.
  EXPECT_EQ(sent.back().second.getString(key::kStateHash), manager->StateHashText());
  // The opponent's strike landed on the player's side.
  EXPECT_LT(manager->PlayerController->Hp, manager->PlayerController->MaxHp);
  // The figure's hp and the core's are separate values; equality shows that the strike on screen
  // took off exactly what the rules did.
  EXPECT_EQ(manager->PlayerController->Hp, manager->Rules()->hp(manager->MySide()));

  EXPECT_TRUE(playerDraws(threeTiles()));
  EXPECT_EQ(countSent(ServerCommand::SEND_ARENA_DATA_START), 1);
  EXPECT_EQ(manager->Rules()->moveCount(), 2);
}

// Both cases stand at 99 colours after one move, and only the side to move differs. The case where
// the player opens also shows that 102 left on the player's own turn asks for nothing.
TEST_F(ArenaGameManagerTest, FewColoursAtThePlayersTurnAskForMoreAndAtTheOpponentsDoNot) {
  // 50 colours for the first board and 102 more: a three-tile link leaves 99.
  struct Case {
    bool meFirst;
    int askedAfterFirstMove;  // the turn after it is the opponent's, or the player's
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meFirst ? "the player moves first" : "the opponent moves first");
    sent.clear();
    ArenaGameStatic::BoardGameArena = colours(152);
    open(c.meFirst);
    if (c.meFirst)
      ASSERT_TRUE(playerDraws(threeTiles()));
    else
      opponentDraws(threeTiles());
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(manager->listTypeServer.size(), 99u);
    EXPECT_EQ(manager->Rules()->coloursLeft(), 99);
    EXPECT_EQ(countSent(ServerCommand::GET_MORE_TYPE_BOARD), c.askedAfterFirstMove);
    if (c.meFirst) {
      // The link is looked up afresh because the first move changed the board. It takes three more
      // colours, 99 - 3 = 96.
      opponentDraws(threeTiles());
      ASSERT_TRUE(waitSettled());
      EXPECT_EQ(countSent(ServerCommand::GET_MORE_TYPE_BOARD), 1) << "96 left on the player's turn";
    }
    // The arena hangs under the manager's parent, so destroying that takes the manager with it.
    // Frames are run before the next case builds another arena in the same scene.
    qv::destroy(manager->transform().parent()->gameObject());
    step(2);
  }
}

TEST_F(ArenaGameManagerTest, LevelsAreEachSidesOwnAndAnUnownedMonsterFightsAtZero) {
  ArenaGameStatic::BoardGameArena = colours(200);
  struct Case {
    std::vector<int32_t> opponentLevels;  // from "MatchArena"; empty: an older server
  } cases[] = {{{}}, {{6, 6, 6, 6, 0}}};
  for (const Case& c : cases) {
    ArenaGameStatic::OpponentLevels = c.opponentLevels;
    open(true);
    const rules::ArenaBattle& core = *manager->Rules();
    for (int i = 0; i < 5; ++i) {
      const int32_t mine = core.team(manager->MySide())[size_t(i)].level;
      // The team is monsters 1 to 5 in order, so places 0 to 3 are owned at level 3 and place 4 is
      // monster 5, which has no entry in ListMonster.
      EXPECT_EQ(mine, i < 4 ? 3 : 0) << "team monster " << i;
      auto* figure = static_cast<HeroController*>(manager->ListMyHero[size_t(i)].get());
      EXPECT_EQ(figure->GetLevel(), mine);
      const int32_t theirs = core.team(manager->OpponentSide())[size_t(i)].level;
      // An empty list means level 1 for the whole team, but a 0 that was sent is kept: place 4 is
      // 1 in the first case and 0 in the second.
      EXPECT_EQ(theirs, c.opponentLevels.empty() ? 1 : c.opponentLevels[size_t(i)]);
      EXPECT_EQ(static_cast<HeroController*>(manager->ListEnemyHero[size_t(i)].get())->GetLevel(),
                theirs);
    }
    qv::destroy(manager->transform().parent()->gameObject());
    step(2);
  }
}

TEST_F(ArenaGameManagerTest, PiecesThatAreNotWholeNumbersAreColourZero) {
  // The third tile in board order (column 0, row 2) takes the piece "x".
  ArenaGameStatic::BoardGameArena = "1_2_x_" + colours(197);
  open(true);
  EXPECT_EQ(manager->Rules()->board().tile(0, 2).colour, 0);
  ASSERT_NE(manager->at(0, 2), nullptr);
  EXPECT_EQ(manager->at(0, 2)->Branch, 0);
  EXPECT_EQ(manager->at(0, 0)->Branch, 1);
  // The text holds 3 + 197 = 200 pieces and the board takes 50. The 150 left show that "x" used up
  // a place instead of being skipped, which would have shifted the colours after it.
  EXPECT_EQ(manager->listTypeServer.size(), 150u);
}

TEST_F(ArenaGameManagerTest, AFirstBoardWithoutALinkIsReshuffledAsTheRulesCoreDealtIt) {
  // Colours 6 to 8 laid so that no two neighbours share one.
  std::string text;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < rules::HexGrid::height(x); ++y) {
      // Turns the column and row into a slanted row r, in which a step to any neighbour changes x
      // - r by 1 or 2, never by a multiple of 3. Colours that follow x - r modulo 3 therefore
      // differ between neighbours.
      const int r = y - (x - (x & 1)) / 2;
      // Adding 3 before the second modulo keeps the result from 0 to 2 when x - r is negative.
      // Cell (0, 1) has x - r = -1, which becomes 2 and so colour 8.
      text += std::to_string(6 + (((x - r) % 3) + 3) % 3) + "_";
    }
  ArenaGameStatic::BoardGameArena = text + colours(150);
  open(true);
  const rules::MoveOutcome& start = manager->Rules()->startOutcome();
  // This also proves the layout above: had the dealt board held a link, there would be no
  // reshuffle to test.
  ASSERT_TRUE(std::any_of(start.events.begin(), start.events.end(), [](const rules::Event& e) {
    return e.type == rules::EventType::Reshuffled;
  }));
  EXPECT_EQ(manager->snapshot(), manager->Rules()->board());
  EXPECT_EQ(manager->BoardMismatches(), 0);
  EXPECT_TRUE(manager->snapshot().hasMove());
  EXPECT_TRUE(manager->acceptsLocalPress());
}

// The match is played live once to learn the right result, then the arena is destroyed and rebuilt
// from the recorded steps, which must lead to the same hash and board.
TEST_F(ArenaGameManagerTest, AMatchTakenUpAgainShowsTheBoardItsStepsLeadTo) {
  ArenaGameStatic::BoardGameArena = colours(200);
  open(false);
  const rules::Link theirs = rules::LinkFinder::longest(manager->Rules()->board());
  opponentDraws(theirs);
  ASSERT_TRUE(waitSettled());
  // Hash and board are copied out now, because the rules core goes away with the manager.
  const uint64_t played = manager->Rules()->stateHash();
  const rules::Board board = manager->Rules()->board();
  qv::destroy(manager->transform().parent()->gameObject());
  step(2);

  // The re-login's push: every step so far, and this device's own drag cut off by the crash.
  auto stepOf = [](const std::string& type, bool mine, std::optional<rules::Cell> c,
                   std::optional<bool> eaten) {
    // Optional fields are left out when not given: a release carries no cell, and a start or drag
    // carries no flag.
    qv::proto::Object o;
    o.putString(key::kType, type).putBool(key::kMine, mine);
    if (c) o.putInt(key::kHexGridX, c->x).putInt(key::kHexGridY, c->y);
    if (eaten) o.putBool(key::kBoolActionHex, *eaten);
    return o;
  };
  std::vector<qv::proto::Object> steps;
  for (size_t i = 0; i < theirs.size(); ++i)
    steps.push_back(
        stepOf(i ? ServerCommand::SEND_ARENA_DATA_DRAG : ServerCommand::SEND_ARENA_DATA_START,
               false, theirs[i], std::nullopt));
  steps.push_back(stepOf(ServerCommand::SEND_ARENA_DATA_UP, false, std::nullopt, true));
  steps.push_back(
      stepOf(ServerCommand::SEND_ARENA_DATA_START, true, rules::Cell{0, 0}, std::nullopt));
  ArenaGameStatic::IsResume = true;
  ArenaGameStatic::ResumeSteps = steps;
  // The live part has already sent messages. Clearing them makes front() below the first message
  // of the resumed match.
  sent.clear();
  open(false);  // the push names the first mover: still the opponent
  // Only the opponent's finished link counts as a move; the player's lone start step adds none.
  EXPECT_EQ(manager->Rules()->moveCount(), 1);
  EXPECT_EQ(manager->Rules()->stateHash(), played);
  EXPECT_EQ(manager->snapshot(), board) << "the board the steps lead to, shown at once";
  EXPECT_EQ(manager->listTypeServer.size(), size_t(manager->Rules()->coloursLeft()));
  EXPECT_TRUE(ArenaGameStatic::AllowTurn) << "the opponent has moved: the player's turn";
  EXPECT_EQ(manager->PlayerController->Hp, manager->Rules()->hp(manager->MySide()));
  ASSERT_EQ(countSent(ServerCommand::SEND_ARENA_DATA_UP), 1) << "the cut-off drag is closed";
  // False drops the unfinished link instead of playing it, so the player still has the turn and
  // can draw again below.
  EXPECT_FALSE(sent.front().second.getBool(key::kBoolActionHex));
  EXPECT_TRUE(playerDraws(threeTiles()));
  EXPECT_EQ(manager->Rules()->moveCount(), 2);
}

}  // namespace
}  // namespace arenatest
