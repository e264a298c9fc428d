/*
 * Builds and runs the tab where the player picks a monster, feeds it experience from a common
 * storage and pays gold to raise its level. Parts that were not supplied are made in code first;
 * InitData then wires the buttons once and fills the row of icons, and picking an icon rebuilds
 * the figure and the numbers. Points move at once in HeroData and UserInfo::ExpStorage, while the
 * server gets them in batches counted by expTransmission for the monster in monsterIdTransmission.
 * A batch belongs to one monster, so it is sent before another is served or an upgrade is
 * requested. Gold, experience and level change for an upgrade when the server's answer arrives.
 */
#include "game/screens/MonstersController.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "engine/input/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldView.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/HeroController.h"
#include "game/effects/NumberImage.h"
#include "game/screens/ButtonTransmissionExp.h"
#include "game/screens/ColorHelper.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/ScrollerListMonster.h"
#include "game/services/AnalyticsController.h"
#include "game/services/GameServerClient.h"
#include "game/services/PopUpController.h"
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
  // The rectangle is looked up before one is added, so an object that already has one is not given
  // a second.
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->sizeDelta = size;
  rect->anchoredPosition = at;
  return go;
}

qv::Text* makeText(qv::Transform* parent, const std::string& name, qv::Vec2 at,
                   qv::Text::Align align = qv::Text::Align::Center, float fontSize = 44,
                   qv::Vec2 size = {420, 64}) {
  auto* text = child(parent, name, at, size)->addComponent<qv::Text>();
  text->fontSize = fontSize;
  text->align = align;
  text->valign = qv::Text::VAlign::Middle;
  text->wrap = false;
  // Labels lie over buttons and bars; with raycastTarget off, a tap on the text goes to what is
  // under it.
  text->raycastTarget = false;
  return text;
}

// A picture (or a plain colour without one) in a rectangle.
qv::Image* makeImage(qv::Transform* parent, const std::string& name, qv::Vec2 at, qv::Vec2 size,
                     const std::shared_ptr<qv::Sprite>& sprite, qv::Color plain) {
  auto* image = child(parent, name, at, size)->addComponent<qv::Image>();
  image->sprite = sprite;
  // White leaves the sprite's own colours as they are. The plain colour counts only when there is
  // no sprite, which is why callers that already hold a sprite pass an empty one.
  image->color = sprite ? qv::Color::white() : plain;
  image->raycastTarget = false;
  return image;
}

qv::Button* makeButton(qv::Transform* parent, const std::string& name, qv::Vec2 at, qv::Vec2 size,
                       qv::Color color) {
  auto* go = child(parent, name, at, size);
  // This image gives the button its surface. Its colour is also what setButtonSprite later
  // remembers as the undimmed look when the button has no picture.
  go->addComponent<qv::Image>()->color = color;
  return go->addComponent<qv::Button>();
}

// What a button does, written on it when its sprite does not say it.
void caption(qv::Component* button, const std::string& text, qv::Vec2 at = {0, 0}) {
  qv::Text* label = makeText(&button->transform(), "Caption", at, qv::Text::Align::Center, 40);
  label->setText(text);
  label->color = {0.1f, 0.08f, 0.05f, 1};
}

// World effects shown under the figure's holder: particles fly in world units whatever the
// effect's scale, so they are made as large as that scale shows the rest of it.
void fitParticles(qv::GameObject* root) {
  const qv::Placement at = qv::RendererComponent::placementOf(root->transform());
  // The length of the placed x axis is the scale the effect is shown at, whatever its rotation: an
  // axis of (1.2, 1.6) gives k = 2, and a start speed of 1 to 3 becomes 2 to 6. The root's scale
  // must therefore be set before this runs.
  const float k = std::hypot(at.axisX.x, at.axisX.y);
  std::vector<qv::Transform*> open{&root->transform()};
  while (!open.empty()) {
    qv::Transform* t = open.back();
    open.pop_back();
    for (const auto& c : t->gameObject()->components()) {
      auto* particles = dynamic_cast<qv::ParticleSystem*>(c.get());
      if (!particles) continue;
      auto& settings = particles->settings();
      // The settings are multiplied in place, so a second call on the same effect would enlarge
      // its particles again. Call it once for each instance.
      settings.startSpeed = {settings.startSpeed.min * k, settings.startSpeed.max * k};
      settings.startSize = {settings.startSize.min * k, settings.startSize.max * k};
      settings.radius *= k;
      settings.gravity *= k;
    }
    for (qv::Transform* c : t->children())
      open.push_back(c);
  }
}

qv::Color kBarColour{0.35f, 0.8f, 1.0f, 1.0f};
// The roster background's outer colour.
qv::Color kBackdropColour{0.15f, 0.08f, 0.3f, 1.0f};
qv::Color kBonusColour{0.55f, 1.0f, 0.45f, 1.0f};

}  // namespace

qv::GameObject* MonstersController::makeObject(
    const std::shared_ptr<const qv::ObjectTemplate>& tmpl, const std::string& name,
    qv::Transform* parent) {
  if (tmpl && templates) {
    auto made = templates->instantiate(*tmpl, parent);
    if (made) return made.value();
    qv::Log::warning("MonstersController: template for " + name + " does not build");
  }
  // With no template, or one that fails to build, the caller still gets an empty named object and
  // can place it or add components without a null check.
  return child(parent, name);
}

