// The development scene plays in the app runner: the mouse, through the app's own input queue,
// links three tiles and the board eats them and refills.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "engine/app/AppRunner.h"
#include "engine/app/InputQueue.h"
#include "game/board/BoardTestScene.h"

namespace {

TEST(BoardTestSceneTest, MouseLinksThreeTilesInTheAppRunner) {
  boardtest::GameStaticGuard guard;
  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 960;
  qv::AppRunner app(o);
  ASSERT_TRUE(app.init());
  qv::Random::seedAll(11);
  BoardTestScene::Register(app.engine().scenes(), nullptr);
  ASSERT_TRUE(app.engine().scenes().loadScene(BoardTestScene::kName).ok);
  GameLogicBasic* board = GameLogicBasic::Instance();
  ASSERT_NE(board, nullptr);
  int frames = 0;
  while (!board->AllowAction && frames++ < 600)
    app.runFrame();
  ASSERT_TRUE(board->AllowAction);
  // A tile with two linkable neighbours of its colour: the middle of a link of three.
  HexaController *a = nullptr, *mid = nullptr, *b = nullptr;
  board->forEachTile([&](HexaController* t) {
    if (mid) return;
    std::vector<HexaController*> same;
    for (HexaController* n : board->getAllNeighbor(t->GridX, t->GridY, true, true))
      if (n->Branch == t->Branch) same.push_back(n);
    if (same.size() >= 2) {
      mid = t;
      a = same[0];
      b = same[1];
    }
  });
  ASSERT_NE(mid, nullptr) << "the first board always has a move";
  auto screen = [&](HexaController* h) {
    const qv::Vec3 p = h->transform().position();
    return app.camera().worldToScreen({p.x, p.y});
  };
  auto push = [&](qv::InputEventType type, HexaController* h) {
    qv::InputQueue::main().push(qv::InputEvent::pointer(type, screen(h)));
    for (int i = 0; i < 3; ++i)
      app.runFrame();
  };
  push(qv::InputEventType::PointerDown, a);
  push(qv::InputEventType::PointerMove, mid);
  push(qv::InputEventType::PointerMove, b);
  EXPECT_EQ(board->listHexaSelect.size(), 3u);
  push(qv::InputEventType::PointerUp, b);
  EXPECT_TRUE(board->isMoving);
  frames = 0;
  while ((board->isMoving || !board->AllowAction) && frames++ < 1200)
    app.runFrame();
  EXPECT_EQ(board->countHextRemove, 3);
  EXPECT_TRUE(board->AllowAction);
  int tiles = 0;
  board->forEachTile([&](HexaController*) { ++tiles; });
  EXPECT_EQ(tiles, 50);
}

}  // namespace
