#include "game/screens/MonstersController.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/HeroController.h"
#include "game/screens/ButtonTransmissionExp.h"
#include "game/screens/ColorHelper.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/PopUpController.h"
#include "game/screens/ScrollerListMonster.h"
#include "game/services/AnalyticsController.h"
#include "game/services/GameServerClient.h"
#include "game/services/ServerCommand.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "protocol/Object.h"

namespace {

// Parts made in code carry an interface rectangle so they lay out under the home's canvas.
qv::GameObject* child(qv::Transform* parent, const std::string& name, qv::Vec2 at = {},
                      qv::Vec2 size = {0, 0}) {
  qv::GameObject* go = qv::GameObject::create(name, parent);
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->sizeDelta = size;
  rect->anchoredPosition = at;
  return go;
}

qv::Text* makeText(qv::Transform* parent, const std::string& name, qv::Vec2 at,
                   qv::Text::Align align = qv::Text::Align::Center) {
  auto* text = child(parent, name, at, {420, 64})->addComponent<qv::Text>();
  text->fontSize = 44;
  text->align = align;
  text->valign = qv::Text::VAlign::Middle;
  text->wrap = false;
  return text;
}

qv::Button* makeButton(qv::Transform* parent, const std::string& name, qv::Vec2 at, qv::Vec2 size,
                       qv::Color color) {
  auto* go = child(parent, name, at, size);
  go->addComponent<qv::Image>()->color = color;
  return go->addComponent<qv::Button>();
}

}  // namespace

qv::GameObject* MonstersController::makeObject(
    const std::shared_ptr<const qv::ObjectTemplate>& tmpl, const std::string& name,
    qv::Transform* parent) {
  if (tmpl && templates) {
    auto made = templates->instantiate(*tmpl, parent);
    if (made) return made.value();
    qv::Log::warning("MonstersController: template for " + name + " does not build");
  }
  return child(parent, name);
}

void MonstersController::buildMissingParts() {
  qv::Transform* root = &transform();
  if (!transformImage) {
    auto* go = child(root, "transformImage", {0, 0}, {1536, 1400});
    go->addComponent<qv::Image>()->color = {0.16f, 0.12f, 0.22f, 1};
    transformImage = &go->transform();
  }
  if (!dockBossTransform)
    dockBossTransform = &child(root, "dockBossTransform", {0, 420})->transform();
  if (!bossTransform) bossTransform = &child(root, "bossTransform", {0, 420})->transform();
  if (!transformInfoExp) transformInfoExp = &child(root, "transformInfoExp", {0, -60})->transform();
  if (!monsterTransforms)
    monsterTransforms = &child(root, "monsterTransforms", {0, -560})->transform();
  qv::Transform* info = transformInfoExp;
  if (!imageExp) {
    auto* frame = child(info, "barExp", {0, -40}, {600, 44});
    frame->addComponent<qv::Image>()->color = {0.05f, 0.05f, 0.08f, 1};
    imageExp = child(&frame->transform(), "imageExp", {0, 0}, {600, 44})->addComponent<qv::Image>();
    imageExp->color = {0.35f, 0.8f, 1.0f, 1.0f};
  }
  if (!transformMaxExp) {
    transformMaxExp = child(info, "transformMaxExp", {-420, -100}, {60, 60});
    transformMaxExp->addComponent<qv::Image>()->color = {1, 0.3f, 0.3f, 1};
    transformMaxExp->setActive(false);
  }
  if (!txtNamePet) txtNamePet = makeText(info, "txtNamePet", {0, 160});
  if (!txtHp) txtHp = makeText(info, "txtHp", {-330, 70});
  if (!txtBonusHp) txtBonusHp = makeText(info, "txtBonusHp", {-130, 70});
  if (!txtDamage) txtDamage = makeText(info, "txtDamage", {130, 70});
  if (!txtBonusDamage) txtBonusDamage = makeText(info, "txtBonusDamage", {330, 70});
  if (!txtExp) txtExp = makeText(info, "txtExp", {0, -40});
  if (!imageExpIcon) {
    auto* go = child(info, "imageExpIcon", {-420, -170}, {70, 70});
    go->addComponent<qv::Image>()->color = {0.35f, 0.8f, 1.0f, 1.0f};
    imageExpIcon = &go->transform();
  }
  if (!txtExpStorage) txtExpStorage = makeText(info, "txtExpStorage", {-260, -170});
  if (!btnUpgrade)
    btnUpgrade = makeButton(info, "btnUpgrade", {0, -320}, {340, 120}, {1, 0.8f, 0.2f, 1});
  if (!txtCostUpgrade)
    txtCostUpgrade = makeText(&btnUpgrade->transform(), "txtCostUpgrade", {0, 0});
  if (!btnExpMax)
    btnExpMax = makeButton(info, "btnExpMax", {290, -170}, {220, 100}, {1, 0.55f, 0.15f, 1});
  if (!buttonTransmissionExp) {
    auto* go = child(info, "buttonTransmissionExp", {40, -170}, {220, 100});
    go->addComponent<qv::Image>()->color = {0.3f, 0.85f, 0.3f, 1};
    buttonTransmissionExp = go->addComponent<ButtonTransmissionExp>();
  }
  if (!scrollerListMonster) {
    auto* go = child(monsterTransforms, "scrollerListMonster", {0, 0}, {1536, 300});
    go->addComponent<qv::Image>()->color = {0, 0, 0, 0};
    scrollerListMonster = go->addComponent<ScrollerListMonster>();
  }
  if (!scrollerListMonster->TransformContent) {
    scrollerListMonster->TransformContent =
        &child(&scrollerListMonster->transform(), "content")->transform();
  }
}

