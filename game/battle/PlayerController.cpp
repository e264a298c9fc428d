/*
 * Keeps the player's health and animates its display. InitData must run first, as it stores the
 * board and measures the bar; after that each change goes through showHp, which slides the bar and
 * counts the number from the old value to the new.
 */
#include "game/battle/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/BattleHooks.h"
#include "game/board/GameLogicBasic.h"
#include "game/effects/NumberImage.h"

namespace tween = qv::tween;

void PlayerController::InitData(GameLogicBasic* gameLogicBasic, int32_t maxHp, bool) {
  board_ = gameLogicBasic;
  MaxHp = maxHp;
  Hp = maxHp;
  if (imageHpBar) {
    imageHpBar->transform().setLocalPosition({0, 0, 0});
    // The full width is the distance the bar slides; without a RectTransform it keeps its earlier
    // value.
    if (auto* rect = imageHpBar->gameObject()->getComponent<qv::RectTransform>())
      deltaWidthBar = rect->sizeDelta.x;
  }
  qv::Log::info("Hp " + std::to_string(Hp));
}

void PlayerController::InitShowInfo() {
  showHp(Hp);
}

void PlayerController::UpdateHitPoint(int32_t deltaHp) {
  const int32_t before = Hp;
  // Damage arrives as a negative number. Health stops at 0 but has no upper limit here: 30 with
  // -50 gives 0.
  Hp = std::max(0, Hp + deltaHp);
  showHp(before);
}

float PlayerController::GetPercentHp() const {
  // Integer division gives whole percents: 1 of 3 is 33.
  return MaxHp > 0 ? float(Hp * 100 / MaxHp) : 0.0f;
}

void PlayerController::showHp(int32_t beforeHp) {
  const float ratio = MaxHp > 0 ? float(Hp) / float(MaxHp) : 0.0f;
  const qv::SpriteAtlas* atlas = board_ ? board_->GamePlayAtlas.get() : nullptr;
  // The health number uses the interface atlas's digits when the manager has one.
  const auto* hooks = dynamic_cast<const BattleHooks*>(board_);
  const qv::SpriteAtlas* digits =
      hooks && hooks->MainSpriteAtlas() ? hooks->MainSpriteAtlas() : atlas;
  qv::ObjRef<PlayerController> self(this);
  if (imageHpBar) {
    if (atlas)
      imageHpBar->sprite = atlas->getSprite(ratio >= 0.5f ? barSprite : barSprite + "Weak");
    // Full health sits at x 0 and an empty bar one width to the left: at width 400 and a quarter
    // of the health, x is 100 - 400 = -300.
    tween::localMoveX(imageHpBar->transform(), ratio * deltaWidthBar - deltaWidthBar, 0.3f)
        .onComplete([self] {
          if (PlayerController* me = self.get())
            if (me->HandleProcessHitPoint) me->HandleProcessHitPoint();
        });
  } else if (HandleProcessHitPoint) {
    // With no bar to wait for, the callback runs at once.
    HandleProcessHitPoint();
  }
  if (numSprite) {
    const int32_t target = Hp;
    tween::virtualFloat(float(beforeHp), float(target), 0.3f, [self, digits](float v) {
      if (PlayerController* me = self.get())
        if (me->numSprite)
          me->numSprite->ShowNumber(int32_t(std::lround(v)), NumberImage::TypeAlign::Left, digits,
                                    "change", "");
    });
  }
}
