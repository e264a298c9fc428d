#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

class BossIcon;
class NumberImage;
namespace qv {
class Button;
class Renderer;
class SpriteAtlas;
class Text;
class Transform;
}  // namespace qv

// The campaign node popup: turn limit, rewards and one icon per boss; its play button starts
// the node's battle through the campaign map.
class PopupNode : public qv::Component, public qv::IPointerDownHandler {
 public:
  qv::Button* btnPlay = nullptr;
  NumberImage* numberImage = nullptr;
  qv::Transform* transformBossIcon = nullptr;
  qv::Text* txtExpBonus = nullptr;
  qv::Text* txtGoldBonus = nullptr;
  qv::Transform* transformMove = nullptr;
  // Makes one boss icon under the given parent; empty: the icon built in code.
  std::function<BossIcon*(qv::Transform& parent)> prefabMonsterIcon;
  int32_t node = 0;
  int32_t turnOfGame = 0;
  bool isDone = false;
  std::vector<int32_t> listBoss;
  bool IsClickPopup = false;
  nlohmann::json overrideConfig = nlohmann::json::object();

  // Digits and icon sprites; may be null.
  std::shared_ptr<qv::SpriteAtlas> atlas;
  qv::Renderer* renderer = nullptr;

  static constexpr float kIconSpacing = 300.0f;

  // Fills the popup for a node. A node without a record logs an error and leaves the popup as
  // it was.
  void InitPopup(int32_t node);
  void onPlayGame();
  void onPointerDown(const qv::PointerEventData& data) override;

  // The icons made by the last InitPopup, in boss order.
  const std::vector<BossIcon*>& Icons() const { return icons_; }

 protected:
  void awake() override;

 private:
  std::vector<BossIcon*> icons_;
};
