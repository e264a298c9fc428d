// The board on the battle's own object pool (no content templates yet: tiles made in code).
#include <algorithm>

#include "BoardFixture.h"
#include "game/services/PoolManager.h"

namespace boardtest {
namespace {

class RealPoolTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    qv::destroy(poolObject_);  // no code pool: the battle's PoolManager serves the board
    BoardPool::SetCurrent(nullptr);
    step(1);
    qv::GameObject::create("BattlePool")->addComponent<PoolManager>();
    board->PoolManager = nullptr;
    addHero(1);
  }
};

TEST_F(RealPoolTest, AMovePlaysAndTilesAreReused) {
  ASSERT_NE(BoardPool::Current(), nullptr);
  build(Picture({{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}}));
  std::vector<HexaController*> before;
  board->forEachTile([&](HexaController* h) { before.push_back(h); });
  link({{0, 3}, {0, 4}, {0, 5}});
  ASSERT_TRUE(settle());
  // The three new tiles are the three eaten ones, back from the pool.
  size_t reused = 0;
  board->forEachTile([&](HexaController* h) {
    reused += std::find(before.begin(), before.end(), h) != before.end();
  });
  EXPECT_EQ(reused, 50u);
}

}  // namespace
}  // namespace boardtest