void MonstersController::InitData() {
  buildMissingParts();
  // Built again (a new profile): the old row goes, the buttons stay wired once.
  const bool wired = isDataReady;
  isDataReady = true;
  for (MonsterIcon* icon : monsterIcons)
    if (icon) qv::Object::destroy(icon->gameObject());
  currentMonsterIcon = nullptr;
  // 1. Tap area, bar width, storage.
  if (!buttonTransmissionExp->tapArea)
    buttonTransmissionExp->tapArea = buttonTransmissionExp->getComponent<qv::Graphic>();
  if (auto* rect = imageExp->getComponent<qv::RectTransform>()) deltaWidthBar = rect->sizeDelta.x;
  showExpStorage();
  // 2. The buttons.
  qv::ObjRef<MonstersController> self(this);
  if (!wired) {
    buttonTransmissionExp->InitHandle(
        [self] {
          if (auto* me = self.get()) me->onTransmissonExp();
        },
        [self] {
          if (auto* me = self.get()) me->OnReleaseTransmission();
        });
    btnExpMax->onClick().addListener([self] {
      if (auto* me = self.get()) me->onTransmissonExpToMax();
    });
    btnUpgrade->onClick().addListener([self] {
      if (auto* me = self.get()) me->onUpgradeMonster();
    });
  }
  // 3. One slot per monster; the scroll range from the count.
  std::vector<std::shared_ptr<HeroData>> monsters;
  if (UserInfo::ListMonster) {
    for (const auto& [id, data] : *UserInfo::ListMonster)
      if (data) monsters.push_back(data);
  }
  monsterIcons.clear();
  monsterIcons.reserve(monsters.size());
  scrollerListMonster->InitScoller(static_cast<int>(monsters.size()));
  // 4. The icons, spaced 280 from two slots left of the centre; the first is selected at once.
  for (size_t k = 0; k < monsters.size(); ++k) {
    const int32_t id = monsters[k]->GetID();
    qv::GameObject* go = makeObject(prefabMonsterIcon, "MonsterIcon" + std::to_string(id),
                                    scrollerListMonster->TransformContent);
    go->transform().setLocalScale({0.9f, 0.9f, 0.9f});
    go->transform().setLocalPosition({(static_cast<float>(k) - 2) * kIconSpacing, 0, 0});
    auto* icon = go->getComponent<MonsterIcon>();
    if (!icon) {
      // Without a template: a framed tile with its small bar and a tap button.
      icon = go->addComponent<MonsterIcon>();
      if (auto* rect = go->getComponent<qv::RectTransform>()) rect->sizeDelta = {240, 240};
      icon->imageFrame = go->addComponent<qv::Image>();
      go->addComponent<qv::Button>();
      auto* fill = child(&go->transform(), "rawImageFill", {0, -100}, {200, 24});
      icon->rawImageFill = fill->addComponent<qv::Image>();
      icon->rawImageFill->color = {0.35f, 0.8f, 1.0f, 1.0f};
    }
    icon->InitIcon(id);
    icon->UnFocusMonsterIcon();
    icon->HandleMouseClick = [self](MonsterIcon* tapped) {
      if (auto* me = self.get()) me->handleMonsterIconAction(tapped);
    };
    if (auto* button = go->getComponent<qv::Button>()) {
      qv::ObjRef<MonsterIcon> iconRef(icon);
      button->onClick().addListener([iconRef] {
        if (auto* i = iconRef.get()) i->OnClickIcon();
      });
    }
    monsterIcons.push_back(icon);
    if (k == 0) handleMonsterIconAction(icon);
  }
}

