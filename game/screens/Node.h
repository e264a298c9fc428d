#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"
#include "game/shared/Enums.h"

namespace qv {
class BoxCollider2D;
class GameObject;
class SpriteRenderer;
class TextMesh;
class Transform;
}  // namespace qv
class HeroController;

// One campaign node on the map: its plate, number and key boss, styled by its status. A tap
// counts only when the map has not scrolled between press and release.
class Node : public qv::Component,
             public qv::IPointerDownHandler,
             public qv::IPointerUpHandler,
             public qv::IPointerClickHandler {
 public:
  using StatusNode = Enums::StatusNode;

  qv::SpriteRenderer* spriteBoss = nullptr;
  qv::BoxCollider2D* collider2DNode = nullptr;
  qv::GameObject* btnEditNode = nullptr;
  qv::GameObject* effectNode = nullptr;
  qv::TextMesh* textNode = nullptr;
  qv::SpriteRenderer* imageNode = nullptr;
  HeroController* bossShape = nullptr;
  qv::Transform* bossContainer = nullptr;
  qv::Transform* bossEffect = nullptr;
  // Picture of the focus glow when the main bundle has no "FocusBoss" template.
  std::string focusMaterial = "focus_ring";
  StatusNode statusNode = StatusNode::Future;
  int32_t node = 0;
  qv::Vec2 checkPositionDragMap;

  // Names of the pictures chosen for the current status (the atlas may lack them).
  std::string plateSpriteName;
  std::string bossSpriteName;
  // The boss scale read from the node's record.
  float bossScale = 1.0f;

  // Builds a node object with its plate, number, boss holders, tap area and editor button.
  static Node* CreateDefault(qv::Transform* parent);

  void InitNode(int32_t node, StatusNode statusNode);
  int32_t GetNode() const { return node; }

  void onPointerDown(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;
  void onPointerClick(const qv::PointerEventData& data) override;

  // The press and tap handlers also used by the animated boss.
  void handleDown();
  void handleTap();
  void onEditNode();

  // World-units scale of the boss figures relative to map units.
  static constexpr float kBossFigureScale = 350.0f;
  static constexpr float kBossFigureFit = 0.4f;
  // The figure stands on the plate's upper edge (its origin is its middle).
  static constexpr float kFigureY = 170.0f;
  static constexpr float kBossSpriteScale = 150.0f;
  static constexpr float kFrontPointY = 230.0f;
  // Tap areas (map units): a node's plate, picture and number; the present node's reaches
  // over its focus ring (420 across).
  static constexpr float kTapWidth = 240.0f;
  static constexpr float kTapHeight = 300.0f;
  static constexpr float kPresentTapSize = 420.0f;
  static constexpr int kTapOrder = 5;

 private:
  void sortLayer(int order);
  void makeFocus();
  bool loadAnimatedBoss(const std::string& bundleKey, int32_t keyBoss);
  bool mapUnmoved() const;
  bool tapHandled_ = false;
};
