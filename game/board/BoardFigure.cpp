/*
 * Projectiles leave from the figure's own world position unless a derived figure overrides this.
 */
#include "game/board/BoardFigure.h"

#include "engine/core/Transform.h"

qv::Vec3 BoardFigure::GetTransformSourceProject() const {
  return transform().position();
}