void MonstersController::InitLayout(qv::Transform* dockTransform, float scaleX, float scaleY,
                                    float scaleZ, float bottomBarY) {
  buildMissingParts();
  if (dockTransform) {
    qv::Vec3 p = transform().position();
    p.y = dockTransform->position().y;
    transform().setPosition(p);
  }
  transformImage->setLocalScale({scaleX, scaleY, scaleZ});
  if (auto* rect = transformImage->gameObject()->getComponent<qv::RectTransform>())
    rect->sizeDelta = {scaleX != 0 ? 1536.0f / scaleX : 1536.0f, 1400.0f};
  const float dockY = dockBossTransform->position().y;
  bossTransform->setPosition({bossTransform->position().x, dockY, bossTransform->position().z});
  transformInfoExp->setPosition(
      {transformInfoExp->position().x, dockY - 0.4f, transformInfoExp->position().z});
  btnUpgrade->transform().setLocalPosition({0, transformInfoExp->localPosition().y - 180, 0});
  monsterTransforms->setPosition({0, bottomBarY, 0});
  qv::Vec3 local = monsterTransforms->localPosition();
  local.y += 170;
  monsterTransforms->setLocalPosition(local);
}

void MonstersController::Show() {
  gameObject()->setActive(true);
}

void MonstersController::Hide() {
  gameObject()->setActive(false);
}

void MonstersController::InitLayout(qv::Transform* dockTransform, qv::Vec3 vectorScale) {
  buildMissingParts();
  InitLayout(dockTransform, vectorScale.x, vectorScale.y, vectorScale.z,
             monsterTransforms->position().y - 170);
}

void MonstersController::FocusMonster(int32_t monsterId) {
  focusedMonsterId = monsterId;
  for (MonsterIcon* icon : monsterIcons) {
    if (icon && icon->MonsterId == monsterId) {
      handleMonsterIconAction(icon);
      return;
    }
  }
}

void MonstersController::handleMonsterIconAction(MonsterIcon* icon) {
  if (!icon) return;
  if (currentMonsterIcon) {
    if (currentMonsterIcon->MonsterId == icon->MonsterId) return;
    currentMonsterIcon->UnFocusMonsterIcon();
  }
  // Points given to the previous monster go out now.
  if (gameObject()->activeInHierarchy()) {
    stopRoutine(enumeratorUpdateServer);
    UpdateTransmissionExpToServer();
  }
  currentMonsterIcon = icon;
  icon->FocusMonsterIcon();
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(icon->MonsterId);
  GameUtilities::ClearTransform(*bossTransform);
  currentPetController = nullptr;
  goEffectUpgradePet = nullptr;
  if (data) {
    const std::string actorName = "Hero" + std::to_string(icon->MonsterId);
    if (CreateMonsterActor) {
      currentPetController = CreateMonsterActor(icon->MonsterId, data->GetLevel(), bossTransform);
    } else if (templates && templates->contains(actorName)) {
      currentPetController = BattleFigures::CreateFigure(*templates, templates->find(actorName),
                                                         actorName, bossTransform);
    }
    if (currentPetController) {
      // Shown only: no tap or press handlers.
      currentPetController->ForceInitAnimation({}, {}, "", data->GetLevel());
      currentPetController->transform().setLocalPosition({0, 0, 0});
      currentPetController->transform().setLocalScale({200, 200, 200});
    }
  }
  if (!data) return;
  showAbilityInfo(*data);
  showExpInfo(*data, false);
}

void MonstersController::showLevelAndName(const HeroData& data) {
  std::string name;
  if (auto config = GameUtilities::GetMonsterById(data.GetID())) name = config->Name;
  txtNamePet->setText("Level " + std::to_string(data.GetLevel()) + " " + name);
}

