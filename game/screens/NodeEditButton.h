#pragma once

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

class Node;

// The node editor's button on a map node; shown only for editor builds.
class NodeEditButton : public qv::Component,
                       public qv::IPointerDownHandler,
                       public qv::IPointerClickHandler {
 public:
  Node* owner = nullptr;
  // Takes the press so that it is not the node's tap.
  void onPointerDown(const qv::PointerEventData&) override {}
  void onPointerClick(const qv::PointerEventData& data) override;
};
