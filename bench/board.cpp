// Board engine timings on a full board: move search, settling after a 9-tile move, path search
// across the board, and a whole move in a headless scene. Prints figures; never fails on time.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardFigure.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"

namespace {

class Figure : public BoardFigure {
 public:
  int branch = 1;
  int32_t GetBranch() const override { return branch; }
  float GetDamageByLevel() const override { return 10; }
};

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

struct Bench {
  qv::Engine engine;
  qv::Camera camera{540, 960};
  GameLogicBasic* board = nullptr;

  Bench() {
    qv::Camera::setMain(&camera);
    qv::Random::seedAll(7);
    GameStatic::ScaleRatio = 0.56f;
    qv::GameObject::create("Pool")->addComponent<CodeBoardPool>();
    qv::GameObject::create("Camera")->addComponent<CameraHelper>()->Measure(&camera);
    qv::GameObject* root = qv::GameObject::create("Battle");
    board = root->addComponent<GameLogicBasic>();
    board->transformGrid = &qv::GameObject::create("Grid", &root->transform())->transform();
    board->initBasic();
    board->setUpGameStatic();
    for (int c = 1; c <= 5; ++c) {
      auto* f = qv::GameObject::create("Hero")->addComponent<Figure>();
      f->branch = c;
      board->ListMyHero.push_back(qv::ObjRef<BoardFigure>(f));
    }
  }

  // colourOf(x, y) for every cell.
  template <class F>
  void fill(F colourOf) {
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < UtilitiesBoard::GetMaxGridYByGridX(x); ++y) {
        if (HexaController* h = board->at(x, y)) {
          h->Branch = colourOf(x, y);
          h->SetCell(x, y);
          h->setPosition(UtilitiesBoard::GetCellPosition(x, y));
          continue;
        }
        board->initHexa(x, y, UtilitiesBoard::GetCellPosition(x, y), colourOf(x, y),
                        Enums::TypeHexa::Normal);
      }
  }
};

// Colours 6..8 so that no two neighbours match: the move search must look at every tile.
int noMatch(int x, int y) {
  const int r = y - (x - (x & 1)) / 2;
  return 6 + (((x - r) % 3) + 3) % 3;
}

}  // namespace

int main() {
  qv::Log::setMinLevel(qv::LogLevel::Error);
  qv::Log::setConsole(false);
  Bench b;
  constexpr int kRuns = 2000;

  // Move search over a board without a move (worst case: every tile examined).
  b.fill(noMatch);
  volatile bool sink = false;
  auto t0 = Clock::now();
  for (int i = 0; i < kRuns; ++i)
    sink = sink ^ b.board->isHaveMove();
  const double haveMove = micros(Clock::now() - t0) / kRuns;

  // Path search from one corner to the other over a board of one colour.
  b.fill([](int, int) { return 1; });
  HexaController* from = b.board->at(0, 0);
  HexaController* to = b.board->at(8, 5);
  size_t pathLength = 0;
  t0 = Clock::now();
  for (int i = 0; i < kRuns; ++i)
    pathLength += b.board->getPathLinked(from, to).size();
  const double path = micros(Clock::now() - t0) / kRuns;

  // Settling after 9 tiles were eaten (grid only, then with the fall tweens scheduled).
  double settle = 0, dropWithTweens = 0;
  constexpr int kDropRuns = 300;
  for (int i = 0; i < kDropRuns; ++i) {
    b.fill(noMatch);
    for (int x = 0; x < 9; ++x)
      b.board->RemoveCell(x, 2 + (x % 3));
    b.engine.runFrame(1.0 / 60);  // the pool frees what was given back
    t0 = Clock::now();
    b.board->settleGrid();
    settle += micros(Clock::now() - t0);
    b.board->dicPathTween.clear();
    b.fill(noMatch);
    for (int x = 0; x < 9; ++x)
      b.board->RemoveCell(x, 2 + (x % 3));
    b.engine.runFrame(1.0 / 60);
    t0 = Clock::now();
    b.board->dropCell();
    dropWithTweens += micros(Clock::now() - t0);
    b.board->stopAllRoutines();
    qv::TweenManager::global().clear();
    b.board->dicPathTween.clear();
  }
  settle /= kDropRuns;
  dropWithTweens /= kDropRuns;

  // A whole move: a 9-tile link released, eaten, attacked, refilled, until playable again.
  b.fill([](int x, int y) { return (x == 0 || (x == 1 && y < 3)) ? 1 : noMatch(x, y); });
  b.board->SetAllowAction(true);
  constexpr int kMoves = 20;
  double cpuMs = 0;
  int frames = 0;
  for (int m = 0; m < kMoves; ++m) {
    b.fill([](int x, int y) { return x == 0 ? 1 : noMatch(x, y); });
    b.board->isMoving = false;
    b.board->SetAllowAction(true);
    const std::clock_t c0 = std::clock();
    b.board->HandleMouseDown(b.board->at(0, 0), false);
    for (int y = 1; y < 6; ++y)
      b.board->drawLinkCell(b.board->at(0, y), false);
    b.board->HandleMouseUp(b.board->at(0, 5), false);
    int n = 0;
    while ((b.board->isMoving || !b.board->AllowAction) && n < 2000) {
      b.engine.runFrame(1.0 / 60);
      ++n;
    }
    cpuMs += 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC;
    frames += n;
  }

  std::printf("isHaveMove (full board, no move):      %8.2f us  (target 20)\n", haveMove);
  std::printf("getPathLinked (0_0 -> 8_5, one colour): %8.2f us  (target 20, %zu steps)\n", path,
              pathLength / kRuns);
  std::printf("dropCell settle after 9 eaten:          %8.2f us  (target 50)\n", settle);
  std::printf("dropCell with fall tweens scheduled:    %8.2f us\n", dropWithTweens);
  std::printf("whole 6-tile move, release to playable: %8.2f ms cpu  (%d frames of game time)\n",
              cpuMs / kMoves, frames / kMoves);
  return sink ? 0 : 0;
}