void MonstersController::showAbilityInfo(const HeroData& data) {
  showLevelAndName(data);
  float baseHp = 0, baseDamage = 0;
  if (auto config = GameUtilities::GetMonsterById(data.GetID())) {
    baseHp = static_cast<float>(config->Hp);
    baseDamage = static_cast<float>(config->Damage);
  }
  const float b1 = GameUtilities::CalcuBonusByLevel(data.GetLevel());
  const float b2 = GameUtilities::CalcuBonusByLevel(data.GetLevel() + 1);
  const auto hp = static_cast<int32_t>(b1 * baseHp);
  const auto damage = static_cast<int32_t>(b1 * baseDamage);
  txtHp->setText(std::to_string(hp));
  txtDamage->setText(std::to_string(damage));
  txtBonusHp->setText("+" + std::to_string(static_cast<int32_t>(b2 * baseHp) - hp));
  txtBonusDamage->setText("+" + std::to_string(static_cast<int32_t>(b2 * baseDamage) - damage));
}

void MonstersController::showExpInfo(const HeroData& data, bool stopPulse) {
  float barPosition = 0;
  if (data.GetLevel() + 1 < kLevelLimit) {
    const int32_t required = GameUtilities::GetRequireUpgradeByLevel(data.GetLevel() + 1);
    txtExp->setText(std::to_string(std::min<int64_t>(data.GetExp(), required)) + "/" +
                    std::to_string(required));
    txtCostUpgrade->setText(std::to_string(required));
    btnUpgrade->gameObject()->setActive(true);
    showButtonTransmission(true, stopPulse);
    if (data.GetExp() < required) {
      setButtonSprite(btnUpgrade, 5, spriteUpgrade_);
    } else {
      showButtonTransmission(false, stopPulse);
      setButtonSprite(btnUpgrade, 4, spriteUpgrade_);
      showEffectPetUpgrade(data.GetID());
    }
    if (UserInfo::ExpStorage <= 0) showButtonTransmission(false, stopPulse);
    if (required > 0)
      barPosition = static_cast<float>(
          static_cast<double>(data.GetExp()) / required * deltaWidthBar - deltaWidthBar);
  } else {
    txtExp->setText("Max");
    btnUpgrade->gameObject()->setActive(false);
    showButtonTransmission(false, stopPulse);
  }
  transformMaxExp->setActive(UserInfo::ExpStorage >= kStorageFull);
  qv::Vec3 p = imageExp->transform().localPosition();
  p.x = std::min(barPosition, 0.0f);
  imageExp->transform().setLocalPosition(p);
  if (currentMonsterIcon) currentMonsterIcon->ShowExp();
}

bool MonstersController::TransmissionEnabled() const {
  auto* tap = buttonTransmissionExp ? buttonTransmissionExp->tapArea : nullptr;
  return tap && tap->raycastTarget;
}

void MonstersController::setButtonSprite(qv::Button* button, int index, int& slot) {
  slot = index;
  if (!button) return;
  if (auto* image = button->getComponent<qv::Image>()) {
    if (spritesButton[static_cast<size_t>(index)])
      image->sprite = spritesButton[static_cast<size_t>(index)];
  }
}

void MonstersController::showButtonTransmission(bool show, bool stopPulse) {
  if (buttonTransmissionExp->tapArea) buttonTransmissionExp->tapArea->raycastTarget = show;
  btnExpMax->setInteractable(show);
  spriteTransmission_ = show ? 0 : 1;
  spriteExpMax_ = show ? 2 : 3;
  if (auto* image = buttonTransmissionExp->getComponent<qv::Image>()) {
    if (spritesButton[static_cast<size_t>(spriteTransmission_)])
      image->sprite = spritesButton[static_cast<size_t>(spriteTransmission_)];
  }
  int slot = 0;
  setButtonSprite(btnExpMax, spriteExpMax_, slot);
  pulseExpMax_ = show;
  pulseTransmission_ = show && !stopPulse;
  if (!show) {
    buttonTransmissionExp->transform().setLocalScale({1, 1, 1});
    btnExpMax->transform().setLocalScale({1, 1, 1});
  }
}

