/*
 * Shows the player's rating in the arena tab and sends a search request when one of its buttons is
 * pressed. awake and InitLayout both call BuildParts, which fills in just the parts still unset,
 * so they may run in either order. The status line tells whether the client was connected at the
 * moment of the press.
 */
#include "game/screens/ArenaController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/NumberImage.h"
#include "game/services/GameServerClient.h"
#include "game/services/ServerCommand.h"
#include "game/services/UserInfo.h"

namespace {
constexpr const char* kSearching = "Searching for an opponent...";
constexpr const char* kOffline = "Not connected to the game server";
}  // namespace

void ArenaController::awake() {
  Singleton<ArenaController>::awake();
  // Before the listeners, which need the buttons it makes.
  BuildParts();
  if (btnSearch) btnSearch->onClick().addListener([this] { onSearchArena(); });
  if (btnTop) btnTop->onClick().addListener([this] { onSearchArena(); });
  ShowRating();
}

void ArenaController::update() {
  // Short tabs (wide screens) shrink the parts so that they stay between the bars.
  if (!parts_) return;
  auto* rect = getComponent<qv::RectTransform>();
  if (!rect || rect->localRect().h <= 0) return;
  // A tab 580 high gives 580 / 1160 = 0.5; the lower bound keeps the parts from vanishing in a
  // very short tab.
  const float s = std::clamp(rect->localRect().h / kPartsHeight, 0.2f, 1.0f);
  // Written when it differs, so a steady size does not touch the transform each frame.
  if (std::abs(parts_->localScale().x - s) > 1e-4f) parts_->setLocalScale({s, s, 1});
}

void ArenaController::Show() {
  gameObject()->setActive(true);
  ShowRating();
}

void ArenaController::Hide() {
  gameObject()->setActive(false);
}

void ArenaController::ShowRating() {
  if (numberImage) {
    numberImage->ShowNumber(UserInfo::Elo, NumberImage::TypeAlign::Center, mainAtlas.get(), "", "");
  }
}

void ArenaController::onSearchArena() {
  GameServerClient* client = GameServerClient::Instance();
  const bool online = client && client->IsConnected();
  // The request goes to the client even without a connection; just the log and status text differ.
  if (client) client->HandleClientRequest(ServerCommand::SEARCH_ARENA, qv::proto::Object());
  qv::Log::info(std::string("onSearchArena") + (online ? "" : ": not connected"));
  if (txtStatus) txtStatus->setText(online ? kSearching : kOffline);
}

void ArenaController::onShowTop() {
  onSearchArena();
}

void ArenaController::InitLayout(qv::Transform* dockTransform, float vectorScale_x,
                                 float vectorScale_y, float vectorScale_z) {
  BuildParts();
  if (dockTransform) {
    qv::Vec3 p = transform().position();
    p.y = dockTransform->position().y;
    transform().setPosition(p);
  }
  if (transformImage) {
    transformImage->setLocalScale({vectorScale_x, vectorScale_y, vectorScale_z});
    // The width is divided by the scale so that the scaled picture stays 1536 wide: at 1.2 it is
    // 1280. A zero scale is left out of the division.
    if (auto* rect = transformImage->gameObject()->getComponent<qv::RectTransform>())
      rect->sizeDelta = {vectorScale_x != 0 ? 1536.0f / vectorScale_x : 1536.0f, 1400.0f};
  }
  if (btnSearch && dockBtnSearch) {
    btnSearch->transform().setLocalPosition({0, dockBtnSearch->localPosition().y, 0});
  }
}
