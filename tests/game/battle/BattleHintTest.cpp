// The hint after idle in a campaign battle on the virtual clock: when it comes, what it shows,
// that drawing its path with the pointer is a move the rules core takes, and when it must not
// come (the tutorial, a move resolving, the boss's turn, an open popup, the settings' switch, a
// paused game, a touch).
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/app/InputEvent.h"
#include "engine/input/EventSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/BattleHint.h"
#include "game/battle/GameManagerFixture.h"
#include "game/board/HexaController.h"
#include "game/rules/LinkFinder.h"
#include "game/services/GameSettings.h"

namespace battletest {
namespace {

namespace rules = qv::rules;

class BattleHintTest : public GameManagerFixture {
 protected:
  void SetUp() override {
    GameManagerFixture::SetUp();
    UserInfo::UserConfig = qv::proto::Object();
    events_.attach(engine);
  }
  void TearDown() override {
    events_.detach();
    UserInfo::UserConfig.reset();
    GameManagerFixture::TearDown();
  }
  BattleHint* hint() const {
    qv::GameObject* go = manager->gameObject()->findChild("BattleHint");
    return go ? go->getComponent<BattleHint>() : nullptr;
  }
  // Frames until the hint shows or `seconds` of game time have passed; the time it took.
  std::optional<double> secondsUntilHint(double seconds) {
    const double start = now();
    while (now() - start < seconds - 1e-9) {
      step(1);
      if (hint()->Showing()) return now() - start;
    }
    return std::nullopt;
  }
  // Pointer events through the real event system, at a cell's tile.
  void pointer(qv::InputEventType type, rules::Cell c) {
    HexaController* tile = manager->at(c.x, c.y);
    ASSERT_NE(tile, nullptr) << c.x << "," << c.y;
    const qv::Vec3 p = tile->transform().position();
    events_.process(qv::InputEvent::pointer(type, camera_.worldToScreen({p.x, p.y})));
  }
  // Presses the first cell, moves over the others and lets go on the last.
  void drawLink(const rules::Link& link) {
    pointer(qv::InputEventType::PointerDown, link.front());
    step(2);
    for (size_t i = 1; i < link.size(); ++i) {
      pointer(qv::InputEventType::PointerMove, link[i]);
      step(2);  // past the entry throttle
    }
    pointer(qv::InputEventType::PointerUp, link.back());
  }
  std::vector<size_t> lit() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < hint()->Path().size(); ++i)
      if (hint()->GlowOf(i) > 0) out.push_back(i);
    return out;
  }

  qv::EventSystem events_;
};

TEST_F(BattleHintTest, AfterFiveIdleSecondsTheLongestLinkPulsesAndDrawingItIsTheMoveItShowed) {
  startNode(3);
  ASSERT_NE(hint(), nullptr);
  // The board has stood quiet for a while: a tap on a tile (no move) starts the idle time.
  pointer(qv::InputEventType::PointerDown, {0, 0});
  step(1);
  pointer(qv::InputEventType::PointerUp, {0, 0});
  step(1);
  ASSERT_FALSE(hint()->Showing());
  const double idleFrom = now() - hint()->IdleTime();
  ASSERT_LT(hint()->IdleTime(), 0.1);
  std::optional<double> after = secondsUntilHint(10);
  ASSERT_TRUE(after);
  EXPECT_NEAR(now() - idleFrom, BattleHint::kIdleSeconds, 1.5 / 60) << "five idle seconds";

  // The link is the rules core's longest, in its own colour.
  const rules::Battle& core = *manager->RulesBattle();
  const rules::Link path = hint()->Path();
  EXPECT_EQ(path, rules::LinkFinder::longest(core.board()));
  ASSERT_GE(path.size(), 3u);
  for (const rules::Cell& c : path)
    EXPECT_EQ(core.board().tile(c).colour, hint()->Colour());

  // A pulse travelling tile by tile: first the first tile alone, later the further ones, the
  // first gone dark, and every glow in the colour's own picture over its tile.
  step(1);
  EXPECT_EQ(lit(), (std::vector<size_t>{0}));
  stepSeconds(BattleHint::kStepSeconds * 2 + 0.05);
  std::vector<size_t> mid = lit();
  ASSERT_FALSE(mid.empty());
  EXPECT_TRUE(std::find(mid.begin(), mid.end(), 2) != mid.end());
  stepSeconds(BattleHint::kGlowSeconds);
  mid = lit();
  EXPECT_TRUE(std::find(mid.begin(), mid.end(), 0) == mid.end()) << "the pulse moved on";
  EXPECT_EQ(BattleHint::GlowSprite(hint()->Colour()), "hint_" + std::to_string(hint()->Colour()));
  // Dark after its pass, then again from the first tile 3 s after the pulse set off.
  stepSeconds(BattleHint::kRepeatSeconds - hint()->CycleTime() - 0.1);
  EXPECT_TRUE(lit().empty());
  stepSeconds(0.1 + 1.0 / 60);
  EXPECT_TRUE(hint()->Showing());
  EXPECT_EQ(lit(), (std::vector<size_t>{0})) << "repeating every 3 s";

  // Following the hint exactly: the rules core takes the move and eats the tiles shown.
  rules::Battle expected = core;
  rules::Result<rules::MoveOutcome> wanted = expected.apply(path);
  ASSERT_TRUE(wanted) << wanted.refusal().message;
  std::vector<rules::Cell> eaten;
  for (const rules::Event& e : wanted->events)
    if (e.type == rules::EventType::LinkEaten) eaten.push_back(e.cell);
  EXPECT_EQ(eaten, std::vector<rules::Cell>(path.begin(), path.end()));
  pointer(qv::InputEventType::PointerDown, path.front());
  step(1);
  EXPECT_FALSE(hint()->Showing()) << "the touch ends the hint at once";
  for (size_t i = 1; i < path.size(); ++i) {
    pointer(qv::InputEventType::PointerMove, path[i]);
    step(2);
  }
  pointer(qv::InputEventType::PointerUp, path.back());
  ASSERT_EQ(core.journal().size(), 1u) << "the rules core took the move";
  EXPECT_EQ(core.journal()[0], path);
  EXPECT_EQ(core.moveHashes().back(), wanted->stateHash);
  ASSERT_TRUE(waitReady(20));
  EXPECT_EQ(manager->snapshot(), expected.board()) << "the board shows what the core decided";
  EXPECT_EQ(manager->BoardMismatches(), 0);
}

