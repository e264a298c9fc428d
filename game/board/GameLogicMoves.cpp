// Move search, the decision after every settling, and the reshuffle.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/Tweens.h"
#include "game/board/AppearImage.h"
#include "game/board/BoardText.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/NamePrefabConfig.h"

// The answer holds only for the board as it is at the call, since the search runs on a fresh
// snapshot of it.
bool GameLogicBasic::isHaveMove() const {
  return snapshot().hasMove();
}

// Decides what follows once the board is at rest. With a move left, or with isEndGame set, it only
// opens or locks input according to isLogicEndGame. Otherwise the tiles are reshuffled, so a
// finished game is not reshuffled from here.
void GameLogicBasic::checkTrueBoard() {
  if (decideHasMove() || isEndGame) {
    qv::Log::info("isLogicEndGame " + BoardText::Bool(isLogicEndGame));
    if (isLogicEndGame) {
      SetAllowAction(false);
      showFocusBoard(true, nullptr);
    } else {
      SetAllowAction(true);
      showFocusBoard(false, nullptr);
    }
    return;
  }
  SetAllowAction(false);
  reshuffling_ = true;
  qv::GameObject* go = poolGet(NamePrefabConfig::AppearImagePrefab);
  go->transform().setPosition(transformGrid ? transformGrid->position() : qv::Vec3{});
  go->transform().setLocalScale({1, 1, 1});
  // The effect can outlast the board, so the callback checks that the board still exists before
  // going on.
  qv::ObjRef<GameLogicBasic> self(this);
  if (auto* img = appearImageOf(go)) {
    std::shared_ptr<qv::Sprite> sprite =
        GamePlayAtlas ? GamePlayAtlas->getSprite("word_no_more_move") : nullptr;
    img->StartEffect(
        sprite,
        [self] {
          if (GameLogicBasic* b = self.get()) b->showChangeBoard();
        },
        false, "word_no_more_move");
  } else {
    // Without the image component no end callback would come, so the reshuffle starts at once.
    showChangeBoard();
  }
}

void GameLogicBasic::showChangeBoard() {
  std::vector<HexaController*> list;
  forEachTile([&](HexaController* h) { list.push_back(h); });
  float d = 0;
  for (HexaController* h : list) {
    // Starts are 0.02 s apart: the tenth tile starts at 0.18 s and is gone at 0.48 s.
    qv::tween::move(h->transform(), {0, 0, 0}, 0.3f).setDelay(d);
    qv::tween::scale(h->transform(), 0.0f, 0.3f).setDelay(d);
    d += 0.02f;
  }
  startRoutine(showCurrentBoard(std::move(list)));
}

qv::Routine GameLogicBasic::showCurrentBoard(std::vector<HexaController*> listTemp) {
  co_await qv::WaitForSeconds(TIME_DROP);
  dicPathTween.clear();
  std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>> moves;
  chooseReshuffle(&moves);
  // The tiles as they lie now (listTemp holds them since the reshuffle began), dealt as decided.
  std::vector<HexaController*> tiles;
  // Collect the tiles by their old cells before the grid is cleared. Dealing in place could
  // overwrite a tile that has not been picked up yet.
  for (const auto& [from, to] : moves)
    tiles.push_back(at(from.x, from.y));
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t r = 0; r < maxY(x); ++r)
      gridHexa[size_t(x)][size_t(r)] = nullptr;
  for (size_t i = 0; i < moves.size(); ++i) {
    HexaController* tile = tiles[i];
    if (!tile) continue;
    const qv::rules::Cell to = moves[i].second;
    const int32_t h = maxY(to.x);
    gridHexa[size_t(to.x)][size_t(to.y)] = tile;
    tile->SetCell(to.x, to.y);
    // The tiles were shrunk to zero by showChangeBoard and would stay invisible without this.
    tile->ScaleToDefault();
    // Each tile starts one full column height away from its cell. In a column of 7, the tile for
    // row 2 starts at row -5, so all tiles of a column travel the same distance.
    tile->setPosition(UtilitiesBoard::GetCellPosition(to.x, to.y - h));
    addPathTween(tile, UtilitiesBoard::GetCellPosition(to.x, to.y));
  }
  listTemp.clear();
  showTweenAdd(true, false);
}