void MonstersController::buildMissingParts() {
  loadArt();
  dressButtons();
  std::shared_ptr<qv::Sprite> fillSprite;
  if (assets) {
    if (auto texture = assets->texture("bar_exp_fill"))
      fillSprite = qv::Sprite::fromTexture(texture, 100);
  }
  qv::Transform* root = &transform();
  // Each part below is made only while its pointer is null. That keeps parts supplied from outside
  // and lets InitData and both InitLayout overloads call this method repeatedly without making
  // duplicates.
  if (!transformImage) {
    auto* go = child(root, "transformImage", {0, 0}, {1536, 1400});
    auto* image = go->addComponent<qv::Image>();
    image->raycastTarget = false;
    // The background falls back in three steps: the full picture, then the tinted "panel" sprite,
    // then a flat colour.
    if (auto texture = assets ? assets->texture("bgMonsters") : nullptr) {
      image->sprite = qv::Sprite::fromTexture(texture, 100);
    } else if ((image->sprite = artSprite({"panel"}))) {
      image->type = qv::Image::Type::Sliced;
      image->color = {0.55f, 0.45f, 0.75f, 1};
    } else {
      image->color = {0.16f, 0.12f, 0.22f, 1};
    }
    transformImage = &go->transform();
    // The "panel" fallback sets a sprite too, so the texture is asked for again: the backdrop
    // belongs to the full picture alone.
    if (image->sprite && assets && assets->texture("bgMonsters")) {
      // Where a tall screen shows more than the picture, its own dark edge colour goes on.
      auto* backdrop = child(root, "backdrop");
      backdrop->getComponent<qv::RectTransform>()->setStretch();
      auto* fill = backdrop->addComponent<qv::Image>();
      // The content's own edge colour when it has one: the picture fades into it.
      fill->sprite = artSprite({"bgMonstersEdge"});
      fill->color = fill->sprite ? qv::Color::white() : kBackdropColour;
      fill->raycastTarget = false;
      // Taking over the picture's sibling index puts the backdrop just before it in the child
      // order, so the picture is drawn on top.
      backdrop->transform().setSiblingIndex(go->transform().siblingIndex());
    }
  }
  if (!parts_) {
    // What is made here shrinks together on screens shorter than the roster.
    auto* go = child(root, "parts");
    go->getComponent<qv::RectTransform>()->setStretch();
    parts_ = &go->transform();
  }
  // From here on root means parts_. The background and its backdrop were hung on the tab itself
  // and so keep their size when update() shrinks the parts.
  root = parts_;
  if (!dockBossTransform)
    dockBossTransform = &child(root, "dockBossTransform", {0, 30})->transform();
  if (!bossTransform) {
    // The large monster is a world figure shown inside the interface; its holder enlarges it
    // to stand over the background's pedestal.
    auto* go = child(root, "bossTransform", {0, 30}, {600, 600});
    go->addComponent<qv::WorldView>();
    go->transform().setLocalScale({kFigureStageScale, kFigureStageScale, 1});
    bossTransform = &go->transform();
  }
  if (!transformInfoExp) transformInfoExp = &child(root, "transformInfoExp", {0, 0})->transform();
  if (!monsterTransforms) {
    monsterTransforms = &child(root, "monsterTransforms", {0, -590})->transform();
    // The entry holds the base y and a direction of -1: on a tall screen with a spread of 40 the
    // row moves down from -590 to -630. A row supplied from outside is not entered and stays where
    // its owner put it.
    spreadParts_.push_back(
        {qv::ObjRef<qv::GameObject>(monsterTransforms->gameObject()), -590.0f, -1.0f});
  }
  qv::Transform* info = transformInfoExp;
  if (!txtNamePet) {
    txtNamePet = makeText(root, "txtNamePet", {0, 610}, qv::Text::Align::Center, 64, {1200, 90});
    txtNamePet->outline = true;
    // Direction +1 moves the name up, away from the row: a spread of 40 puts it at 650.
    spreadParts_.push_back({qv::ObjRef<qv::GameObject>(txtNamePet->gameObject()), 610.0f, 1.0f});
  }
  if (!txtHp) {
    // The icon is made together with its number, so a txtHp supplied from outside gets no extra
    // icon.
    makeImage(info, "iconHp", {-470, -70}, {90, 90}, artSprite({"icon_hp"}),
              {0.9f, 0.25f, 0.3f, 1});
    txtHp = makeText(info, "txtHp", {-260, -70}, qv::Text::Align::Right, 52, {300, 70});
  }
  if (!txtBonusHp) {
    txtBonusHp = makeText(info, "txtBonusHp", {-20, -70}, qv::Text::Align::Left, 44, {160, 70});
    txtBonusHp->color = kBonusColour;
  }
  if (!txtDamage) {
    makeImage(info, "iconDamage", {90, -70}, {90, 90}, artSprite({"icon_damage"}),
              {1.0f, 0.6f, 0.2f, 1});
    txtDamage = makeText(info, "txtDamage", {300, -70}, qv::Text::Align::Right, 52, {300, 70});
  }
  if (!txtBonusDamage) {
    txtBonusDamage =
        makeText(info, "txtBonusDamage", {540, -70}, qv::Text::Align::Left, 44, {160, 70});
    txtBonusDamage->color = kBonusColour;
  }
  if (!imageExp) {
    // The gold rim around the bar, behind it.
    if (auto rim = artSprite({"bar_exp_frame"}))
      makeImage(info, "barExpFrame", {0, -150}, {960, 88}, rim, {});
    auto* frame = child(info, "barExp", {0, -150}, {900, 56});
    auto* back = frame->addComponent<qv::Image>();
    back->sprite = artSprite({"bar_exp_empty"});
    back->color = back->sprite ? qv::Color::white() : qv::Color{0.05f, 0.05f, 0.08f, 1};
    back->raycastTarget = false;
    // The fill slides left under the frame's edge.
    frame->addComponent<qv::RectMask>();
    // The fill is as wide as the masked frame. At x = 0 it covers the frame, and at x = -900 it is
    // clipped away completely.
    imageExp =
        makeImage(&frame->transform(), "imageExp", {0, 0}, {900, 56}, fillSprite, kBarColour);
  }
  if (!txtExp) {
    // The text is a sibling of the fill, not its child, so it stays centred while the fill slides.
    // Being made after the fill, it is drawn over it.
    txtExp = makeText(imageExp->transform().parent(), "txtExp", {0, 0}, qv::Text::Align::Center, 44,
                      {900, 56});
    txtExp->outline = true;
  }
  if (!imageExpIcon) {
    imageExpIcon = &makeImage(info, "imageExpIcon", {-560, -265}, {90, 90}, artSprite({"icon_exp"}),
                              kBarColour)
                        ->transform();
  }
  // On the storage icon's corner, drawn after it.
  if (!transformMaxExp) {
    if (auto badge = artSprite({"badge_exp_full"})) {
      transformMaxExp =
          makeImage(info, "transformMaxExp", {-510, -225}, {80, 80}, badge, {})->gameObject();
    } else {
      qv::Text* full =
          makeText(info, "transformMaxExp", {-560, -335}, qv::Text::Align::Center, 34, {140, 44});
      full->setText("FULL");
      full->color = {1, 0.3f, 0.3f, 1};
      full->outline = true;
      transformMaxExp = full->gameObject();
    }
    // Hidden until showExpInfo finds the storage at kStorageFull or above.
    transformMaxExp->setActive(false);
  }
  if (!txtExpStorage)
    txtExpStorage =
        makeText(info, "txtExpStorage", {-380, -265}, qv::Text::Align::Left, 52, {240, 70});
  if (!btnUpgrade) {
    // InitLayout keeps it 180 below the panel's own offset: it is placed so already.
    btnUpgrade = makeButton(info, "btnUpgrade", {0, -210}, {360, 128}, {1, 0.8f, 0.2f, 1});
    // This replaces the position given to makeButton with the formula InitLayout uses: with info
    // at y = 0 the button lands at -180.
    btnUpgrade->transform().setLocalPosition({0, info->localPosition().y - 180, 0});
    if (!spritesButton[4]) caption(btnUpgrade, "Upgrade");
    // The price beside the button, gold coin first.
    makeImage(&btnUpgrade->transform(), "iconGold", {240, 0}, {64, 64}, artSprite({"icon_gold"}),
              {1, 0.85f, 0.3f, 1});
  }
  if (!txtCostUpgrade) {
    txtCostUpgrade = makeText(&btnUpgrade->transform(), "txtCostUpgrade", {400, 0},
                              qv::Text::Align::Left, 48, {240, 64});
    txtCostUpgrade->color = {1, 0.88f, 0.4f, 1};
    txtCostUpgrade->outline = true;
  }
  if (!btnExpMax) {
    btnExpMax = makeButton(info, "btnExpMax", {420, -265}, {260, 130}, {1, 0.55f, 0.15f, 1});
    if (!spritesButton[2]) caption(btnExpMax, "Fill");
  }
  if (!buttonTransmissionExp) {
    // Between the experience bar's frame and the upgrade button, apart from both.
    auto* go = child(info, "buttonTransmissionExp", {160, -260},
                     spritesButton[0] ? qv::Vec2{128, 128} : qv::Vec2{260, 120});
    // InitData takes this image as the button's tapArea when none is set. Its raycastTarget then
    // doubles as the on/off state that TransmissionEnabled reads.
    go->addComponent<qv::Image>()->color = {0.3f, 0.85f, 0.3f, 1};
    buttonTransmissionExp = go->addComponent<ButtonTransmissionExp>();
    if (!spritesButton[0]) caption(buttonTransmissionExp, "Hold +1");
  }
  if (!scrollerListMonster) {
    auto* go = child(monsterTransforms, "scrollerListMonster", {0, 0}, {1536, 300});
    // Fully transparent: it gives the list a surface across its whole width without hiding the
    // background. Unlike the decorative images, its raycastTarget is not switched off.
    go->addComponent<qv::Image>()->color = {0, 0, 0, 0};
    scrollerListMonster = go->addComponent<ScrollerListMonster>();
  }
  // Checked apart from the scroller, because one supplied from outside may come without its
  // content. makeIcon hangs the icons on this transform.
  if (!scrollerListMonster->TransformContent) {
    scrollerListMonster->TransformContent =
        &child(&scrollerListMonster->transform(), "content")->transform();
  }
}

