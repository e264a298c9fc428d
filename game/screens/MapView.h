#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {
class GameObject;
class Transform;
}  // namespace qv
class MapRoad;
class Node;

// One map page: a background that slides with the scroll, the map points the nodes sit on, and
// a lock overlay shown while the page's chapter is locked.
class MapView : public qv::Component {
 public:
  qv::Transform* backImage = nullptr;
  qv::Vec2 localPosition;
  std::vector<qv::Transform*> PointCollect;
  float deltaSize = 0.0f;
  std::vector<Node*> ListNodes;
  qv::GameObject* gameObjectMask = nullptr;
  // The road from node to node on this page, and the stretch on to the next page's first node
  // (shown from both pages); none: no road.
  MapRoad* road = nullptr;
  MapRoad* roadToNext = nullptr;

  void start() override;

  void UpdatePosition(float percent);
  void VisibleMask(bool isShow);
  bool CanClick() const;
  void SetBackImageByLeft();
  void SetBackImageByRight();
  void SetDataCurrentMap() {}

 private:
  void recordBack();
  bool recorded_ = false;
};
