#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"

namespace qv {
class GameObject;
class LineRenderer;
}  // namespace qv

// A scrolling line between two points with markers at its ends and at a current point.
class LineP2PEffect : public qv::Component {
 public:
  qv::LineRenderer* lineRenderer = nullptr;
  float textureScrollSpeed = 8;
  float textureLengthScale = 3;
  qv::Vec3 startPos, endPos;
  bool isStart = false;
  qv::ObjRef<qv::GameObject> startMarker, endMarker, currentMarker;
  qv::ObjRef<qv::GameObject> ParticleStar, ParticleStarCurrent1, ParticleStarCurrent2;

  void StartLine(qv::Vec3 start, qv::Vec3 end);
  void UpdateParticle(qv::Vec3 currentTarget);

 protected:
  void update() override;
  void onDisable() override { isStart = false; }
};