MonsterIcon* MonstersController::makeIcon(int32_t id) {
  qv::GameObject* go = makeObject(prefabMonsterIcon, "MonsterIcon" + std::to_string(id),
                                  scrollerListMonster->TransformContent);
  // A template that brings its own MonsterIcon is used as it is. Everything below builds an icon
  // on an object that has none.
  if (auto* icon = go->getComponent<MonsterIcon>()) return icon;
  auto* icon = go->addComponent<MonsterIcon>();
  if (auto* rect = go->getComponent<qv::RectTransform>()) rect->sizeDelta = {240, 240};
  if (!mainAtlas) {
    // Plain: a framed tile with its small bar and a tap button.
    icon->imageFrame = go->addComponent<qv::Image>();
    go->addComponent<qv::Button>();
    auto* fill = child(&go->transform(), "rawImageFill", {0, -100}, {200, 24});
    icon->rawImageFill = fill->addComponent<qv::Image>();
    icon->rawImageFill->color = kBarColour;
    return icon;
  }
  // Dressed: the picture inside the frame, the level at the bottom and the bar below.
  auto* tap = go->addComponent<qv::Image>();
  // An invisible image as large as the tile takes the taps. The picture and the frame above it
  // have raycasts off, so the whole tile reacts as one button.
  tap->color = {0, 0, 0, 0};
  go->addComponent<qv::Button>();
  // The picture, the hollow frame over it.
  icon->imageIcon =
      child(&go->transform(), "Icon", {0, 0}, {214, 214})->addComponent<qv::RawImage>();
  icon->imageIcon->raycastTarget = false;
  icon->imageIcon->color = {0.3f, 0.3f, 0.35f, 1};
  icon->imageFrame = makeImage(&go->transform(), "Frame", {0, 0}, {240, 240}, nullptr, {});
  // The icon borrows the atlas through plain pointers, so mainAtlas must outlive the icons. The
  // picture library is handed over as a shared pointer instead.
  icon->frameAtlas = mainAtlas.get();
  icon->digitAtlas = mainAtlas.get();
  icon->pictures = assets;
  auto* level = child(&go->transform(), "Level", {0, -62}, {120, 60});
  level->transform().setLocalScale({1.4f, 1.4f, 1});
  icon->numberImage = level->addComponent<NumberImage>();
  for (int i = 0; i < 2; ++i) {
    auto* digit = child(&level->transform(), "Digit" + std::to_string(i), {0, 0}, {30, 40});
    icon->numberImage->rawImages.push_back(digit->addComponent<qv::Image>());
    icon->numberImage->rawImages.back()->raycastTarget = false;
  }
  auto* bar = child(&go->transform(), "Exp", {0, -104}, {180, 18});
  auto* back = bar->addComponent<qv::Image>();
  back->sprite = artSprite({"bar_exp_empty"});
  back->color = back->sprite ? qv::Color::white() : qv::Color{0.05f, 0.05f, 0.08f, 1};
  back->raycastTarget = false;
  // Same arrangement as the large bar: the mask cuts off whatever part of the fill has slid out to
  // the left.
  bar->addComponent<qv::RectMask>();
  std::shared_ptr<qv::Sprite> fillSprite;
  if (auto texture = assets ? assets->texture("bar_exp_fill") : nullptr)
    fillSprite = qv::Sprite::fromTexture(texture, 100);
  icon->rawImageFill =
      makeImage(&bar->transform(), "Fill", {0, 0}, {180, 18}, fillSprite, kBarColour);
  return icon;
}