void MonstersController::showEffectPetUpgrade(int32_t monsterId) {
  if (goEffectUpgradePet) qv::Object::destroy(goEffectUpgradePet);
  const std::string name = "Prefabs/GamePlay/HexagonZone" + std::to_string(monsterId);
  goEffectUpgradePet = nullptr;
  if (templates && templates->contains(name)) {
    auto made = templates->instantiate(name, bossTransform);
    if (made) goEffectUpgradePet = made.value();
  }
  if (!goEffectUpgradePet) goEffectUpgradePet = child(bossTransform, name);
  goEffectUpgradePet->transform().setLocalPosition({0, 0, 0});
  for (qv::Transform* c : goEffectUpgradePet->transform().children()) {
    qv::Vec3 s = c->localScale();
    c->setLocalScale({s.x * 1.5f, s.y * 1.5f, s.z * 1.5f});
  }
}

void MonstersController::update() {
  // The enabled transfer buttons breathe to invite a press.
  const float t = static_cast<float>(engine()->clock().time());
  const float s = 1.0f + 0.05f * std::sin(t * 5.0f);
  if (pulseTransmission_ && buttonTransmissionExp && !buttonTransmissionExp->IsHolding())
    buttonTransmissionExp->transform().setLocalScale({s, s, 1});
  if (pulseExpMax_ && btnExpMax) btnExpMax->transform().setLocalScale({s, s, 1});
}

void MonstersController::showExpStorage() {
  if (txtExpStorage) txtExpStorage->setText(std::to_string(UserInfo::ExpStorage));
}

void MonstersController::flyPoint() {
  if (!imageExpIcon || !imageExp) return;
  qv::GameObject* point = makeObject(prefabExpTransmission, "ExpTransmission", &transform());
  point->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  point->transform().setPosition(imageExpIcon->position());
  qv::Transform* target = imageExp->transform().parent();
  const qv::Vec3 to = target ? target->position() : imageExp->transform().position();
  qv::ObjRef<qv::GameObject> ref(point);
  qv::tween::move(point->transform(), to, 0.4f).onComplete([ref] {
    if (auto* go = ref.get()) qv::Object::destroy(go);
  });
  qv::tween::scale(point->transform(), 0.1f, 0.4f);
}

qv::Routine MonstersController::delayedSend(MonstersController* self, float delay) {
  co_await qv::WaitForSeconds(delay);
  self->UpdateTransmissionExpToServer();
}

void MonstersController::onTransmissonExp() {
  if (!TransmissionEnabled() || !currentMonsterIcon) return;
  monsterIdTransmission = currentMonsterIcon->MonsterId;
  expTransmission += 1;
  if (auto data = GameUtilities::GetHeroData(monsterIdTransmission)) {
    UserInfo::ExpStorage -= 1;
    data->UpdateExp(1);
    showExpInfo(*data, true);
  }
  showExpStorage();
  flyPoint();
  // Quick points go out together, kSendDelay after the last one.
  stopRoutine(enumeratorUpdateServer);
  enumeratorUpdateServer = startRoutine(delayedSend(this, kSendDelay));
}

void MonstersController::OnReleaseTransmission() {
  if (!currentMonsterIcon) return;
  monsterIdTransmission = currentMonsterIcon->MonsterId;
  if (auto data = GameUtilities::GetHeroData(monsterIdTransmission)) showExpInfo(*data, false);
}

void MonstersController::onTransmissonExpToMax() {
  qv::Log::info("onTransmissonExpToMax");
  if (!currentMonsterIcon) return;
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(currentMonsterIcon->MonsterId);
  if (!data || data->GetLevel() + 1 >= kLevelLimit || UserInfo::ExpStorage <= 0) return;
  // Points still waiting for another monster go out first, so the batch is one monster's.
  if (expTransmission > 0 && monsterIdTransmission != currentMonsterIcon->MonsterId) {
    stopRoutine(enumeratorUpdateServer);
    UpdateTransmissionExpToServer();
  }
  monsterIdTransmission = currentMonsterIcon->MonsterId;
  const int32_t required = GameUtilities::GetRequireUpgradeByLevel(data->GetLevel() + 1);
  // Waiting single points are already in the monster's exp: only new ones count toward R.
  int32_t taken = 0;
  while (data->GetExp() + taken < required) {
    taken += 1;
    UserInfo::ExpStorage -= 1;
    if (UserInfo::ExpStorage <= 0) break;
  }
  expTransmission += taken;
  showButtonTransmission(false, false);
  data->UpdateExp(taken);
  showExpStorage();
  qv::ObjRef<MonstersController> self(this);
  for (int i = 0; i < 5; ++i) {
    qv::tween::delayedCall(0.04f * static_cast<float>(i), [self] {
      if (auto* me = self.get()) me->flyPoint();
    });
  }
  stopRoutine(enumeratorUpdateServer);
  UpdateTransmissionExpToServer();
  showExpInfo(*data, false);
}

