/*
 * Ensures that a graphic's object has a RectTransform, adding one on awake if needed.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace qv {

void Graphic::awake() {
  if (!gameObject()->getComponent<RectTransform>()) gameObject()->addComponent<RectTransform>();
}

}  // namespace qv
