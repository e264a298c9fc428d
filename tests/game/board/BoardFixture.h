/*
 * Lets a test set up a board, play on it and read back the result as text. SetUp makes the pool,
 * the camera helper and the board; a test then adds figures, fills the grid with build, and plays
 * with link or with press, moveTo and release. Nothing advances by itself: step, stepSeconds and
 * settle run the engine's frames. TestBoard and TestFigure keep what the board asked of them, and
 * picture writes the grid in the form build reads. The GameStatic values, main camera and tween
 * manager outlive a test, so they are put back or cleared at its end.
 */
#pragma once

// A board in a headless scene: built from a text picture, driven by injected pointer events and
// the virtual clock, with a battle manager that records the hooks the board calls.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/InputEvent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardFigure.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/NamePrefabConfig.h"

namespace boardtest {

// One recorded hook call: its name, an argument and the game time it came at.
struct Call {
  std::string name;
  int value = 0;
  double time = 0;
};

// Puts back the run-wide board values a test changes (the screen shape picks them).
class GameStaticGuard {
 public:
  GameStaticGuard()
      : tile_(GameStatic::ScaleTile),
        hero_(GameStatic::ScaleHero),
        radius_(GameStatic::HeroRadius),
        offset_(GameStatic::OffsetYByRatio),
        ratio_(GameStatic::ScaleRatio),
        shake_(GameStatic::RatioShakeHexagon) {}
  ~GameStaticGuard() {
    GameStatic::ScaleTile = tile_;
    GameStatic::ScaleHero = hero_;
    GameStatic::HeroRadius = radius_;
    GameStatic::OffsetYByRatio = offset_;
    GameStatic::ScaleRatio = ratio_;
    GameStatic::RatioShakeHexagon = shake_;
  }

 private:
  float tile_, hero_, radius_, offset_, ratio_, shake_;
};

// A figure without animation or battle logic: the public values are what the board gets when it
// asks, and the counters hold what the board did to it.
class TestFigure : public BoardFigure {
 public:
  int branch = 1;
  float damage = 10;
  float bossDamage = 0;
  int channeling = 0;  // glows on minus glows removed
  // -1 means the board has not set a count yet, which differs from a count of 0.
  int countPiece = -1;
  int attacks = 0;
  bool showDamage = false;
  int shots = 0;
  int healShown = 0;
  std::vector<BoardFigure*> enemies;
  BoardFigure* target = nullptr;

  struct Gauge : IBoardTargetPoint {
    int buffed = 0;
    int showHealth = 0;
    void BuffHitPoint(int32_t bonus) override { buffed += bonus; }
    void ShowCurrentHealthBard() override { ++showHealth; }
  } gauge;

  int32_t GetBranch() const override { return branch; }
  float GetDamageByLevel() const override { return damage; }
  float GetDamage() const override { return bossDamage; }
  // The value is set, not added to, so two calls in a row still leave 1.
  void ShowEffectChanneling() override { channeling = 1; }
  void DestroyEffectChanneling() override { channeling = 0; }
  void SetCountPiece(int32_t c) override { countPiece = c; }
  void HeroAttack() override { ++attacks; }
  void SetAttackShowDamage(bool v) override { showDamage = v; }
  BoardFigure* GetHeroTarget() const override { return target; }
  // The getter is const but must hand out a gauge that can be changed, hence the cast. The gauge
  // is part of the figure and lives as long as it does.
  IBoardTargetPoint* GetTargetPoint() const override { return const_cast<Gauge*>(&gauge); }
  void ShootSkill() override { ++shots; }
  void ShowEffectHitPoint(int32_t amount, qv::Vec3) override { healShown += amount; }
  void SetHeroEnemy(const std::vector<BoardFigure*>& e) override { enemies = e; }
};

// The real board logic with its outward hooks replaced. Most overrides only record the call;
// checkHeroAttack records and then runs the real method, and the two function members let a test
// replace a choice while falling back to the real one when unset.
class TestBoard : public GameLogicBasic {
 public:
  std::vector<Call> calls;
  int node = 0;
  std::function<DataSkill(int32_t)> skillData;

  void record(const std::string& name, int value = 0) {
    calls.push_back({name, value, qv::Time::time()});
  }
  // Returns copies in the order the calls came, so the result stays valid while more are recorded.
  std::vector<Call> callsNamed(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }

  void showOpponentEffectedWhenAction(int32_t total, bool) override {
    record("preview", total);
    // The real method is not called here, so the turn's damage is stored by hand for the board
    // code that reads it later.
    MyDamageInTurn = total;
  }
  void checkHeroAttack(bool arenaOpponent) override {
    record("checkHeroAttack");
    GameLogicBasic::checkHeroAttack(arenaOpponent);
  }
  void removeStepTutorial() override { record("removeStepTutorial"); }
  void showTutorial() override { record("showTutorial"); }
  void sendServerMouseDown(HexaController*) override { record("sendDown"); }
  void sendServerMouseDrag(HexaController*) override { record("sendDrag"); }
  void sendServerMouseUp(bool made) override { record("sendUp", made ? 1 : 0); }
  void playBoardSound(const std::string& name) override { record("sound:" + name); }
  int32_t CurrentNodeCampaign() const override { return node; }
  // The tiles the heal skill takes, when a test names them.
  std::function<qv::rules::CellList()> healTiles;
  qv::rules::CellList chooseHealTiles() override {
    return healTiles ? healTiles() : GameLogicBasic::chooseHealTiles();
  }
  DataSkill GetDataSkillGamePlay(int32_t id) override {
    if (skillData) return skillData(id);
    return GameLogicBasic::GetDataSkillGamePlay(id);
  }
  void completeActionBoardProbe() {}
};

class BoardFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  // The view is 540 by 960, an upright screen with a ratio of 0.5625, close to the ScaleRatio set
  // in SetUp.
  BoardFixture() : camera_(540, 960) {}

  void SetUp() override {
    qv::Camera::setMain(&camera_);
    // A fixed seed makes random choices the same on each run, so tests can expect exact results.
    qv::Random::seedAll(1234);
    events_.attach(engine_);
    GameStatic::ScaleRatio = 0.56f;
    poolObject_ = qv::GameObject::create("PoolManager");
    pool = poolObject_->addComponent<CodeBoardPool>();
    qv::GameObject* cam = qv::GameObject::create("CameraHelper");
    cameraHelper = cam->addComponent<CameraHelper>();
    cameraHelper->Measure(&camera_);
    qv::GameObject* root = qv::GameObject::create("Battle");
    board = root->addComponent<TestBoard>();
    board->transformGrid = &qv::GameObject::create("Grid", &root->transform())->transform();
    board->transformBlocker = &qv::GameObject::create("Blockers", &root->transform())->transform();
    board->initBasic();
    recordPositions();
    board->setUpGameStatic();
    // The board's top edge: half a row above the centre of row 0.
    const float top = board->transformGrid->position().y + UtilitiesBoard::GetYByRow(0, 0) +
                      GameStatic::ScaleTile * 0.5f;
    board->LineCenter = &qv::GameObject::create("LineCenter", &root->transform())->transform();
    board->LineCenter->setPosition({0, top, 0});
    // The first pass ran before setUpGameStatic changed the run-wide values; this one makes the
    // table match the cell positions that hold from now on.
    recordPositions();
  }

