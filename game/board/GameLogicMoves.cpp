// Move search, the decision after every settling, and the reshuffle.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/Tweens.h"
#include "game/board/AppearImage.h"
#include "game/board/BoardText.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/NamePrefabConfig.h"

bool GameLogicBasic::isHaveMove() const {
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < maxY(x); ++y) {
      const HexaController* t = gridHexa[size_t(x)][size_t(y)];
      if (!t) continue;
      std::array<HexaController*, 6> n{};
      const int count = getAllNeighborInto(x, y, true, true, n);
      int same = 0;
      for (int i = 0; i < count; ++i)
        if (n[size_t(i)]->Branch == t->Branch && t->CanLink() && n[size_t(i)]->CanLink()) ++same;
      if (same >= 2) return true;
    }
  return false;
}

void GameLogicBasic::checkTrueBoard() {
  if (isHaveMove() || isEndGame) {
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
  qv::GameObject* go = poolGet(NamePrefabConfig::AppearImagePrefab);
  go->transform().setPosition(transformGrid ? transformGrid->position() : qv::Vec3{});
  go->transform().setLocalScale({1, 1, 1});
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
    showChangeBoard();
  }
}

void GameLogicBasic::showChangeBoard() {
  std::vector<HexaController*> list;
  forEachTile([&](HexaController* h) { list.push_back(h); });
  float d = 0;
  for (HexaController* h : list) {
    qv::tween::move(h->transform(), {0, 0, 0}, 0.3f).setDelay(d);
    qv::tween::scale(h->transform(), 0.0f, 0.3f).setDelay(d);
    d += 0.02f;
  }
  startRoutine(showCurrentBoard(std::move(list)));
}

qv::Routine GameLogicBasic::showCurrentBoard(std::vector<HexaController*> listTemp) {
  co_await qv::WaitForSeconds(TIME_DROP);
  dicPathTween.clear();
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x) {
    const int32_t h = maxY(x);
    for (int32_t r = 0; r < h; ++r) {
      gridHexa[size_t(x)][size_t(r)] = nullptr;
      if (listTemp.empty()) continue;
      const size_t i = size_t(qv::Random::board().rangeExclusive(0, int(listTemp.size())));
      HexaController* tile = listTemp[i];
      listTemp.erase(listTemp.begin() + std::ptrdiff_t(i));
      gridHexa[size_t(x)][size_t(r)] = tile;
      tile->SetCell(x, r);
      tile->ScaleToDefault();
      tile->setPosition(UtilitiesBoard::GetCellPosition(x, r - h));
      addPathTween(tile, UtilitiesBoard::GetCellPosition(x, r));
    }
  }
  showTweenAdd(true, false);
}
