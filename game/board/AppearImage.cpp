/*
 * Plays the pop-up in two stages: the picture grows from nothing to full size, then, once the
 * callback has run, rises, shrinks and dims until the object goes back to the current pool, or is
 * destroyed when there is none. The tween callbacks hold the component through an ObjRef, because
 * the object may be gone by the time they run.
 */
#include "game/board/AppearImage.h"

#include "engine/core/GameObject.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardPool.h"

namespace tween = qv::tween;

AppearImage* appearImageOf(qv::GameObject* object) {
  if (!object) return nullptr;
  AppearImage* img = object->getComponent<AppearImage>();
  return img ? img : object->addComponent<AppearImage>();
}

void AppearImage::StartEffect(std::shared_ptr<qv::Sprite> sprite, std::function<void()> callback,
                              bool showParticle, std::string spriteName) {
  spriteName_ = std::move(spriteName);
  // A component freshly added by appearImageOf has no renderer assigned yet, so one is looked up
  // below the object.
  if (!spriteRenderer)
    spriteRenderer = gameObject()->getComponentInChildren<qv::SpriteRenderer>(true);
  if (transformParticle) transformParticle->gameObject()->setActive(showParticle);
  // With nothing to animate the callback still runs, so a caller that waits for it can go on.
  if (!spriteRenderer) {
    if (callback) callback();
    return;
  }
  qv::Transform& pic = spriteRenderer->transform();
  spriteRenderer->sprite = std::move(sprite);
  // A reused object still has the offset, the 0.8 scale and the 0.7 alpha its last run ended with,
  // so all three are reset.
  spriteRenderer->color = qv::Color::white();
  spriteRenderer->setSortingOrder(11);
  pic.setLocalPosition({0, 0, 0});
  pic.setLocalScale({0, 0, 0});
  qv::ObjRef<AppearImage> self(this);
  tween::scale(pic, 1.0f, 0.6f).onComplete([self, callback] {
    if (callback) callback();
    // The callback may have destroyed the object, so it is looked up again before the second
    // stage.
    AppearImage* me = self.get();
    if (!me || !me->spriteRenderer) return;
    qv::Transform& t = me->spriteRenderer->transform();
    // The rise ends last, at 0.5 + 0.8 = 1.3 s, against 0.9 s for the shrink and 1.0 s for the
    // fade, so its completion is the one that gives the object up.
    tween::localMoveY(t, 2.0f, 0.8f).setDelay(0.5f).onComplete([self] {
      AppearImage* a = self.get();
      if (!a) return;
      if (BoardPool* pool = BoardPool::Current())
        pool->AddToPool(a->gameObject(), 0);
      else
        qv::destroy(a->gameObject());
    });
    tween::scale(t, 0.8f, 0.4f).setDelay(0.5f);
    tween::fade(*me->spriteRenderer, 0.7f, 0.4f).setDelay(0.6f);
  });
}
