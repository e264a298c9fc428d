/*
 * Assembles a board scene in code: the pool and camera helper, a battle root with its grid and
 * blockers, five party figures and a boss, and then starts the board. The order matters: the
 * static setup runs before the tile scale and grid size are read, and the figures are in their
 * lists before setUpBattle.
 */
#include "game/board/BoardTestScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "game/board/BoardFigure.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/UtilitiesBoard.h"

namespace {

// Has just a colour and a fixed damage by level; the rest are BoardFigure's defaults, so a boss of
// this type does nothing when told to shoot its skill.
class DummyFigure : public BoardFigure {
 public:
  int32_t branch = 1;
  int32_t GetBranch() const override { return branch; }
  float GetDamageByLevel() const override { return 10; }
};

class DummyBattle : public GameLogicBasic {
 public:
  DummyBattle() { isDontDestroyOnLoad = false; }
};

}  // namespace

void BoardTestScene::Register(qv::SceneManager& scenes,
                              std::function<std::shared_ptr<qv::SpriteAtlas>()> atlas) {
  // The lambda runs when the scene is built, after Register has returned, so it holds its own copy
  // of atlas.
  scenes.registerScene(kName, [atlas](qv::Scene&) {
    qv::GameObject::create("PoolManager")->addComponent<CodeBoardPool>();
    // The helper is a singleton, so one that already exists is kept.
    if (!CameraHelper::Instance())
      qv::GameObject::create("CameraHelper")->addComponent<CameraHelper>();
    qv::GameObject* root = qv::GameObject::create("Battle");
    auto* board = root->addComponent<DummyBattle>();
    board->transformGrid = &qv::GameObject::create("Grid", &root->transform())->transform();
    board->transformBlocker = &qv::GameObject::create("Blockers", &root->transform())->transform();
    board->GamePlayAtlas = atlas ? atlas() : nullptr;
    board->initBasic();
    board->setUpGameStatic();
    board->LineCenter = &qv::GameObject::create("LineCenter", &root->transform())->transform();
    // A world height: the grid's y, the row offset and half a tile, the last being 0.35 at a
    // ScaleTile of 0.7.
    board->LineCenter->setPosition({0,
                                    board->transformGrid->position().y +
                                        UtilitiesBoard::GetYByRow(0, 0) +
                                        GameStatic::ScaleTile * 0.5f,
                                    0});
    for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
      for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
        // Cell positions are local to the grid but stored in world space, so moving the grid
        // afterwards would leave this table out of date.
        const qv::Vec3 p =
            board->transformGrid->transformPoint(UtilitiesBoard::GetCellPosition(x, y));
        board->gridHexaPosition[size_t(x)][size_t(y)] = {p.x, p.y};
      }
    for (int32_t c = 1; c <= 5; ++c) {
      qv::GameObject* pet = qv::GameObject::create("Pet" + std::to_string(c), &root->transform());
      // Steps of 1.2 from -2.4 centre the five on x = 0: colour 1 stands at -2.4, colour 3 at 0
      // and colour 5 at 2.4.
      pet->transform().setPosition({-2.4f + 1.2f * float(c - 1), 1.5f, 0});
      pet->addComponent<DummyFigure>()->branch = c;
      board->ListMyHero.push_back(qv::ObjRef<BoardFigure>(pet->getComponent<DummyFigure>()));
    }
    qv::GameObject* boss = qv::GameObject::create("Boss", &root->transform());
    boss->transform().setPosition({0, 3.5f, 0});
    // The boss keeps the default colour 1, the same as the first pet.
    board->ListEnemyHero.push_back(qv::ObjRef<BoardFigure>(boss->addComponent<DummyFigure>()));
    board->setUpBattle();
    board->setupBoardStartGame();
  });
}
