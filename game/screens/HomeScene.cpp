#include "game/screens/HomeScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/board/CameraHelper.h"
#include "game/effects/NumberImage.h"
#include "game/screens/ArenaController.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeLayout.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MonstersController.h"
#include "game/screens/PopupNode.h"
#include "game/screens/TutorialNewbie.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"

namespace {

constexpr float kDesignWidth = HomeLayout::kDesignWidth;
// The painted background is drawn for the 1536 x 2248 design screen.
constexpr float kBackgroundHeight = 2248.0f;
constexpr float kCounterWidth = 420.0f;
constexpr float kCounterHeight = 110.0f;
constexpr float kSoundSize = 140.0f;
// The counters' row stands a little above the middle of its bar; the power timer goes under
// the power counter, inside the bar's plate.
constexpr float kCounterRowY = 22.0f;
constexpr float kPowerTimerY = -90.0f;  // from the power counter's middle
constexpr qv::Vec2 kTabSize{440, 176};
constexpr float kPopupPlayY = -310.0f;
constexpr qv::Vec2 kPopupSize{1300, 1100};
// The tutorial's line under the counters' bar and the notice over the tab bar: plates this
// tall, this far from their bar.
constexpr float kLineHeight = 96.0f;
constexpr float kLineGap = 12.0f;
constexpr float kMaskMargin = 1.05f;
constexpr qv::Vec2 kTop{0.5f, 1.0f};
constexpr qv::Vec2 kBottom{0.5f, 0.0f};
constexpr qv::Vec2 kCentre{0.5f, 0.5f};

const qv::Color kButtonFallback{0.85f, 0.75f, 0.4f, 1};
const qv::Color kPlateFallback{0.08f, 0.1f, 0.16f, 0.8f};

qv::GameObject* element(const std::string& name, qv::Transform& parent, qv::Vec2 size,
                        qv::Vec2 position, qv::Vec2 anchor = kCentre) {
  qv::GameObject* go = qv::GameObject::create(name, &parent);
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->setFixed(anchor, size, position);
  return go;
}

// A bar across the whole width of its parent, at its top or bottom edge.
qv::GameObject* band(const std::string& name, qv::Transform& parent, bool top, float height) {
  qv::GameObject* go = qv::GameObject::create(name, &parent);
  auto* rect = go->addComponent<qv::RectTransform>();
  const float edge = top ? 1.0f : 0.0f;
  rect->anchorMin = {0, edge};
  rect->anchorMax = {1, edge};
  rect->pivot = {0.5f, edge};
  rect->sizeDelta = {0, height};
  rect->anchoredPosition = {0, 0};
  return go;
}

qv::GameObject* stretched(const std::string& name, qv::Transform& parent, float top, float bottom) {
  qv::GameObject* go = qv::GameObject::create(name, &parent);
  auto* rect = go->addComponent<qv::RectTransform>();
  rect->setStretch();
  rect->sizeDelta = {0, -(top + bottom)};
  rect->anchoredPosition = {0, (bottom - top) * 0.5f};
  return go;
}

qv::Text* text(const std::string& name, qv::Transform& parent, qv::Vec2 size, qv::Vec2 position,
               float fontSize = 56) {
  qv::GameObject* go = element(name, parent, size, position);
  auto* t = go->addComponent<qv::Text>();
  t->fontSize = fontSize;
  t->align = qv::Text::Align::Center;
  t->valign = qv::Text::VAlign::Middle;
  t->outline = true;
  t->raycastTarget = false;
  return t;
}

// A picture of the main atlas; without it a flat rectangle of the fallback colour.
qv::Image* picture(const std::string& name, qv::Transform& parent, qv::Vec2 size, qv::Vec2 position,
                   const std::string& spriteName, qv::Color fallback) {
  qv::GameObject* go = element(name, parent, size, position);
  auto* image = go->addComponent<qv::Image>();
  image->raycastTarget = false;
  image->sprite = spriteName.empty() ? nullptr : HomeArt::Sprite(spriteName);
  image->color = image->sprite ? qv::Color::white() : fallback;
  // Plates with borders stretch without smearing their rims.
  if (image->sprite && image->sprite->hasBorder()) image->type = qv::Image::Type::Sliced;
  return image;
}

// A button whose sprite the home controller sets; its caption shows only while it has none.
qv::Button* button(const std::string& name, qv::Transform& parent, qv::Vec2 size, qv::Vec2 position,
                   const std::string& caption, const std::string& spriteName = {}) {
  qv::GameObject* go = element(name, parent, size, position);
  auto* image = go->addComponent<qv::Image>();
  image->color = kButtonFallback;
  auto* b = go->addComponent<qv::Button>();
  qv::Text* label = text("Caption", go->transform(), size, {0, 0}, 48);
  label->setText(caption);
  label->color = qv::Color{0.1f, 0.1f, 0.1f, 1};
  label->outline = false;
  if (!spriteName.empty()) {
    image->sprite = HomeArt::Sprite(spriteName);
    if (image->sprite) {
      image->color = qv::Color::white();
      label->gameObject()->setActive(false);
    }
  }
  return b;
}

// A picture of the main atlas on an object already laid out (a plate stretched over a bar).
qv::Image* fill(qv::GameObject* go, const std::string& spriteName, qv::Color fallback) {
  auto* image = go->addComponent<qv::Image>();
  image->raycastTarget = false;
  image->sprite = HomeArt::Sprite(spriteName);
  image->color = image->sprite ? qv::Color::white() : fallback;
  if (image->sprite && image->sprite->hasBorder()) image->type = qv::Image::Type::Sliced;
  return image;
}

// One entry of a bar's row: its width and what builds it at a given x in the row.
struct BarItem {
  float width;
  std::function<qv::GameObject*(qv::Transform& row, float x)> build;
};

// Builds a bar's entries side by side (HomeLayout::LayOutRow), shrunk alike when they do not
// fit the row.
void layOutRow(const std::vector<BarItem>& items, qv::Transform& row) {
  std::vector<float> widths;
  for (const BarItem& item : items)
    widths.push_back(item.width);
  const HomeLayout::Row placed = HomeLayout::LayOutRow(widths);
  for (std::size_t i = 0; i < items.size(); ++i) {
    qv::GameObject* go = items[i].build(row, placed.centres[i]);
    if (go && placed.scale < 1.0f) go->transform().setLocalScale({placed.scale, placed.scale, 1});
  }
}

NumberImage* digits(const std::string& name, qv::Transform& parent, qv::Vec2 position,
                    float scale) {
  qv::GameObject* go = element(name, parent, {200, 80}, position);
  go->transform().setLocalScale({scale, scale, 1});
  auto* number = go->addComponent<NumberImage>();
  for (int i = 0; i < 3; ++i) {
    qv::GameObject* digit = qv::GameObject::create("Digit" + std::to_string(i), &go->transform());
    auto* image = digit->addComponent<qv::Image>();
    image->raycastTarget = false;
    number->rawImages.push_back(image);
  }
  return number;
}

// One counter: a plate with its icon on the left and the number on it; without the plate
// picture, a plain plate with the icon picture.
qv::Text* counter(const std::string& name, qv::Transform& parent, float x,
                  const std::string& iconName, qv::Color iconFallback) {
  const qv::Vec2 size{kCounterWidth, kCounterHeight};
  qv::Image* plate = picture("Plate" + name, parent, size, {x, 0}, {}, kPlateFallback);
  plate->sprite = HomeArt::Sprite("counter" + name);
  if (plate->sprite) {
    plate->color = qv::Color::white();
  } else {
    if ((plate->sprite = HomeArt::Sprite("bgCounter"))) {
      plate->color = qv::Color::white();
      if (plate->sprite->hasBorder()) plate->type = qv::Image::Type::Sliced;
    }
    picture("Icon" + name, plate->transform(), {110, 110}, {-size.x * 0.5f + 50, 0}, iconName,
            iconFallback);
  }
  return text("txt" + name, plate->transform(), {size.x - 130, 100}, {55, 0});
}

PopupNode* buildPopup(qv::Transform& parent, const HomeScene::Settings& settings) {
  const bool framed = HomeArt::Sprite("bgPopupNode") != nullptr;
  qv::Image* panel = picture("PopupNode", parent, kPopupSize, {0, 0},
                             framed ? "bgPopupNode" : "popup", qv::Color{0.1f, 0.12f, 0.3f, 0.96f});
  panel->raycastTarget = true;  // a press on the panel belongs to the popup, not the map
  qv::GameObject* go = panel->gameObject();
  auto* popup = go->addComponent<PopupNode>();
  popup->atlas = settings.mainAtlas;
  popup->renderer = HomeArt::GetRenderer();
  const float top = kPopupSize.y * 0.5f;

  picture("Ribbon", go->transform(), {760, 178}, {0, top - 80}, "ribbonTitle",
          qv::Color{0, 0, 0, 0});
  qv::Text* moves = text("LabelMoves", go->transform(), {400, 90}, {-130, top - 70}, 60);
  moves->setText("Moves");
  popup->numberImage = digits("Turn", go->transform(), {150, top - 70}, 1.4f);

  popup->transformBossIcon =
      &element("BossIcons", go->transform(), {1200, 300}, {0, 160})->transform();
  popup->transformMove =
      &element("Move", *popup->transformBossIcon, {100, 100}, {0, 0})->transform();

  // Rewards, then what the battle costs in power and what the player has.
  picture("IconExp", go->transform(), {100, 100}, {-380, -75}, "icon_exp",
          qv::Color{0.5f, 0.87f, 0.92f, 1});
  popup->txtExpBonus = text("ExpBonus", go->transform(), {300, 90}, {-200, -75});
  picture("IconGold", go->transform(), {100, 100}, {120, -75}, "icon_gold",
          qv::Color{1, 0.84f, 0.31f, 1});
  popup->txtGoldBonus = text("GoldBonus", go->transform(), {300, 90}, {300, -75});
  picture("IconPower", go->transform(), {90, 90}, {-380, -185}, "icon_power",
          qv::Color{1, 0.92f, 0.23f, 1});
  popup->txtPowerCost = text("PowerCost", go->transform(), {300, 80}, {-190, -185}, 46);
  popup->txtPowerHave = text("PowerHave", go->transform(), {520, 80}, {300, -185}, 44);

  popup->btnPlay =
      button("btnPlay", go->transform(), {430, 165}, {0, kPopupPlayY}, "Play", "button_play");
  // Why the play button does not start the battle, and when it will.
  popup->txtPlayNotice = text("PlayNotice", go->transform(), {1100, 60}, {0, -430}, 44);
  popup->txtPlayNotice->color = qv::Color{1, 0.55f, 0.45f, 1};
  popup->txtPlayNotice->gameObject()->setActive(false);
  // The tutorial's hand over the play button: the map's overlay draws under the interface.
  qv::Image* hand = picture(TutorialNewbie::kPopupHandName, go->transform(), {144, 192},
                            {-120, kPopupPlayY - 80}, "hand", qv::Color{1, 1, 1, 0});
  hand->gameObject()->setActive(false);
  return popup;
}

// A line of text on a dark plate across the middle of a bar's edge, hidden until used.
qv::Text* lineOnPlate(const std::string& name, qv::Transform& canvas, bool underTop) {
  qv::GameObject* plate = band(name, canvas, underTop, kLineHeight);
  auto* rect = plate->getComponent<qv::RectTransform>();
  const float fromEdge =
      (underTop ? HomeLayout::kTopBarHeight : HomeLayout::kTabBarHeight) + kLineGap;
  rect->anchoredPosition = {0, underTop ? -fromEdge : fromEdge};
  // The plate spans the design width, not the whole of a wide screen.
  rect->anchorMin.x = rect->anchorMax.x = 0.5f;
  rect->sizeDelta.x = kDesignWidth - 2 * HomeLayout::kRowMargin;
  auto* image = plate->addComponent<qv::Image>();
  image->color = qv::Color{0.04f, 0.03f, 0.12f, 0.78f};
  image->raycastTarget = false;
  if ((image->sprite = HomeArt::Sprite("bgCounter"))) {
    image->color = qv::Color{1, 1, 1, 0.92f};
    if (image->sprite->hasBorder()) image->type = qv::Image::Type::Sliced;
  }
  qv::Text* line = text("Text", plate->transform(),
                        {kDesignWidth - 2 * HomeLayout::kRowMargin - 80, 80}, {0, 0}, 46);
  line->wrap = false;
  plate->setActive(false);
  return line;
}

// The painted background lives in the world, behind the map (the interface draws over the
// world); its parent turns design pixels into world units the way the canvas does.
qv::SpriteRenderer* buildBackground(const HomeLayout& shape) {
  qv::GameObject* holder = qv::GameObject::create("HomeBackground");
  const float k = shape.worldPerCanvasUnit;
  // The design screen, grown (both ways alike) where the canvas is wider than its picture
  // would cover even at the background's own scale.
  const float background = HomeController::ScalesForRatio(GameStatic::ScaleRatio).background;
  const float grow = std::max({1.0f, shape.canvasWidth / (kDesignWidth * background),
                               shape.canvasHeight / (kBackgroundHeight * background)});
  holder->transform().setLocalScale({k, k, 1});
  qv::GameObject* image = qv::GameObject::create("ImageHome", &holder->transform());
  auto* sprite = image->addComponent<qv::SpriteRenderer>();
  sprite->setSortingOrder(-1000);
  std::shared_ptr<qv::Sprite> painted = HomeArt::Sprite("bgHome");
  qv::Color tint = qv::Color::white();
  if (!painted) {
    painted = HomeArt::Solid();
    tint = qv::Color{0.15f, 0.3f, 0.2f, 1};
  }
  if (painted) {
    // Stretched over the design screen whatever its pixel size.
    auto design = std::make_shared<qv::Sprite>(*painted);
    design->pixelsPerUnit = 1.0f;
    sprite->sprite = design;
    holder->transform().setLocalScale(
        {k * grow * kDesignWidth / static_cast<float>(std::max(1, painted->w)),
         k * grow * kBackgroundHeight / static_cast<float>(std::max(1, painted->h)), 1});
  }
  sprite->color = tint;
  return sprite;
}

}  // namespace

