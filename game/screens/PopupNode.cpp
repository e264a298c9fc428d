/*
 * Fills a popup with one node's turn limit, bonuses and bosses, and keeps its power display
 * current. InitPopup reads the node's record, rebuilds the icons, sets isDone and calls showPower;
 * until that flag is set, update and the play button do nothing. Afterwards update redraws only
 * when UserInfo differs from the values last shown. A play press with enough power hands the node,
 * its bosses and its turn limit to the campaign map.
 */
#include "game/screens/PopupNode.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/effects/NumberImage.h"
#include "game/screens/BossIcon.h"
#include "game/screens/CampaignController.h"
#include "game/services/GameTexts.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameUtilities.h"

void PopupNode::awake() {
  if (btnPlay) btnPlay->onClick().addListener([this] { onPlayGame(); });
}

void PopupNode::InitPopup(int32_t nodeNumber) {
  std::optional<CampaignConfig> record = GameUtilities::GetInfoNode(nodeNumber);
  if (!record) {
    // A bad node number is reported and the popup keeps its old contents; the app goes on.
    qv::Log::error("ArgumentException: data node cannot be null. Parameter name: node is " +
                   std::to_string(nodeNumber));
    return;
  }
  // Members change only from here on, so the node, listBoss and turnOfGame that onPlayGame passes
  // together come from the same record.
  node = nodeNumber;
  turnOfGame = record->MaxTurn;
  overrideConfig = record->GetOverrideObject();
  const int32_t expBonus = record->GetGiftValue("exp_storage");
  const int32_t goldBonus = record->GetGiftValue("gold");
  qv::Log::info("goldGift " + std::to_string(goldBonus));
  if (txtExpBonus) txtExpBonus->setText(std::to_string(expBonus));
  if (txtGoldBonus) txtGoldBonus->setText(std::to_string(goldBonus));
  powerCost = record->PowerCost;
  shownPower_ = -1;
  if (numberImage) {
    BossIcon::EnsureDigitSlots(*numberImage, turnOfGame);
    numberImage->ShowNumber(turnOfGame, NumberImage::TypeAlign::Left, atlas.get(), "blue", "");
  }
  listBoss = record->GetListBossId();

  // The popup can be filled again for another node, so the icons of the previous fill go first;
  // otherwise both rows would show.
  for (BossIcon* old : icons_)
    qv::destroy(old->gameObject());
  icons_.clear();
  const int32_t count = static_cast<int32_t>(listBoss.size());
  for (int32_t k = 0; k < count; ++k) {
    int32_t level = 0;
    const std::string key = "boss" + std::to_string(k + 1);
    // Override keys count from 1: the boss at index 0 is "boss1". The contains test comes first
    // because operator[] on a non-const json object would insert a missing key. Without an entry
    // the level stays 0.
    if (overrideConfig.is_object() && overrideConfig.contains(key)) {
      const nlohmann::json& entry = overrideConfig[key];
      if (entry.is_object() && ConfigValue::Has(entry, "level"))
        level = ConfigValue::GetInt(entry, "level");
    }
    qv::Transform* parent = transformBossIcon ? transformBossIcon : &transform();
    BossIcon* icon =
        prefabMonsterIcon ? prefabMonsterIcon(*parent) : BossIcon::CreateDefault(*parent);
    // A factory that returns null costs only that icon, so icons_ can be shorter than listBoss.
    if (!icon) continue;
    icon->atlas = atlas;
    icon->renderer = renderer;
    qv::Transform& t = icon->transform();
    t.setLocalScale({1, 1, 1});
    // The row is laid out for one place more than there are bosses; transformMove is put one
    // spacing after the last icon below.
    t.setLocalPosition({GameUtilities::GetPosXForRow(k, count + 1, kIconSpacing), 0, 0});
    icon->InitIcon(listBoss[static_cast<size_t>(k)], level);
    icons_.push_back(icon);
  }
  if (!icons_.empty() && transformMove) {
    const float lastX = icons_.back()->transform().localPosition().x;
    transformMove->setLocalPosition({lastX + kIconSpacing, 200, 0});
  }
  isDone = true;
  showPower();
}

