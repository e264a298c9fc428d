#pragma once

#include <functional>
#include <memory>

namespace qv {
class SceneManager;
class SpriteAtlas;
}  // namespace qv

// A development scene: a full board against a party of five colours and a boss that never acts,
// linked with the mouse. atlas gives the tile pictures (null: tiles without pictures).
class BoardTestScene {
 public:
  static constexpr const char* kName = "BoardTestScene";
  static void Register(qv::SceneManager& scenes,
                       std::function<std::shared_ptr<qv::SpriteAtlas>()> atlas);
};
