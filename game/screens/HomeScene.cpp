#include "game/screens/HomeScene.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/ArenaController.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeController.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MaskHandleEvent.h"
#include "game/screens/MonstersController.h"
#include "game/screens/NumberImage.h"
#include "game/screens/PopupNode.h"

namespace {

qv::GameObject* element(const std::string& name, qv::Transform& parent, qv::Vec2 size,
                        qv::Vec2 position) {
  qv::GameObject* go = qv::GameObject::create(name, &parent);
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->setFixed({0.5f, 0.5f}, size, position);
  return go;
}

qv::Text* text(const std::string& name, qv::Transform& parent, qv::Vec2 position) {
  qv::GameObject* go = element(name, parent, {300, 80}, position);
  auto* t = go->addComponent<qv::Text>();
  t->fontSize = 48;
  t->align = qv::Text::Align::Center;
  t->valign = qv::Text::VAlign::Middle;
  return t;
}

// Without the main atlas the buttons are plain rectangles: a caption says what they do.
qv::Button* button(const std::string& name, qv::Transform& parent, qv::Vec2 size, qv::Vec2 position,
                   const std::string& caption) {
  qv::GameObject* go = element(name, parent, size, position);
  go->addComponent<qv::Image>()->color = qv::Color{0.85f, 0.75f, 0.4f, 1};
  auto* b = go->addComponent<qv::Button>();
  qv::Text* label = text("Caption", go->transform(), {0, 0});
  label->setText(caption);
  label->color = qv::Color{0.1f, 0.1f, 0.1f, 1};
  label->raycastTarget = false;
  return b;
}

NumberImage* digits(const std::string& name, qv::Transform& parent, qv::Vec2 position) {
  qv::GameObject* go = element(name, parent, {200, 80}, position);
  auto* number = go->addComponent<NumberImage>();
  for (int i = 0; i < 3; ++i) {
    qv::GameObject* digit = qv::GameObject::create("Digit" + std::to_string(i), &go->transform());
    number->rawImages.push_back(digit->addComponent<qv::Image>());
  }
  return number;
}

PopupNode* buildPopup(qv::Transform& parent, const HomeScene::Settings& settings) {
  qv::GameObject* go = element("PopupNode", parent, {1200, 900}, {0, 0});
  go->addComponent<qv::Image>()->color = qv::Color{0.1f, 0.1f, 0.2f, 0.95f};
  auto* popup = go->addComponent<PopupNode>();
  popup->atlas = settings.mainAtlas;
  popup->renderer = settings.renderer;
  popup->numberImage = digits("Turn", go->transform(), {-300, 330});
  popup->txtExpBonus = text("ExpBonus", go->transform(), {-200, -250});
  popup->txtGoldBonus = text("GoldBonus", go->transform(), {200, -250});
  popup->transformBossIcon =
      &element("BossIcons", go->transform(), {1100, 300}, {0, 50})->transform();
  popup->transformMove =
      &element("Move", *popup->transformBossIcon, {100, 100}, {0, 0})->transform();
  popup->btnPlay = button("btnPlay", go->transform(), {400, 140}, {0, -380}, "Play");
  return popup;
}

}  // namespace

void HomeScene::Register(qv::SceneManager& scenes) {
  Register(scenes, Settings());
}

void HomeScene::Register(qv::SceneManager& scenes, Settings settings) {
  scenes.registerScene("HomeScene", [settings](qv::Scene& scene) { Build(scene, settings); });
}

void HomeScene::Build(qv::Scene&, const Settings& settings) {
  qv::GameObject* root = qv::GameObject::create("HomeCanvas");
  // Everything is wired before the controllers wake up.
  root->setActive(false);
  root->addComponent<qv::Canvas>();
  qv::Transform& canvas = root->transform();

  qv::GameObject* background = element("ImageHome", canvas, {1536, 2248}, {0, 0});
  auto* imageHome = background->addComponent<qv::Image>();
  imageHome->color = qv::Color{0.15f, 0.3f, 0.2f, 1};
  imageHome->raycastTarget = false;

  qv::GameObject* dock = element("DockCampaign", canvas, {10, 10}, {0, 0});

  qv::GameObject* mainView = element("MainView", canvas, {1536, 2248}, {0, 0});
  auto* views = mainView->addComponent<MainViewController>();
  qv::GameObject* campaignView = element("Campaign", mainView->transform(), {1536, 1400}, {0, 0});
  auto* campaign = campaignView->addComponent<CampaignController>();
  qv::GameObject* lock = element("LockChapter", campaignView->transform(), {300, 300}, {0, 500});
  lock->addComponent<qv::Image>();
  lock->setActive(false);
  campaign->objLockChapter = lock;
  campaign->popupNode = buildPopup(campaignView->transform(), settings);
  campaign->popupNode->gameObject()->setActive(false);
  qv::GameObject* monstersView = element("Monsters", mainView->transform(), {1536, 1400}, {0, 0});
  auto* monsters = monstersView->addComponent<MonstersController>();
  monstersView->setActive(false);
  qv::GameObject* arenaView = element("Arena", mainView->transform(), {1536, 1400}, {0, 0});
  auto* arena = arenaView->addComponent<ArenaController>();
  arenaView->setActive(false);
  views->campaignController = campaign;
  views->monstersController = monsters;
  views->arenaController = arena;

  qv::GameObject* top = element("TopBar", canvas, {1536, 140}, {0, 1040});
  auto* home = root->addComponent<HomeController>();
  home->mainAtlas = settings.mainAtlas;
  home->imageHome = imageHome;
  home->txtGem = text("txtGem", top->transform(), {-500, 0});
  home->txtGold = text("txtGold", top->transform(), {-100, 0});
  home->txtPower = text("txtPower", top->transform(), {300, 0});
  home->TxtPowerTimer = text("TxtPowerTimer", top->transform(), {300, -130});
  text("LabelGem", top->transform(), {-500, -70})->setText("Gems");
  text("LabelGold", top->transform(), {-100, -70})->setText("Gold");
  text("LabelPower", top->transform(), {300, -70})->setText("Power");
  home->btnMuteSound = button("btnMuteSound", top->transform(), {160, 120}, {650, 0}, "Sound");

  qv::GameObject* bar = element("TabBar", canvas, {1536, 160}, {0, -1040});
  home->btnMonsters = button("btnMonster", bar->transform(), {300, 140}, {-400, 0}, "Monsters");
  home->btnCampaign = button("btnCampaign", bar->transform(), {300, 140}, {0, 0}, "Campaign");
  home->btnArena = button("btnArena", bar->transform(), {300, 140}, {400, 0}, "Arena");
  home->TransformBar = &bar->transform();
  home->TransformBot = &element("Bot", canvas, {10, 10}, {0, 0})->transform();
  home->DockTutorial = &element("DockTutorial", canvas, {10, 10}, {0, -380})->transform();
  home->dockCampaign = &dock->transform();
  home->mainViewController = views;

  // The tap catcher behind the node popup lives in the world, below the interface.
  qv::GameObject* maskRoot = qv::GameObject::create("MaskHandleEvent");
  auto* mask = maskRoot->addComponent<MaskHandleEvent>();
  qv::GameObject* maskSprite = qv::GameObject::create("SpriteMask", &maskRoot->transform());
  mask->SpriteMask = maskSprite->addComponent<qv::SpriteRenderer>();
  mask->SpriteMask->color = qv::Color{0, 0, 0, 0.6f};
  maskSprite->setActive(false);
  home->MaskHandleEvent = mask;

  root->setActive(true);
}