void MonstersController::InitData() {
  buildMissingParts();
  // Built again (a new profile): the old row goes, the buttons stay wired once.
  const bool wired = isDataReady;
  // The flag is set only after its old value was saved in wired; the other way round, the first
  // call would skip wiring the buttons.
  isDataReady = true;
  for (MonsterIcon* icon : monsterIcons)
    if (icon) qv::Object::destroy(icon->gameObject());
  // The selected icon was just destroyed. Left set, the pointer would be used to unfocus it, or
  // would make the new first icon look already selected.
  currentMonsterIcon = nullptr;
  // 1. Tap area, bar width, storage.
  if (!buttonTransmissionExp->tapArea)
    buttonTransmissionExp->tapArea = buttonTransmissionExp->getComponent<qv::Graphic>();
  // The width has to be known before step 4, because selecting the first icon places the bar with
  // it. It is the full travel of the fill, 900 for the bar made here.
  if (auto* rect = imageExp->getComponent<qv::RectTransform>()) deltaWidthBar = rect->sizeDelta.x;
  showExpStorage();
  // 2. The buttons.
  qv::ObjRef<MonstersController> self(this);
  if (!wired) {
    // The handlers hold an ObjRef rather than this, and do nothing once the controller is gone.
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
    // Entries without data are left out here, so the scroll range and the icon positions are
    // counted from the monsters that really get a slot.
    for (const auto& [id, data] : *UserInfo::ListMonster)
      if (data) monsters.push_back(data);
  }
  monsterIcons.clear();
  monsterIcons.reserve(monsters.size());
  scrollerListMonster->InitScoller(static_cast<int>(monsters.size()));
  // 4. The icons, spaced 280 from two slots left of the centre; the first is selected at once.
  for (size_t k = 0; k < monsters.size(); ++k) {
    const int32_t id = monsters[k]->GetID();
    MonsterIcon* icon = makeIcon(id);
    qv::GameObject* go = icon->gameObject();
    go->transform().setLocalScale({0.9f, 0.9f, 0.9f});
    // With a spacing of 280 the first icon sits at -560, the third at 0 and the fifth at 560.
    go->transform().setLocalPosition({(static_cast<float>(k) - 2) * kIconSpacing, 0, 0});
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
    // Selected only after its handlers are set and it is in the list. This also fills the figure,
    // the texts and the bar for the first time. With no monsters nothing is selected and the press
    // handlers return early.
    if (k == 0) handleMonsterIconAction(icon);
  }
}

void MonstersController::InitLayout(qv::Transform* dockTransform, float scaleX, float scaleY,
                                    float scaleZ, float bottomBarY) {
  buildMissingParts();
  if (dockTransform) {
    qv::Vec3 p = transform().position();
    // Only the height follows the dock; x and z keep their values. Without a dock the tab stays
    // where it is.
    p.y = dockTransform->position().y;
    transform().setPosition(p);
  }
  transformImage->setLocalScale({scaleX, scaleY, scaleZ});
  // The width is divided by the scale applied just above, so the shown width stays 1536: at scaleX
  // 1.25 it becomes 1228.8, and 1228.8 * 1.25 = 1536. A zero scale skips the division. The height
  // of 1400 is not compensated and grows with scaleY.
  if (auto* rect = transformImage->gameObject()->getComponent<qv::RectTransform>())
    rect->sizeDelta = {scaleX != 0 ? 1536.0f / scaleX : 1536.0f, 1400.0f};
  // Read after the tab has moved, since the dock made in buildMissingParts is its descendant and
  // moves with it.
  const float dockY = dockBossTransform->position().y;
  bossTransform->setPosition({bossTransform->position().x, dockY, bossTransform->position().z});
  transformInfoExp->setPosition(
      {transformInfoExp->position().x, dockY - 0.4f, transformInfoExp->position().z});
  // Depends on the new local y of transformInfoExp, so it must follow the line that moves that
  // panel.
  btnUpgrade->transform().setLocalPosition({0, transformInfoExp->localPosition().y - 180, 0});
  monsterTransforms->setPosition({0, bottomBarY, 0});
  qv::Vec3 local = monsterTransforms->localPosition();
  // The bottom bar's height is a world position, while the 170 is added in local units. This is
  // why the position is set first and then read back as a local one.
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
  // Needed before the call below, whose last argument already reads monsterTransforms.
  buildMissingParts();
  // The other overload adds 170 to the row again, so where local and world units are equal the row
  // keeps its height: -590 is passed as -760 and comes back to -590.
  InitLayout(dockTransform, vectorScale.x, vectorScale.y, vectorScale.z,
             monsterTransforms->position().y - 170);
}

