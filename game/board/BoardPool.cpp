/*
 * Builds the board's objects in code and recycles them by name. GetObjectFromPool hands out a free
 * entry or makes a new one, and AddToPool schedules the return; a generation number in the entry
 * keeps a late return from freeing an object that has been handed out again. Other board code
 * reaches the pool through a global current pointer, with a source function as fallback.
 */
#include "game/board/BoardPool.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/HexagonCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/board/AppearImage.h"
#include "game/board/CoverAnimation.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/LineP2PEffect.h"
#include "game/effects/ObjectMoving.h"
#include "game/shared/NamePrefabConfig.h"

namespace {
BoardPool* gCurrent = nullptr;
BoardPool::Source gSource = nullptr;

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// A pool set explicitly wins over the source. The source is asked on every call and its answer is
// not stored, so it may give a different pool later.
BoardPool* BoardPool::Current() {
  if (gCurrent) return gCurrent;
  return gSource ? gSource() : nullptr;
}
void BoardPool::SetSource(Source source) {
  gSource = source;
}
void BoardPool::SetCurrent(BoardPool* pool) {
  gCurrent = pool;
}

qv::GameObject* MakeBoardObject(const std::string& name, qv::Transform* parent) {
  qv::GameObject* go = parent ? qv::GameObject::create(name, parent) : qv::GameObject::create(name);
  // Objects start inactive and are switched on by GetObjectFromPool once they are fully wired;
  // prewarmed ones stay hidden until then.
  go->setActive(false);
  if (name == NamePrefabConfig::Hexa) {
    qv::GameObject* pic = qv::GameObject::create("Sprite", &go->transform());
    auto* sr = pic->addComponent<qv::SpriteRenderer>();
    sr->setSortingOrder(1);
    // Flat-topped cells 0.9 apart in columns and 0.99 in rows: a corner radius of 0.55 keeps
    // neighbours from overlapping.
    auto* col = go->addComponent<qv::HexagonCollider2D>();
    col->setRadius(0.55f);
    auto* tile = go->addComponent<HexaController>();
    tile->transformSprite = &pic->transform();
    tile->spriteImage = sr;
  } else if (name == NamePrefabConfig::HexBlocker) {
    auto* blocker = go->addComponent<HexBlocker>();
    for (int i = 0; i < 6; ++i) {
      qv::GameObject* wall =
          qv::GameObject::create("Wall " + std::to_string(i + 1), &go->transform());
      auto* sr = wall->addComponent<qv::SpriteRenderer>();
      sr->setSortingOrder(5);
      // Six steps of 60 degrees make a full turn, so the index in goBlocker also tells the side:
      // index 2 stands at -120 degrees.
      wall->transform().setLocalEulerAngles({0, 0, -60.0f * float(i)});
      wall->setActive(false);
      blocker->goBlocker[size_t(i)] = qv::ObjRef<qv::GameObject>(wall);
    }
  } else if (name == NamePrefabConfig::LightningLinked ||
             name == NamePrefabConfig::LightningLinked1) {
    auto* line = go->addComponent<qv::LineRenderer>();
    line->width = name == NamePrefabConfig::LightningLinked ? 0.12f : 0.2f;
    line->setSortingOrder(12);
    auto* fx = go->addComponent<LineP2PEffect>();
    fx->lineRenderer = line;
    qv::GameObject* marker = qv::GameObject::create("Current", &go->transform());
    fx->currentMarker = qv::ObjRef<qv::GameObject>(marker);
  } else if (name == NamePrefabConfig::AppearImagePrefab) {
    qv::GameObject* pic = qv::GameObject::create("Picture", &go->transform());
    auto* sr = pic->addComponent<qv::SpriteRenderer>();
    qv::GameObject* particle = qv::GameObject::create("Particle", &go->transform());
    auto* img = go->addComponent<AppearImage>();
    img->spriteRenderer = sr;
    img->transformParticle = &particle->transform();
  } else if (startsWith(name, NamePrefabConfig::EffectActive)) {
    go->addComponent<ObjectMoving>();
  } else if (name == NamePrefabConfig::SpineIce || name == NamePrefabConfig::SpineMud) {
    go->addComponent<CoverAnimation>();
  }
  // A name that matches no branch still gives a plain inactive object, not null.
  return go;
}

void CodeBoardPool::awake() {
  // The flag is read here and not again, so changing it after awake does not alter the
  // registration.
  if (registerAsCurrent) BoardPool::SetCurrent(this);
}

void CodeBoardPool::onDestroy() {
  // Cleared only while it still points here, so a pool destroyed after a newer one has registered
  // does not unregister the newer one.
  if (BoardPool::Current() == this) BoardPool::SetCurrent(nullptr);
}

qv::GameObject* CodeBoardPool::GetObjectFromPool(const std::string& name) {
  auto& list = lists_[name];
  for (Entry& e : list) {
    if (!e.inUse && e.object) {
      e.inUse = true;
      e.generation++;
      e.object->setActive(true);
      return e.object;
    }
  }
  qv::GameObject* go = MakeBoardObject(name, &transform());
  // A new entry starts in use at generation 1; a prewarmed one starts free at 0 and reaches 1 when
  // first handed out.
  list.push_back({go, true, 1});
  go->setActive(true);
  return go;
}

// Searches all lists by address. The result points into a vector that GetObjectFromPool and
// Prewarm may grow, so it must not be kept across frames; the delayed return looks the entry up
// again.
CodeBoardPool::Entry* CodeBoardPool::findEntry(qv::GameObject* object) {
  for (auto& [name, list] : lists_)
    for (Entry& e : list)
      if (e.object == object) return &e;
  return nullptr;
}

void CodeBoardPool::AddToPool(qv::GameObject* object, float delay) {
  if (!object) return;
  Entry* entry = findEntry(object);
  if (!entry) {
    // Not one of ours: park it hidden.
    object->setActive(false);
    return;
  }
  if (!entry->inUse) return;
  // Remembers which use this return belongs to. Say two returns are pending for generation 3: the
  // first frees the entry, and if it is then taken again it is at 4, so the second sees 4 against
  // 3 and does nothing.
  const int generation = entry->generation;
  qv::ObjRef<CodeBoardPool> self(this);
  qv::ObjRef<qv::GameObject> ref(object);
  qv::tween::delayedCall(delay, [self, ref, generation] {
    CodeBoardPool* pool = self.get();
    qv::GameObject* go = ref.get();
    if (!pool || !go) return;
    Entry* e = pool->findEntry(go);
    // Taken again since this give-back was asked for: leave it to its new user.
    if (!e || !e->inUse || e->generation != generation) return;
    e->inUse = false;
    // Users may have moved the object under another parent, whose destruction would take it along,
    // so it comes back under the pool. Scale and colour are not reset here; the next user sets
    // them, as AppearImage does.
    go->transform().setParent(&pool->transform(), false);
    go->setActive(false);
  });
}

// The copy is not entered in any list, so passing it to AddToPool hides it at once, whatever the
// delay, and it is not reused.
qv::GameObject* CodeBoardPool::InstantiateTemplate(const std::string& name, qv::Transform* parent) {
  return MakeBoardObject(name, parent);
}

void CodeBoardPool::Prewarm(const std::string& name, int count) {
  // Adds to what is already there: with 3 objects in the list and a count of 5, CountOf then gives
  // 8.
  auto& list = lists_[name];
  for (int i = 0; i < count; ++i)
    list.push_back({MakeBoardObject(name, &transform()), false, 0});
}

size_t CodeBoardPool::CountOf(const std::string& name) const {
  auto it = lists_.find(name);
  return it == lists_.end() ? 0 : it->second.size();
}

size_t CodeBoardPool::CountInUse(const std::string& name) const {
  auto it = lists_.find(name);
  if (it == lists_.end()) return 0;
  size_t n = 0;
  for (const Entry& e : it->second)
    n += e.inUse ? 1 : 0;
  return n;
}
