#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"
#include "game/services/UserInfo.h"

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
  // The node's power cost, the player's power, and (only while the power is short) why the play
  // button does not start the battle and when it will; each may be absent.
  qv::Text* txtPowerCost = nullptr;
  qv::Text* txtPowerHave = nullptr;
  qv::Text* txtPlayNotice = nullptr;
  int32_t powerCost = 0;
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
  // Starts the battle when the popup is filled and the player has the power it costs; else
  // says so on the popup and starts nothing (the server would not pay the battle).
  void onPlayGame();
  bool HasEnoughPower() const { return UserInfo::Power >= powerCost; }
  // Seconds until the player's power reaches `cost` at one point per 300 s (the next point
  // comes when the home's power timer reaches 00:00); 0 when it has; -1 when regeneration,
  // which stops at the maximum, never gets there.
  static int32_t SecondsUntilPower(int32_t cost);
  // "mm:ss", or "h:mm:ss" from an hour on.
  static std::string FormatWait(int32_t seconds);
  void onPointerDown(const qv::PointerEventData& data) override;

  // The icons made by the last InitPopup, in boss order.
  const std::vector<BossIcon*>& Icons() const { return icons_; }

 protected:
  void awake() override;
  // Follows the player's power while the popup is open.
  void update() override;

 private:
  void showPower();
  std::vector<BossIcon*> icons_;
  std::string shownNotice_;
  int32_t shownPower_ = -1;
  int32_t shownTimer_ = -1;
  int32_t shownMax_ = -1;
};