void MonstersController::FocusMonster(int32_t monsterId) {
  // Stored before the search, so the id is kept even when no icon matches. In that case the
  // selection does not change.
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
    // Tapping the selected monster again ends here, so its figure is not rebuilt and no waiting
    // points are sent early.
    if (currentMonsterIcon->MonsterId == icon->MonsterId) return;
    currentMonsterIcon->UnFocusMonsterIcon();
  }
  // Points given to the previous monster go out now.
  if (gameObject()->activeInHierarchy()) {
    // The delayed send is cancelled first because its work is done right here. The batch still
    // goes to the previous monster, as it is sent with monsterIdTransmission and not with the icon
    // just tapped.
    stopRoutine(enumeratorUpdateServer);
    UpdateTransmissionExpToServer();
  }
  currentMonsterIcon = icon;
  icon->FocusMonsterIcon();
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(icon->MonsterId);
  // The stage is emptied before anything new is put on it, and the two pointers to what stood
  // there are dropped with it. showExpInfo at the end may add an effect to the same holder, so it
  // has to come later.
  GameUtilities::ClearTransform(*bossTransform);
  currentPetController = nullptr;
  goEffectUpgradePet = nullptr;
  if (data) {
    const std::string actorName = "Hero" + std::to_string(icon->MonsterId);
    // The callback has priority over the templates. If it returns null, the stage stays empty and
    // no template is tried.
    if (CreateMonsterActor) {
      currentPetController = CreateMonsterActor(icon->MonsterId, data->GetLevel(), bossTransform);
    } else if (templates && templates->contains(actorName)) {
      currentPetController = BattleFigures::CreateFigure(*templates, templates->find(actorName),
                                                         actorName, bossTransform);
    } else if (templates && std::find(missingFigures_.begin(), missingFigures_.end(),
                                      icon->MonsterId) == missingFigures_.end()) {
      // Reported once; the tab works without the figure.
      missingFigures_.push_back(icon->MonsterId);
      qv::Log::warning("MonstersController: no figure " + actorName + " in the main bundle");
    }
    if (currentPetController) {
      // Shown only: no tap or press handlers.
      currentPetController->ForceInitAnimation({}, {}, "", data->GetLevel());
      currentPetController->transform().setLocalPosition({0, 0, 0});
      currentPetController->transform().setLocalScale({kFigureScale, kFigureScale, kFigureScale});
      // Its colliders would sit in the world, not where the interface shows it.
      std::vector<qv::Transform*> open{&currentPetController->transform()};
      // Walks the figure and all its descendants with an explicit stack, since a collider may sit
      // on any of them.
      while (!open.empty()) {
        qv::Transform* t = open.back();
        open.pop_back();
        for (const auto& c : t->gameObject()->components())
          if (auto* collider = dynamic_cast<qv::Collider2D*>(c.get())) collider->setEnabled(false);
        for (qv::Transform* c : t->children())
          open.push_back(c);
      }
    }
  }
  // Without hero data the icon is focused and the stage is empty, but the texts and the bar are
  // not touched.
  if (!data) return;
  showAbilityInfo(*data);
  showExpInfo(*data, false);
}

void MonstersController::showLevelAndName(const HeroData& data) {
  std::string name;
  // Without a config the name stays empty and the title shows just the level.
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
  // Both values are cut to whole numbers before the bonus is taken, so the two shown numbers add
  // up to the next level's value. With a base of 50 and factors 1.25 and 1.5, 62.5 shows as 62,
  // the next level is 75 and the bonus reads "+13". A monster without a config shows 0 and "+0".
  const auto hp = static_cast<int32_t>(b1 * baseHp);
  const auto damage = static_cast<int32_t>(b1 * baseDamage);
  txtHp->setText(std::to_string(hp));
  txtDamage->setText(std::to_string(damage));
  txtBonusHp->setText("+" + std::to_string(static_cast<int32_t>(b2 * baseHp) - hp));
  txtBonusDamage->setText("+" + std::to_string(static_cast<int32_t>(b2 * baseDamage) - damage));
}