  // Fills the board's table of cell centres in world space. It walks the whole rectangle and does
  // not ask whether a column really has that row.
  void recordPositions() {
    for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
      for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
        const qv::Vec3 p =
            board->transformGrid->transformPoint(UtilitiesBoard::GetCellPosition(x, y));
        board->gridHexaPosition[size_t(x)][size_t(y)] = {p.x, p.y};
      }
  }

  // The camera belongs to the fixture, so the global pointer to it must be cleared before the
  // fixture goes. Tweens left in the global manager would otherwise carry over into the next test.
  void TearDown() override {
    events_.detach();
    qv::TweenManager::global().clear();
    qv::Camera::setMain(nullptr);
  }

  // One figure per colour; the first is the player's, with the given damage.
  TestFigure* addHero(int branch, float damage = 10) {
    qv::GameObject* go = qv::GameObject::create("Hero" + std::to_string(branch));
    // Heroes stand half a unit apart by colour, so branch 3 is at x = -0.5.
    go->transform().setPosition({-2.0f + 0.5f * float(branch), 3.0f, 0});
    auto* f = go->addComponent<TestFigure>();
    f->branch = branch;
    f->damage = damage;
    board->ListMyHero.push_back(qv::ObjRef<BoardFigure>(f));
    return f;
  }
  // Adds a boss and makes it the target of the heroes present at that moment. Call it after
  // addHero, because a hero added later keeps a null target; a second boss takes over as target.
  TestFigure* addBoss() {
    qv::GameObject* go = qv::GameObject::create("Boss");
    go->transform().setPosition({0, 3.5f, 0});
    auto* f = go->addComponent<TestFigure>();
    f->branch = 0;
    board->ListEnemyHero.push_back(qv::ObjRef<BoardFigure>(f));
    for (auto& h : board->ListMyHero)
      if (auto* t = dynamic_cast<TestFigure*>(h.get())) t->target = f;
    return f;
  }

  // A picture: six lines of nine cells each, column by column left to right. A cell is its
  // colour digit, followed by 'f' (frozen) or 'm' (mud); '.' is an empty cell and '-' the unused
  // last slot of an odd column.
  void build(const std::string& picture) {
    board->initBasic();
    std::istringstream in(picture);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
      std::istringstream cells(line);
      std::string cell;
      std::vector<std::string> tokens;
      while (cells >> cell)
        tokens.push_back(cell);
      // Blank lines are skipped without counting as a row, so a picture may start with a line
      // break.
      if (tokens.empty()) continue;
      // A failed ASSERT leaves only this function, which is why it returns nothing; the test
      // itself goes on with a half-filled board.
      ASSERT_EQ(tokens.size(), 9u) << "row " << row << ": " << line;
      for (int x = 0; x < 9; ++x) {
        const std::string& t = tokens[size_t(x)];
        // Columns differ in height, and the picture must mark a slot that does not exist, so a
        // shifted row is noticed at once.
        if (row >= UtilitiesBoard::GetMaxGridYByGridX(x)) {
          ASSERT_EQ(t, "-") << "cell " << x << "_" << row << " does not exist";
          continue;
        }
        if (t == ".") continue;
        // The colour is a single digit, so a picture can name colours 0 to 9.
        const int colour = t[0] - '0';
        HexaController* h = board->initHexa(x, row, UtilitiesBoard::GetCellPosition(x, row), colour,
                                            Enums::TypeHexa::Normal);
        if (t.size() > 1 && t[1] == 'f') h->FreezeHex();
        if (t.size() > 1 && t[1] == 'm') h->MudHex(false);
      }
      ++row;
    }
    ASSERT_EQ(row, 6);
    // Opens the board for input, which the pointer helpers need.
    board->SetAllowAction(true);
    board->showFocusBoard(false, nullptr);
    step(2);  // covers settle into their resting animation
  }

  // A picture of colours 6, 7 and 8 laid out so that no two neighbours share a colour, with
  // the given cells ("x_y" -> token) painted over.
  static std::string Picture(const std::map<std::string, std::string>& overrides = {}) {
    std::string out;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) {
        if (x) out += ' ';
        if (y >= UtilitiesBoard::GetMaxGridYByGridX(x)) {
          out += '-';
          continue;
        }
        // The check for a missing slot comes first, so an override for a cell that does not exist
        // has no effect.
        auto it = overrides.find(std::to_string(x) + "_" + std::to_string(y));
        if (it != overrides.end()) {
          out += it->second;
          continue;
        }
        // r is the row in slanted hex coordinates. A step to any neighbour changes x - r by 1 or
        // 2, never by a multiple of 3, so the remainder always differs. Cell 3_1 has r = 0 and
        // gets 6; 3_2 below it in the picture has r = 1 and gets 8. The added 3 is for negative
        // values: 0_1 gives -1, which becomes 2 and so colour 8.
        const int r = y - (x - (x & 1)) / 2;
        out += std::to_string(6 + (((x - r) % 3) + 3) % 3);
      }
      out += '\n';
    }
    return out;
  }

  // The grid as a picture in the same form (state letters included).
  std::string picture() const {
    // Rows end in a line break just as in Picture, so the two strings can be compared directly.
    // States other than frozen and mud show as the bare colour digit.
    std::string out;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) {
        if (x) out += ' ';
        if (y >= UtilitiesBoard::GetMaxGridYByGridX(x)) {
          out += '-';
          continue;
        }
        HexaController* h = board->at(x, y);
        if (!h) {
          out += '.';
          continue;
        }
        out += std::to_string(h->Branch);
        if (h->TypeHexa == Enums::TypeHexa::Freeze) out += 'f';
        if (h->TypeHexa == Enums::TypeHexa::Mud) out += 'm';
      }
      out += '\n';
    }
    return out;
  }

  // The blocker has to exist before the turns of one of its sides can be set, so initBlocker comes
  // first.
  void wall(int x, int y, int side, int turns) {
    board->initBlocker(x, y, side, 2);
    board->blockerAt(x, y)->UpdateBlockByIndex(side, turns);
  }

  HexaController* tile(int x, int y) const { return board->at(x, y); }

  qv::Vec2 worldOf(int x, int y) const {
    const qv::Vec3 p = board->transformGrid->transformPoint(UtilitiesBoard::GetCellPosition(x, y));
    return {p.x, p.y};
  }

  // Pointer events through the real event system.
  void pointer(qv::InputEventType type, qv::Vec2 world) {
    // World points are turned into screen points because input events carry screen positions; the
    // event system then finds the tile as it would for a real touch.
    qv::InputEvent e = qv::InputEvent::pointer(type, camera_.worldToScreen(world));
    events_.process(e);
  }
  void press(int x, int y) { pointer(qv::InputEventType::PointerDown, worldOf(x, y)); }
  void moveTo(qv::Vec2 world) {
    pointer(qv::InputEventType::PointerMove, world);
    step(2);  // past the entry throttle
  }
  void moveTo(int x, int y) { moveTo(worldOf(x, y)); }
  void release(int x, int y) { pointer(qv::InputEventType::PointerUp, worldOf(x, y)); }
  // Press, visit each cell in turn, release on the last.
  void link(const std::vector<std::pair<int, int>>& cells) {
    // The list needs at least one cell, since front and back are not defined for an empty one.
    // With a single cell the press and the release fall on the same tile. No frame runs after the
    // release, so the caller has to step or settle.
    press(cells.front().first, cells.front().second);
    step(2);
    for (size_t i = 1; i < cells.size(); ++i)
      moveTo(cells[i].first, cells[i].second);
    release(cells.back().first, cells.back().second);
  }

  void step(int frames = 1, double dt = kFrame) { engine_.runFrames(frames, dt); }
  // Runs whole frames until the time is reached, so it may overshoot by part of a frame: 0.62 s
  // takes 38 frames of 1/60. The small margin keeps rounding from adding a frame when the time
  // fits exactly, as 0.05 s does with 3.
  void stepSeconds(double seconds, double dt = kFrame) {
    const double end = engine_.clock().time() + seconds;
    while (engine_.clock().time() < end - 1e-9)
      engine_.runFrame(dt);
  }
  double now() const { return engine_.clock().time(); }
  // Runs until the board is playable again (or gives up after the given seconds).
  bool settle(double maxSeconds = 10) {
    // Waits for input to be allowed, no move in progress and no path tween left, because one of
    // these alone can hold between two steps of a move. The first frame lets a release take effect
    // before the board is judged. The 30 extra frames are half a second and may run past the
    // limit.
    const double end = now() + maxSeconds;
    step(1);
    while (now() < end) {
      if (board->AllowAction && !board->isMoving && board->dicPathTween.empty()) {
        step(30);  // let the last falls finish
        return true;
      }
      step(1);
    }
    return false;
  }

  // Turns tiles into column and row pairs in list order, so a test can compare a path with plain
  // numbers. The list must not hold null entries.
  std::vector<std::pair<int, int>> cellsOf(const std::vector<HexaController*>& list) const {
    std::vector<std::pair<int, int>> out;
    for (HexaController* h : list)
      out.push_back({h->GridX, h->GridY});
    return out;
  }

  // Declared first on purpose of order: members are built from top to bottom and destroyed in
  // reverse, so the guard saves the values before SetUp changes them and restores them after the
  // engine is gone.
  GameStaticGuard staticGuard_;
  qv::Engine engine_;
  qv::Camera camera_;
  qv::EventSystem events_;
  qv::GameObject* poolObject_ = nullptr;
  CodeBoardPool* pool = nullptr;
  CameraHelper* cameraHelper = nullptr;
  TestBoard* board = nullptr;
};

using Cells = std::vector<std::pair<int, int>>;

}  // namespace boardtest
