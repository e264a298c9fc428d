/*
 * Scales a graphic to 0.85 of its size on press and on release to 1.2, then back to its own size,
 * 0.1 seconds a step. The base size is read once in awake, so a later change of scale is undone by
 * the next release.
 */
#include "game/screens/ButtonEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace tween = qv::tween;

void ButtonEffect::awake() {
  uiGraphics = gameObject()->getComponent<qv::Graphic>();
  if (uiGraphics) {
    const qv::Vec3 s = uiGraphics->transform().localScale();
    defaultScale = {s.x, s.y};
  }
}

void ButtonEffect::onPointerDown(const qv::PointerEventData&) {
  if (!uiGraphics) return;
  tween::scale(uiGraphics->transform(), qv::Vec3{defaultScale.x * 0.85f, defaultScale.y * 0.85f, 1},
               0.1f);
}

void ButtonEffect::onPointerUp(const qv::PointerEventData&) {
  if (!uiGraphics) return;
  // The component may be destroyed before the first step ends, so the callback holds a checked
  // reference.
  qv::ObjRef<ButtonEffect> self(this);
  tween::scale(uiGraphics->transform(), qv::Vec3{defaultScale.x * 1.2f, defaultScale.y * 1.2f, 1},
               0.1f)
      .onComplete([self] {
        ButtonEffect* me = self.get();
        if (me && me->uiGraphics)
          tween::scale(me->uiGraphics->transform(),
                       qv::Vec3{me->defaultScale.x, me->defaultScale.y, 1}, 0.1f);
      });
}
