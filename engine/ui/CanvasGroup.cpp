/*
 * Combines opacity and input flags for an object by walking from it up through its parents and
 * folding in each enabled CanvasGroup on the way. Nothing is cached, so the cost grows with depth
 * and changes count at the next call.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace qv {

namespace {
template <class Fn>
void forGroups(const GameObject* object, Fn&& fn) {
  // A null object, or a chain without groups, leaves the callers' starting values: alpha 1 and
  // flags true.
  for (const GameObject* g = object; g; g = g->parent()) {
    for (const auto& c : g->components()) {
      if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->enabled()) {
        fn(*group);
      }
    }
  }
}
}  // namespace

float CanvasGroup::effectiveAlpha(const GameObject* object) {
  float a = 1;
  // Alphas of 0.5 and 0.4 along the chain give 0.2.
  forGroups(object, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::effectiveInteractable(const GameObject* object) {
  bool on = true;
  forGroups(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::effectiveBlocksRaycasts(const GameObject* object) {
  bool on = true;
  forGroups(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace qv