TEST_F(BattleHintTest, NeverWhileAMoveResolvesOrTheBossTakesItsTurnAndIdleCountsFromTheNextMove) {
  startNode(3);
  ASSERT_TRUE(waitReady(10));
  drawLink(rules::LinkFinder::longest(manager->RulesBattle()->board()));
  // From the release to the next move (GameManager's CallNextTurn, a second after the boss's
  // blow) no idle time counts: the tiles are eaten and fall, the heroes attack, the boss waits
  // and strikes, and the board waits for the next turn.
  const int32_t hp = manager->PlayerController->Hp;
  std::optional<double> hitAt;
  std::set<std::string> reasons;
  bool pending = false;  // the move's attack has begun the turn
  for (int frame = 0; frame < 60 * 20 && !(pending && !manager->TurnPending()); ++frame) {
    pending = pending || manager->TurnPending();
    EXPECT_EQ(hint()->IdleTime(), 0.f) << "at " << now();
    EXPECT_FALSE(hint()->Showing());
    std::string why;
    hint()->MayHint(&why);
    reasons.insert(why);
    step(1);
    if (!hitAt && manager->PlayerController->Hp != hp) hitAt = now();
  }
  ASSERT_TRUE(pending && hitAt) << "the boss never struck before the next move";
  EXPECT_TRUE(reasons.count("a move resolves or the boss takes its turn"));
  EXPECT_TRUE(reasons.count("tiles fall") || reasons.count("no move can start now"));
  const double nextMove = now();
  ASSERT_TRUE(secondsUntilHint(10));
  EXPECT_NEAR(now() - nextMove, BattleHint::kIdleSeconds, 2.5 / 60);
}

// States that hold the hint back as long as they last, and the hint 5 s after they end.
struct HeldCase {
  const char* name;
  int32_t node;
  std::function<void(BattleHintTest&)> hold;
  std::function<void(BattleHintTest&)> release;  // empty: the state lasts
  const char* why;
};

class BattleHintHeld : public BattleHintTest, public ::testing::WithParamInterface<HeldCase> {
 public:
  GameManager* battle() { return manager; }
  BattleHint* theHint() { return hint(); }
};

TEST_P(BattleHintHeld, NoHintWhileTheStateLasts) {
  const HeldCase& c = GetParam();
  startNode(c.node);
  ASSERT_TRUE(waitReady(10));
  c.hold(*this);
  EXPECT_FALSE(secondsUntilHint(10)) << "a hint came anyway";
  std::string why;
  EXPECT_FALSE(hint()->MayHint(&why));
  EXPECT_EQ(why, c.why);
  if (!c.release) return;
  c.release(*this);
  const double from = now();
  ASSERT_TRUE(secondsUntilHint(10));
  EXPECT_NEAR(now() - from, BattleHint::kIdleSeconds, 2.5 / 60) << "idle counts from the end";
}

const HeldCase kHeld[] = {
    {"Tutorial", 1, [](BattleHintTest&) {}, {}, "the tutorial runs"},
    {"AlertOpen", 3,
     [](BattleHintTest&) {
       PopUpController::Create()->ShowAlert(DataPopUp{"Connection", "Lost", {}, "OK", {}, true});
     },
     [](BattleHintTest&) { PopUpController::Instance()->HidePopUp(); }, "a popup is open"},
    {"SwitchedOff", 3, [](BattleHintTest&) { GameSettings::SetHint(false, false); },
     [](BattleHintTest&) { GameSettings::SetHint(true, false); }, "switched off in the settings"},
};

INSTANTIATE_TEST_SUITE_P(States, BattleHintHeld, ::testing::ValuesIn(kHeld),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleHintTest, ATouchStartsTheIdleTimeAgainAndAPausedGameDoesNotCount) {
  startNode(3);
  ASSERT_TRUE(waitReady(10));
  const double from = now() - hint()->IdleTime();
  stepSeconds(4.0 - (now() - from));
  // A press on a tile and a release on it: no move, but the player touched the board.
  pointer(qv::InputEventType::PointerDown, {0, 0});
  step(1);
  pointer(qv::InputEventType::PointerUp, {0, 0});
  const double touched = now();
  // Four seconds, then the game is paused for ten (the app in the background).
  stepSeconds(4.0);
  engine.setPaused(true);
  for (int i = 0; i < 600; ++i)  // game time stands: frames, not seconds
    step(1);
  EXPECT_FALSE(hint()->Showing());
  engine.setPaused(false);
  ASSERT_TRUE(secondsUntilHint(3));
  EXPECT_NEAR(now() - touched, BattleHint::kIdleSeconds, 2.5 / 60);
}

}  // namespace
}  // namespace battletest