int32_t PopupNode::SecondsUntilPower(int32_t cost) {
  // Checked before the maximum, so a player who already holds enough gets 0 even when the cost is
  // above MaxPower.
  if (UserInfo::Power >= cost) return 0;
  if (cost > UserInfo::MaxPower) return -1;
  const int32_t missing = cost - UserInfo::Power;
  const int32_t toNext =
      std::clamp(UserInfo::kSecondsPerPower - UserInfo::TimerPower, 0, UserInfo::kSecondsPerPower);
  // The first missing point needs only the rest of the running period, each later one a full
  // period. With power 7, cost 10, a timer at 100 and 300 s per point: 200 + 2 * 300 = 800
  // seconds.
  return toNext + (missing - 1) * UserInfo::kSecondsPerPower;
}

std::string PopupNode::FormatWait(int32_t seconds) {
  seconds = std::max(0, seconds);
  char text[32];
  // 3599 gives "59:59" and 3725 gives "1:02:05"; negative input was raised to 0 and gives "00:00".
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  }
  return text;
}

void PopupNode::update() {
  if (!isDone) return;
  if (UserInfo::Power != shownPower_ || UserInfo::TimerPower != shownTimer_ ||
      UserInfo::MaxPower != shownMax_)
    showPower();
}

void PopupNode::showPower() {
  // Remembered before drawing, so update stays quiet until one of the three values changes again.
  shownPower_ = UserInfo::Power;
  shownTimer_ = UserInfo::TimerPower;
  shownMax_ = UserInfo::MaxPower;
  if (txtPowerCost)
    txtPowerCost->setText(
        GameTexts::Format("popup_power_cost", {{"cost", std::to_string(powerCost)}}));
  if (txtPowerHave)
    txtPowerHave->setText(GameTexts::Format(
        "popup_power_have",
        {{"power", std::to_string(UserInfo::Power)}, {"max", std::to_string(UserInfo::MaxPower)}}));
  std::string notice;
  if (!HasEnoughPower()) {
    const int32_t wait = SecondsUntilPower(powerCost);
    notice = wait < 0 ? GameTexts::Get("play_no_power_ever")
                      : GameTexts::Format("play_no_power", {{"time", FormatWait(wait)}});
  }
  if (btnPlay) {
    // Greyed while the power is short; it still takes presses, to say why.
    if (auto* image = btnPlay->gameObject()->getComponent<qv::Image>(); image && image->sprite)
      image->color = HasEnoughPower() ? qv::Color::white() : qv::Color{0.55f, 0.55f, 0.55f, 1};
  }
  // The timer can change without changing the notice, so the text is set only when it differs. An
  // empty notice hides the object.
  if (txtPlayNotice && notice != shownNotice_) {
    txtPlayNotice->setText(notice);
    txtPlayNotice->gameObject()->setActive(!notice.empty());
  }
  shownNotice_ = notice;
}

void PopupNode::onPlayGame() {
  if (!isDone) return;
  if (!HasEnoughPower()) {
    qv::Log::info("node " + std::to_string(node) + " needs " + std::to_string(powerCost) +
                  " power, the player has " + std::to_string(UserInfo::Power) +
                  ": the battle does not start");
    // Brings the notice up to date before it bounces, as power may have changed since the last
    // update.
    showPower();
    if (txtPlayNotice) {
      // A nudge: the notice bounces once.
      qv::Transform& t = txtPlayNotice->transform();
      // The scale is set outright, so repeated presses start from the same size instead of adding
      // up.
      t.setLocalScale({1.15f, 1.15f, 1});
      qv::tween::scale(t, 1.0f, 0.25f).setEase(qv::Ease::OutBack);
    }
    return;
  }
  if (auto* map = CampaignController::Instance()) map->OnPlayGame(node, listBoss, turnOfGame);
}

void PopupNode::onPointerDown(const qv::PointerEventData&) {
  IsClickPopup = true;
}
