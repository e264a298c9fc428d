#include "game/screens/PopupNode.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/effects/NumberImage.h"
#include "game/screens/BossIcon.h"
#include "game/screens/CampaignController.h"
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
  node = nodeNumber;
  turnOfGame = record->MaxTurn;
  overrideConfig = record->GetOverrideObject();
  const int32_t expBonus = record->GetGiftValue("exp_storage");
  const int32_t goldBonus = record->GetGiftValue("gold");
  qv::Log::info("goldGift " + std::to_string(goldBonus));
  if (txtExpBonus) txtExpBonus->setText(std::to_string(expBonus));
  if (txtGoldBonus) txtGoldBonus->setText(std::to_string(goldBonus));
  if (numberImage) {
    BossIcon::EnsureDigitSlots(*numberImage, turnOfGame);
    numberImage->ShowNumber(turnOfGame, NumberImage::TypeAlign::Left, atlas.get(), "blue", "");
  }
  listBoss = record->GetListBossId();

  for (BossIcon* old : icons_)
    qv::destroy(old->gameObject());
  icons_.clear();
  const int32_t count = static_cast<int32_t>(listBoss.size());
  for (int32_t k = 0; k < count; ++k) {
    int32_t level = 0;
    const std::string key = "boss" + std::to_string(k + 1);
    if (overrideConfig.is_object() && overrideConfig.contains(key)) {
      const nlohmann::json& entry = overrideConfig[key];
      if (entry.is_object() && ConfigValue::Has(entry, "level"))
        level = ConfigValue::GetInt(entry, "level");
    }
    qv::Transform* parent = transformBossIcon ? transformBossIcon : &transform();
    BossIcon* icon =
        prefabMonsterIcon ? prefabMonsterIcon(*parent) : BossIcon::CreateDefault(*parent);
    if (!icon) continue;
    icon->atlas = atlas;
    icon->renderer = renderer;
    qv::Transform& t = icon->transform();
    t.setLocalScale({1, 1, 1});
    t.setLocalPosition({GameUtilities::GetPosXForRow(k, count + 1, kIconSpacing), 0, 0});
    icon->InitIcon(listBoss[static_cast<size_t>(k)], level);
    icons_.push_back(icon);
  }
  if (!icons_.empty() && transformMove) {
    const float lastX = icons_.back()->transform().localPosition().x;
    transformMove->setLocalPosition({lastX + kIconSpacing, 200, 0});
  }
  isDone = true;
}

void PopupNode::onPlayGame() {
  if (!isDone) return;
  if (auto* map = CampaignController::Instance()) map->OnPlayGame(node, listBoss, turnOfGame);
}

void PopupNode::onPointerDown(const qv::PointerEventData&) {
  IsClickPopup = true;
}