void MonstersController::showExpInfo(const HeroData& data, bool stopPulse) {
  // Zero means a full bar. It stays so at the last level, and when the required amount is not
  // positive.
  float barPosition = 0;
  // The last level is the one before kLevelLimit: there the next level would reach the limit, so
  // "Max" is shown and no requirement is asked for.
  if (data.GetLevel() + 1 < kLevelLimit) {
    const int32_t required = GameUtilities::GetRequireUpgradeByLevel(data.GetLevel() + 1);
    // The text is capped while the stored exp is not: 130 points toward 100 read "100/100".
    txtExp->setText(std::to_string(std::min<int64_t>(data.GetExp(), required)) + "/" +
                    std::to_string(required));
    txtCostUpgrade->setText(std::to_string(required));
    btnUpgrade->gameObject()->setActive(true);
    // The buttons are switched on first and switched off again below if the monster has enough exp
    // or the storage is empty. Each call sets the whole state, so the last one decides.
    showButtonTransmission(true, stopPulse);
    if (data.GetExp() < required) {
      // This changes only the look. The button still takes taps, and onUpgradeMonster checks the
      // exp again itself.
      setButtonSprite(btnUpgrade, 5, spriteUpgrade_);
    } else {
      showButtonTransmission(false, stopPulse);
      setButtonSprite(btnUpgrade, 4, spriteUpgrade_);
      showEffectPetUpgrade(data.GetID());
    }
    if (UserInfo::ExpStorage <= 0) showButtonTransmission(false, stopPulse);
    // The share of the width that is filled, minus the width: 30 of 120 points on a 900 wide bar
    // give 225 - 900 = -675. The division is done in double, as exp is not a whole multiple of the
    // requirement and may be large.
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
  // Surplus exp would push the fill out to the right: 150 of 120 gives +225, which is cut to 0.
  p.x = std::min(barPosition, 0.0f);
  imageExp->transform().setLocalPosition(p);
  if (currentMonsterIcon) currentMonsterIcon->ShowExp();
}

bool MonstersController::TransmissionEnabled() const {
  auto* tap = buttonTransmissionExp ? buttonTransmissionExp->tapArea : nullptr;
  // There is no separate flag: the tap area's raycastTarget, set by showButtonTransmission, is the
  // state. Without a button or a tap area the answer is false.
  return tap && tap->raycastTarget;
}

void MonstersController::setButtonSprite(qv::Component* button, int index, int& slot) {
  slot = index;
  qv::Image* image = button ? button->getComponent<qv::Image>() : nullptr;
  if (!image) return;
  // Odd slots are the "off" look of the slot before them.
  const bool on = index % 2 == 0;
  const auto& own = spritesButton[static_cast<size_t>(index)];
  // Flipping the lowest bit finds the partner: 0 and 1 are the transfer button, 2 and 3 the fill
  // button, 4 and 5 the upgrade button. So 5 leads to 4 and 4 leads to 5.
  const auto& pair = spritesButton[static_cast<size_t>(index ^ 1)];
  const qv::Color dim{0.5f, 0.5f, 0.55f, 1};
  if (own || pair) {
    // The slot's own picture comes first, then its partner's. If only picture 4 exists, slot 4
    // shows it in white and slot 5 shows the same picture greyed.
    image->sprite = own ? own : pair;
    // Without a picture of its own, the off look is the other one greyed.
    image->color = own || on ? qv::Color::white() : dim;
    return;
  }
  auto it = std::find_if(plainColours_.begin(), plainColours_.end(),
                         [&](const auto& entry) { return entry.first == image; });
  // The first colour seen for an image is kept as its base. Dimming the current colour instead
  // would darken it with every refresh: a red of 0.8 would go to 0.4 and then 0.2.
  if (it == plainColours_.end())
    it = plainColours_.insert(plainColours_.end(), {image, image->color});
  const qv::Color c = it->second;
  image->color = on ? c : qv::Color{c.r * dim.r, c.g * dim.g, c.b * dim.b, c.a};
}

void MonstersController::showButtonTransmission(bool show, bool stopPulse) {
  if (buttonTransmissionExp->tapArea) buttonTransmissionExp->tapArea->raycastTarget = show;
  btnExpMax->setInteractable(show);
  setButtonSprite(buttonTransmissionExp, show ? 0 : 1, spriteTransmission_);
  setButtonSprite(btnExpMax, show ? 2 : 3, spriteExpMax_);
  pulseExpMax_ = show;
  // While points are being handed over one by one, callers pass stopPulse, which stills this
  // button. The fill button goes on pulsing as long as it is enabled.
  pulseTransmission_ = show && !stopPulse;
  if (!show) {
    // update() no longer sets the scale once the pulse is off, so without this a button could stay
    // frozen up to 5% too large or too small.
    buttonTransmissionExp->transform().setLocalScale({1, 1, 1});
    btnExpMax->transform().setLocalScale({1, 1, 1});
  }
}

void MonstersController::showEffectPetUpgrade(int32_t monsterId) {
  // showExpInfo comes here on each refresh with enough exp, so the earlier effect is removed first
  // and they do not pile up.
  if (goEffectUpgradePet) qv::Object::destroy(goEffectUpgradePet);
  const std::string path = "Prefabs/GamePlay/HexagonZone" + std::to_string(monsterId);
  goEffectUpgradePet = nullptr;
  if (templates) {
    // Built-in templates go by their path or, read from the resource folder, by their name.
    for (const std::string& name : {path, "HexagonZone" + std::to_string(monsterId)}) {
      if (!templates->contains(name)) continue;
      auto made = templates->instantiate(name, bossTransform);
      if (made) goEffectUpgradePet = made.value();
      // The first name that is found settles it, even when it fails to build. The short name is
      // tried only if the full path is not there.
      break;
    }
  }
  if (!goEffectUpgradePet) {
    // An empty object stands in for the effect, so the lines below can place it and walk its
    // children without a check.
    goEffectUpgradePet = child(bossTransform, path);
  } else {
    // A world effect: as wide as the figure it surrounds, lying on the floor under it.
    goEffectUpgradePet->transform().setLocalScale(
        {kFigureScale, kFigureScale * kFloorSquash, kFigureScale});
    // After the scale is set, because the particle factor is read from the placed effect.
    fitParticles(goEffectUpgradePet);
  }
  goEffectUpgradePet->transform().setLocalPosition({0, 0, 0});
  // Only the direct children grow by half. This follows fitParticles, so the 1.5 is not part of
  // its factor.
  for (qv::Transform* c : goEffectUpgradePet->transform().children()) {
    qv::Vec3 s = c->localScale();
    c->setLocalScale({s.x * 1.5f, s.y * 1.5f, s.z * 1.5f});
  }
}

void MonstersController::update() {
  if (parts_) {
    // A height of zero means there is no layout yet; scale and spread then keep their values.
    if (auto* rect = getComponent<qv::RectTransform>(); rect && rect->localRect().h > 0) {
      const float h = rect->localRect().h;
      // A tab at three quarters of kPartsHeight shows the parts at 0.75. Below half the height the
      // scale stops at 0.5, and a taller tab leaves it at 1.
      const float s = std::clamp(h / kPartsHeight, 0.5f, 1.0f);
      if (std::abs(parts_->localScale().x - s) > 1e-4f) parts_->setLocalScale({s, s, 1});
      // Extra height is turned into distance instead of size. On shorter screens the value is 0,
      // which brings the spread parts back to their base places.
      spreadParts(std::max(0.0f, h - kPartsHeight) * kSpreadShare);
    }
  }
  // The enabled transfer buttons breathe to invite a press.
  const float t = static_cast<float>(engine()->clock().time());
  // The scale swings between 0.95 and 1.05, once in about 1.26 seconds (2 * pi / 5). Both buttons
  // use the same value and so move in step.
  const float s = 1.0f + 0.05f * std::sin(t * 5.0f);
  if (pulseTransmission_ && buttonTransmissionExp && !buttonTransmissionExp->IsHolding())
    buttonTransmissionExp->transform().setLocalScale({s, s, 1});
  if (pulseExpMax_ && btnExpMax) btnExpMax->transform().setLocalScale({s, s, 1});
}

void MonstersController::spreadParts(float spread) {
  // Only the parts made here, at the places they were made at.
  for (auto& [part, baseY, direction] : spreadParts_) {
    qv::GameObject* go = part.get();
    auto* rect = go ? go->getComponent<qv::RectTransform>() : nullptr;
    if (!rect) continue;
    // Worked out from the stored base and not from the current y, so calling it every frame does
    // not make the part drift.
    const float y = baseY + direction * spread;
    if (std::abs(rect->anchoredPosition.y - y) > 1e-3f) rect->anchoredPosition.y = y;
  }
}

void MonstersController::showExpStorage() {
  if (txtExpStorage) txtExpStorage->setText(std::to_string(UserInfo::ExpStorage));
}

qv::Vec3 MonstersController::localPointOf(qv::Transform& part) const {
  auto* own = getComponent<qv::RectTransform>();
  auto* other = part.gameObject()->getComponent<qv::RectTransform>();
  if (own && other && own->localRect().w > 0 && own->canvasRect().w > 0) {
    // Laid out: the part's centre on the canvas, back in this object's units.
    const qv::Rect a = own->canvasRect(), b = other->canvasRect();
    // Canvas units for one local unit of this object. If 1536 local units take up 768 on the
    // canvas, k is 0.5, and a part whose centre is 100 canvas units to the right is 200 local
    // units away.
    const float k = a.w / own->localRect().w;
    return {(b.x + b.w * 0.5f - a.x - a.w * 0.5f) / k, (b.y + b.h * 0.5f - a.y - a.h * 0.5f) / k,
            0};
  }
  // Without a laid out rectangle on either side, the plain transform positions are used.
  return transform().inverseTransformPoint(part.position());
}

void MonstersController::flyPoint() {
  if (!imageExpIcon || !imageExp) return;
  qv::GameObject* point = makeObject(prefabExpTransmission, "ExpTransmission", &transform());
  // A point made from a template is expected to bring its own look; the icon is added only when no
  // template is set.
  if (!prefabExpTransmission) {
    auto* image = point->addComponent<qv::Image>();
    image->sprite = artSprite({"icon_exp"});
    image->color = image->sprite ? qv::Color::white() : kBarColour;
    image->raycastTarget = false;
    if (auto* rect = point->getComponent<qv::RectTransform>()) rect->sizeDelta = {90, 90};
  }
  point->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  // The point is a direct child of this object, so localPointOf gives its position in the right
  // units.
  point->transform().setLocalPosition(localPointOf(*imageExpIcon));
  // It flies to the bar's frame, because the fill itself sits further left the emptier the bar is.
  qv::Transform* target = imageExp->transform().parent();
  const qv::Vec3 to = localPointOf(target ? *target : imageExp->transform());
  qv::ObjRef<qv::GameObject> ref(point);
  // The point may be gone before the 0.4 seconds are over, so the end of the flight looks it up
  // through a reference.
  qv::tween::localMove(point->transform(), to, 0.4f).onComplete([ref] {
    if (auto* go = ref.get()) qv::Object::destroy(go);
  });
  qv::tween::scale(point->transform(), 0.1f, 0.4f);
}

qv::Routine MonstersController::delayedSend(MonstersController* self, float delay) {
  co_await qv::WaitForSeconds(delay);
  self->UpdateTransmissionExpToServer();
}

void MonstersController::onTransmissonExp() {
  // Checked at every point, since the previous one may have filled the bar or emptied the storage
  // and so switched the transfer off.
  if (!TransmissionEnabled() || !currentMonsterIcon) return;
  monsterIdTransmission = currentMonsterIcon->MonsterId;
  expTransmission += 1;
  if (auto data = GameUtilities::GetHeroData(monsterIdTransmission)) {
    // The point moves on this device at once: one less in the storage and one more in the
    // monster's exp. The server hears of it later through expTransmission.
    UserInfo::ExpStorage -= 1;
    data->UpdateExp(1);
    showExpInfo(*data, true);
  }
  showExpStorage();
  flyPoint();
  // Quick points go out together, kSendDelay after the last one.
  stopRoutine(enumeratorUpdateServer);
  // Each point restarts the wait. Three points at 0, 0.1 and 0.2 seconds leave as one request for
  // 3 points, kSendDelay after 0.2.
  enumeratorUpdateServer = startRoutine(delayedSend(this, kSendDelay));
}

void MonstersController::OnReleaseTransmission() {
  if (!currentMonsterIcon) return;
  monsterIdTransmission = currentMonsterIcon->MonsterId;
  // Refreshing with stopPulse false lets the button pulse again, provided the transfer is still
  // possible.
  if (auto data = GameUtilities::GetHeroData(monsterIdTransmission)) showExpInfo(*data, false);
}

void MonstersController::onTransmissonExpToMax() {
  qv::Log::info("onTransmissonExpToMax");
  if (!currentMonsterIcon) return;
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(currentMonsterIcon->MonsterId);
  // From here on the storage holds at least one point, which the loop below relies on when it
  // takes a point before checking.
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
  // Takes points until the requirement is met or the storage runs out. With exp 40 and 100
  // required, a storage of 80 gives 60 and keeps 20, while a storage of 25 gives all 25. A monster
  // that already has enough takes none.
  while (data->GetExp() + taken < required) {
    taken += 1;
    UserInfo::ExpStorage -= 1;
    if (UserInfo::ExpStorage <= 0) break;
  }
  // Added and not assigned: single points still waiting for this same monster go out in the same
  // request.
  expTransmission += taken;
  // The loop ended either with enough exp or with an empty storage. Both keep the transfer off in
  // showExpInfo as well, so the buttons do not come back on at the end.
  showButtonTransmission(false, false);
  data->UpdateExp(taken);
  showExpStorage();
  qv::ObjRef<MonstersController> self(this);
  for (int i = 0; i < 5; ++i) {
    // Five points fly off at 0, 0.04, 0.08, 0.12 and 0.16 seconds, however many were taken; their
    // number is only for show.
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
  // With nothing waiting this does nothing, so callers can use it freely before changing the
  // monster or asking for an upgrade.
  if (expTransmission <= 0) return;
  qv::proto::Object param;
  param.putInt("exp", expTransmission).putInt("id", monsterIdTransmission);
  if (auto* client = GameServerClient::Instance()) {
    client->HandleClientRequest(ServerCommand::TRANSMISSION_EXP_TO_MONSTER, param);
  } else {
    qv::Log::warning("expTransmission: no game server connection, points kept on this device");
  }
  // Reset in both cases, as the points were already moved in HeroData and UserInfo. Without the
  // reset the next batch would count them again.
  expTransmission = 0;
  AnalyticsController::LogEvent("transmission_exp");
}

void MonstersController::onUpgradeMonster() {
  if (!currentMonsterIcon) return;
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(currentMonsterIcon->MonsterId);
  if (!data) return;
  // Logged before the checks on level, exp and gold, so it counts presses, including those that
  // lead to no request.
  AnalyticsController::LogEvent("upgrade_monster");
  if (data->GetLevel() + 1 >= kLevelLimit) return;
  const int32_t required = GameUtilities::GetRequireUpgradeByLevel(data->GetLevel() + 1);
  if (data->GetExp() < required) return;
  // The same number is both the exp needed and the price in gold: with 100 required, 120 exp and
  // 80 gold, the player gets this message and nothing is sent.
  if (UserInfo::Gold < required) {
    if (auto* popups = PopUpController::Instance()) {
      DataPopUp popup;
      popup.Title = "Not enough gold!";
      popup.Info = "You need " + std::to_string(required) + " gold for this upgrade.";
      popup.ColorText = ColorHelper::ColorGold;
      popup.ButtonText = "OK";
      popup.Callback = [] {
        // The controller is looked up again when the button is pressed, so the callback does not
        // hold a pointer from the time the message was opened.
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
  // Kept by value for the answer, because the player may have picked another monster by then.
  const int32_t id = data->GetID();
  qv::proto::Object param;
  param.putInt("id", id)
      .putLong("exp_storage", UserInfo::ExpStorage)
      .putLong("exp", data->GetExp());
  qv::ObjRef<MonstersController> self(this);
  // Nothing is taken off here. Until onUpgradeAnswer runs, gold, exp and level keep their old
  // values.
  client->HandleClientRequest(ServerCommand::UPGRADE_USER_MONSTER, param,
                              [self, id](const qv::proto::Object& answer) {
                                if (auto* me = self.get()) me->onUpgradeAnswer(id, answer);
                              });
}

void MonstersController::onUpgradeAnswer(int32_t monsterId, const qv::proto::Object& answer) {
  // A refused upgrade ends here with gold, exp and level unchanged.
  if (!GameUtilities::CheckStatusService(answer)) return;
  AnalyticsController::LogEvent("upgrade_monster_success");
  // Under the figure's holder, so it shows where the figure is shown.
  qv::GameObject* effect = makeObject(prefabEffectUpgrade, "EffectUpgrade", bossTransform);
  effect->transform().setPosition(bossTransform->position());
  effect->transform().setEulerAngles({-135, 0, 0});
  // Only an effect built from the template's slot needs fitting to the figure's size; the scale
  // comes first because fitParticles reads it.
  if (prefabEffectUpgrade) {
    effect->transform().setLocalScale({kFigureScale, kFigureScale, kFigureScale});
    fitParticles(effect);
  }
  qv::Object::destroy(effect, 2.0f);
  // Each value falls back to the current one, so a field left out of the answer changes nothing.
  // Gold is set before the monster is looked up, since it counts even if that monster is no longer
  // found.
  UserInfo::Gold = answer.getInt("gold", UserInfo::Gold);
  if (HandleGoldChanged) HandleGoldChanged();
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(monsterId);
  if (!data) return;
  data->SetExp(answer.getLong("exp", data->GetExp()));
  data->SetLevel(answer.getInt("level", data->GetLevel()));
  // The ready-to-upgrade effect belongs to the old level. If the remaining exp is enough for the
  // next one too, showExpInfo below makes a new effect.
  if (goEffectUpgradePet) {
    qv::Object::destroy(goEffectUpgradePet);
    goEffectUpgradePet = nullptr;
  }
  if (currentPetController) currentPetController->HeroLevelUp(data->GetLevel());
  // The stored exp and level are updated for the upgraded monster in any case; the texts and the
  // bar are redrawn only if it is still the selected one.
  if (currentMonsterIcon && currentMonsterIcon->MonsterId == monsterId) {
    showAbilityInfo(*data);
    showExpInfo(*data, false);
  }
}