void MonstersController::UpdateTransmissionExpToServer() {
  qv::Log::info("expTransmission " + std::to_string(expTransmission));
  if (expTransmission <= 0) return;
  qv::proto::Object param;
  param.putInt("exp", expTransmission).putInt("id", monsterIdTransmission);
  if (auto* client = GameServerClient::Instance()) {
    client->HandleClientRequest(ServerCommand::TRANSMISSION_EXP_TO_MONSTER, param);
  } else {
    qv::Log::warning("expTransmission: no game server connection, points kept on this device");
  }
  expTransmission = 0;
  AnalyticsController::LogEvent("transmission_exp");
}

void MonstersController::onUpgradeMonster() {
  if (!currentMonsterIcon) return;
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(currentMonsterIcon->MonsterId);
  if (!data) return;
  AnalyticsController::LogEvent("upgrade_monster");
  if (data->GetLevel() + 1 >= kLevelLimit) return;
  const int32_t required = GameUtilities::GetRequireUpgradeByLevel(data->GetLevel() + 1);
  if (data->GetExp() < required) return;
  if (UserInfo::Gold < required) {
    if (auto* popups = PopUpController::Instance()) {
      DataPopUp popup;
      popup.Title = "Not enough gold!";
      popup.Info = "You need " + std::to_string(required) + " gold for this upgrade.";
      popup.ColorText = ColorHelper::ColorGold;
      popup.ButtonText = "OK";
      popup.Callback = [] {
        if (auto* p = PopUpController::Instance()) p->HidePopUp();
      };
      popup.CanClose = true;
      popups->ShowAlert(popup);
    }
    return;
  }
  // Waiting points must reach the server before the upgrade it checks them against.
  stopRoutine(enumeratorUpdateServer);
  UpdateTransmissionExpToServer();
  auto* client = GameServerClient::Instance();
  if (!client) {
    qv::Log::warning("UpgradeUserMonster: no game server connection");
    return;
  }
  const int32_t id = data->GetID();
  qv::proto::Object param;
  param.putInt("id", id)
      .putLong("exp_storage", UserInfo::ExpStorage)
      .putLong("exp", data->GetExp());
  qv::ObjRef<MonstersController> self(this);
  client->HandleClientRequest(ServerCommand::UPGRADE_USER_MONSTER, param,
                              [self, id](const qv::proto::Object& answer) {
                                if (auto* me = self.get()) me->onUpgradeAnswer(id, answer);
                              });
}

void MonstersController::onUpgradeAnswer(int32_t monsterId, const qv::proto::Object& answer) {
  if (!GameUtilities::CheckStatusService(answer)) return;
  AnalyticsController::LogEvent("upgrade_monster_success");
  qv::GameObject* effect = makeObject(prefabEffectUpgrade, "EffectUpgrade", nullptr);
  effect->transform().setPosition(bossTransform->position());
  effect->transform().setEulerAngles({-135, 0, 0});
  if (!prefabEffectUpgrade) qv::Object::destroy(effect, 2.0f);
  UserInfo::Gold = answer.getInt("gold", UserInfo::Gold);
  if (HandleGoldChanged) HandleGoldChanged();
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(monsterId);
  if (!data) return;
  data->SetExp(answer.getLong("exp", data->GetExp()));
  data->SetLevel(answer.getInt("level", data->GetLevel()));
  if (goEffectUpgradePet) {
    qv::Object::destroy(goEffectUpgradePet);
    goEffectUpgradePet = nullptr;
  }
  if (currentPetController) currentPetController->HeroLevelUp(data->GetLevel());
  if (currentMonsterIcon && currentMonsterIcon->MonsterId == monsterId) {
    showAbilityInfo(*data);
    showExpInfo(*data, false);
  }
}
