#pragma once

#include "engine/core/Component.h"

namespace qv {
class Text;
class TextMesh;
}  // namespace qv

// Shows an interface text that lives among world objects (the rewards popup's row of monsters)
// as world text: the interface text keeps the value, the world text draws it.
class WorldLabel : public qv::Component {
 public:
  qv::Text* source = nullptr;
  qv::TextMesh* target = nullptr;

 protected:
  void lateUpdate() override;
};
