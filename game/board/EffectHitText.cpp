/*
 * Shows a signed number, lifts it half a unit in half a second, then hands the object to the pool,
 * or destroys it when there is no pool.
 */
#include "game/board/EffectHitText.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardPool.h"
#include "game/board/GameLogicBasic.h"
#include "game/effects/NumberSprite.h"

void EffectHitText::ShowText(int32_t point, GameLogicBasic* board, bool isMe) {
  if (!numberSprite) numberSprite = gameObject()->getComponentInChildren<NumberSprite>(true);
  if (numberSprite) {
    // The sign travels apart from the digits: -120 becomes "-" and 120, and zero gets no sign.
    const std::string sign = point > 0 ? "+" : (point < 0 ? "-" : "");
    // The digits come from the main atlas; the board's atlas stands in until that is loaded.
    numberSprite->ShowNumber(std::abs(point), NumberSprite::TypeAlign::Left,
                             board ? board->GamePlayAtlas.get() : nullptr, isMe ? "red" : "change",
                             sign);
  }
  // The object may be gone before the tween ends, so the callback checks a reference instead of
  // capturing this.
  qv::ObjRef<EffectHitText> self(this);
  qv::tween::localMoveY(transform(), transform().localPosition().y + 0.5f, 0.5f).onComplete([self] {
    EffectHitText* me = self.get();
    if (!me) return;
    if (BoardPool* pool = BoardPool::Current())
      pool->AddToPool(me->gameObject(), 0);
    else
      qv::destroy(me->gameObject());
  });
}
