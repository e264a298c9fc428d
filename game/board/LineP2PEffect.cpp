/*
 * Places and animates a textured line between two points. StartLine stores the ends, sets the
 * markers and raises isStart; from then on update scrolls the texture each frame, while
 * UpdateParticle moves the current marker and turns its two particles towards the stored ends.
 */
#include "game/board/LineP2PEffect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

namespace {
// Turns the object about z so that its x axis points along from-to: from (0,0) to (0,2), atan2
// gives 90 degrees. A null object is skipped.
void face(qv::GameObject* object, qv::Vec3 from, qv::Vec3 to) {
  if (!object) return;
  const float angle = std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265f;
  object->transform().setEulerAngles({0, 0, angle});
}
}  // namespace

void LineP2PEffect::StartLine(qv::Vec3 start, qv::Vec3 end) {
  if (!lineRenderer) lineRenderer = gameObject()->getComponent<qv::LineRenderer>();
  startPos = start;
  endPos = end;
  if (startMarker) startMarker->transform().setLocalPosition(start);
  if (endMarker) endMarker->transform().setLocalPosition(end);
  face(ParticleStar.get(), start, end);
  if (lineRenderer) lineRenderer->setPositions(start, end);
  isStart = true;
}

void LineP2PEffect::UpdateParticle(qv::Vec3 current) {
  if (currentMarker) currentMarker->transform().setPosition(current);
  face(ParticleStarCurrent1.get(), current, startPos);
  face(ParticleStarCurrent2.get(), current, endPos);
}

void LineP2PEffect::update() {
  if (!isStart || !lineRenderer) return;
  const qv::Vec3 d = endPos - startPos;
  // A line of length 6 with textureLengthScale 3 takes 2 repeats, or 2 / 6 = 0.33 tiles per unit.
  // Zero length falls back to 1 to avoid dividing by zero.
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Tiling of length / textureLengthScale repeats over the whole line.
  lineRenderer->textureTilesPerUnit = length > 0 ? (length / textureLengthScale) / length : 1;
  lineRenderer->textureOffset -= qv::Time::deltaTime() * textureScrollSpeed;
}