void HomeScene::Register(qv::SceneManager& scenes) {
  Register(scenes, Settings());
}

void HomeScene::Register(qv::SceneManager& scenes, Settings settings) {
  scenes.registerScene("HomeScene", [settings](qv::Scene& scene) { Build(scene, settings); });
}

void HomeScene::Build(qv::Scene&, const Settings& given) {
  Settings settings = given;
  if (settings.renderer) HomeArt::SetRenderer(settings.renderer);
  if (!settings.mainAtlas) settings.mainAtlas = HomeArt::MainAtlas();
  // The layout follows the screen's shape; a battle may have measured it already.
  if (GameStatic::ScaleRatio <= 0.0f) {
    if (const qv::Camera* camera = qv::Camera::main()) {
      GameStatic::ScaleRatio =
          CameraHelper::RoundRatio(camera->pixelWidth(), camera->pixelHeight());
    }
  }
  const HomeLayout shape = HomeLayout::Current();

  qv::SpriteRenderer* imageHome = buildBackground(shape);

  qv::GameObject* root = qv::GameObject::create("HomeCanvas");
  // Everything is wired before the controllers wake up.
  root->setActive(false);
  HomeLayout::Configure(*root->addComponent<qv::Canvas>());
  qv::Transform& canvas = root->transform();

  // The views' anchor: world y 0 is the middle of the screen, between the two bars.
  qv::GameObject* dock = element("DockCampaign", canvas, {10, 10}, {0, 0});

  qv::GameObject* mainView = stretched("MainView", canvas, 0, 0);
  auto* views = mainView->addComponent<MainViewController>();
  qv::GameObject* campaignView = stretched("Campaign", mainView->transform(), 0, 0);
  auto* campaign = campaignView->addComponent<CampaignController>();
  campaign->spriteLoader = HomeArt::MapSprites();
  campaign->setBossTemplates(std::make_shared<TemplatePoolFactory>(HomeArt::Registry()));
  qv::GameObject* monstersView = stretched("Monsters", mainView->transform(),
                                           HomeLayout::kTopBarHeight, HomeLayout::kTabBarHeight);
  auto* monsters = monstersView->addComponent<MonstersController>();
  // The roster dresses itself from the main bundle; it shares the pictures loaded here.
  monsters->assets = HomeArt::Library();
  monstersView->setActive(false);
  qv::GameObject* arenaView = stretched("Arena", mainView->transform(), HomeLayout::kTopBarHeight,
                                        HomeLayout::kTabBarHeight);
  auto* arena = arenaView->addComponent<ArenaController>();
  text("ArenaTitle", arenaView->transform(), {1200, 200}, {0, 0}, 80)->setText("Arena");
  arenaView->setActive(false);
  views->campaignController = campaign;
  views->monstersController = monsters;
  views->arenaController = arena;

  auto* home = root->addComponent<HomeController>();
  home->mainAtlas = settings.mainAtlas;
  home->imageHome = imageHome;

  // The counters' bar: its plate fills it; the row holds the counters and the buttons, left to
  // right, each taking its share of the row (a new entry makes room for itself).
  qv::GameObject* top = band("TopBar", canvas, true, HomeLayout::kTopBarHeight);
  stretched("BgTopBar", top->transform(), 0, 0);
  fill(top->transform().find("BgTopBar")->gameObject(), "bgTopBar", qv::Color{0, 0, 0, 0});
  qv::GameObject* counters =
      element("Counters", top->transform(), {kDesignWidth, kCounterHeight}, {0, kCounterRowY});
  const std::vector<BarItem> topItems = {
      {kCounterWidth,
       [&](qv::Transform& row, float x) {
         home->txtGem = counter("Gem", row, x, "icon_gem", qv::Color{0.4f, 0.9f, 0.6f, 1});
         return home->txtGem->transform().parent()->gameObject();
       }},
      {kCounterWidth,
       [&](qv::Transform& row, float x) {
         home->txtGold = counter("Gold", row, x, "icon_gold", qv::Color{1, 0.84f, 0.31f, 1});
         return home->txtGold->transform().parent()->gameObject();
       }},
      {kCounterWidth,
       [&](qv::Transform& row, float x) {
         home->txtPower = counter("Power", row, x, "icon_power", qv::Color{1, 0.92f, 0.23f, 1});
         qv::Transform& plate = *home->txtPower->transform().parent();
         // Under the counter, clear of the bar's rim.
         home->TxtPowerTimer = text("TxtPowerTimer", plate, {300, 50}, {55, kPowerTimerY}, 40);
         return plate.gameObject();
       }},
      {kSoundSize,
       [&](qv::Transform& row, float x) {
         home->btnMuteSound =
             button("btnMuteSound", row, {kSoundSize, kSoundSize}, {x, 0}, "Sound", "sound");
         return home->btnMuteSound->gameObject();
       }},
  };
  layOutRow(topItems, counters->transform());

  qv::GameObject* bar = band("TabBar", canvas, false, HomeLayout::kTabBarHeight);
  stretched("BgTabBar", bar->transform(), 0, 0);
  fill(bar->transform().find("BgTabBar")->gameObject(), "bgTabBar", qv::Color{0, 0, 0, 0});
  const std::vector<BarItem> tabs = {
      {kTabSize.x,
       [&](qv::Transform& row, float x) {
         home->btnMonsters =
             button("btnMonster", row, kTabSize, {x, 0}, "Monsters", "btnMonster0001");
         return home->btnMonsters->gameObject();
       }},
      {kTabSize.x,
       [&](qv::Transform& row, float x) {
         home->btnCampaign =
             button("btnCampaign", row, kTabSize, {x, 0}, "Campaign", "btnCampaign0002");
         return home->btnCampaign->gameObject();
       }},
      {kTabSize.x,
       [&](qv::Transform& row, float x) {
         home->btnArena = button("btnArena", row, kTabSize, {x, 0}, "Arena", "btnArena0001");
         return home->btnArena->gameObject();
       }},
  };
  layOutRow(tabs, bar->transform());
  home->TransformBar = &bar->transform();
  home->dockCampaign = &dock->transform();
  home->mainViewController = views;

  // The first-time help's line and the notice, then above everything the node popup, centred
  // on the map.
  home->txtTutorialCaption = lineOnPlate("TutorialCaption", canvas, true);
  home->txtNotice = lineOnPlate("Notice", canvas, false);
  campaign->popupNode = buildPopup(canvas, settings);
  campaign->popupNode->gameObject()->setActive(false);

  // World objects: where the popup's play button shows (the tutorial points there) and the
  // bottom anchor.
  qv::GameObject* dockTutorial = qv::GameObject::create("DockTutorial");
  dockTutorial->transform().setPosition({0, kPopupPlayY * shape.worldPerCanvasUnit, 0});
  home->DockTutorial = &dockTutorial->transform();
  home->TransformBot = &qv::GameObject::create("Bot", &dock->transform())->transform();

  // The tap catcher behind the node popup: sized in map units by the home controller for the
  // map's height (the design width, 1400 x the view scale high), it is stretched here to cover
  // just the screen (bars included, which draw over it) from its top edge down; no more, as
  // every covered pixel is blended.
  qv::GameObject* maskRoot = qv::GameObject::create("MaskHandleEvent");
  const float worldPerUnit = CampaignController::WorldPerMapUnit();
  const float screenHeight = 2 * qv::Camera::kDefaultOrthographicSize;
  const float mapHeight = HomeController::kMapHeight *
                          HomeController::ScalesForRatio(GameStatic::ScaleRatio).view *
                          worldPerUnit;
  // InitMask makes the picture 1536 units wide (the design width): across the whole screen.
  maskRoot->transform().setLocalScale({shape.worldWidth * kMaskMargin / kDesignWidth,
                                       screenHeight * kMaskMargin / mapHeight * worldPerUnit, 1});
  maskRoot->transform().setPosition({0, screenHeight * 0.5f * kMaskMargin, 0});
  auto* mask = maskRoot->addComponent<MaskHandleEvent>();
  qv::GameObject* maskSprite = qv::GameObject::create("SpriteMask", &maskRoot->transform());
  mask->SpriteMask = maskSprite->addComponent<qv::SpriteRenderer>();
  mask->SpriteMask->color = qv::Color{0, 0, 0, 0.55f};
  // Above the map's figures, which draw on the "Boss" layer.
  mask->SpriteMask->setSortingLayerName("Popup");
  mask->SpriteMask->setSortingOrder(-10);
  if (std::shared_ptr<qv::Sprite> white = HomeArt::Solid()) {
    // The mask is sized for a 20-pixel picture at 100 pixels per unit.
    auto square = std::make_shared<qv::Sprite>(*white);
    square->pixelsPerUnit = static_cast<float>(std::max(1, white->w)) / 0.2f;
    mask->SpriteMask->sprite = square;
  }
  auto* catcher = maskSprite->addComponent<qv::BoxCollider2D>();
  catcher->setSize({0.2f, 0.2f});
  maskSprite->setActive(false);
  home->MaskHandleEvent = mask;
  campaign->eventMask = mask;

  root->setActive(true);
}
