// The battle as the player sees it: real frames from the headless software renderer at the
// start, while a link is drawn, during the boss's turn and with the rewards popup, on the
// generated content against the real server. With QV_SHOTS_DIR set the frames are also written
// there as PNG files (QV_SHOTS_SIZE=WxH picks another window size) for looking at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/app/InputEvent.h"
#include "engine/app/InputQueue.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleTutorialCaption.h"
#include "game/battle/BossController.h"
#include "game/battle/BossHpText.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/HeroController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/battle/SpineKeyAnimation.h"
#include "game/battle/TargetPoint.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/services/InitScene.h"
#include "game/services/ResourceLoader.h"
#include "game/services/SceneController.h"
#include "game/shared/GameStatic.h"
#include "tools/content/ContentGenerator.h"
#include "tools/content/GameDataGenerator.h"

namespace qv::e2e {
namespace {

// Share of pixels that differ clearly between two frames of the same size.
double changed(const PixelImage& a, const PixelImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 1.0;
  int differ = 0, total = 0;
  for (int y = 0; y < a.height(); y += 4)
    for (int x = 0; x < a.width(); x += 4) {
      auto p = a.at(x, y), q = b.at(x, y);
      differ += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
      ++total;
    }
  return double(differ) / total;
}

// Share of pixels in a band of rows (fractions of the height) that are not near-black.
double drawn(const PixelImage& image, double top, double bottom) {
  int lit = 0, total = 0;
  for (int y = int(top * image.height()); y < int(bottom * image.height()); y += 4)
    for (int x = 0; x < image.width(); x += 4) {
      auto p = image.at(x, y);
      lit += p.r + p.g + p.b > 60;
      ++total;
    }
  return total ? double(lit) / total : 0;
}

class BattleScreens : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    // The headless app polls the network more often and takes a shorter quiet spell.
    networkPause_ = std::chrono::microseconds(100);
    quietSeconds_ = 1.5;
    if (const char* dir = std::getenv("QV_SHOTS_DIR")) shots_ = dir;
    AppOptions options;
    options.headless = true;
    options.frames = -1;
    if (const char* size = std::getenv("QV_SHOTS_SIZE"))
      std::sscanf(size, "%dx%d", &options.width, &options.height);
    windowSize(options.width, options.height);
    app_ = std::make_unique<AppRunner>(options);
    std::string error;
    ASSERT_TRUE(app_->init(&error)) << error;
    GameComponents::SetContent(&library_, &app_->renderer());
    GameComponents::RegisterGameComponents(ComponentRegistry::global(), library_);
  }
  void releaseClient() override {
    library_ = AssetLibrary();
    app_.reset();
  }

  // Tests that need one window size say so here.
  virtual void windowSize(int& /*width*/, int& /*height*/) {}

  std::string sceneName() { return app_->engine().scenes().activeScene().name(); }
  void frame() override { app_->runFrame(); }
  double now() override { return app_->engine().clock().time(); }
  // From start-up into the first node's battle, settled and ready for the first move.
  GameManager* openFirstNode() {
    InitScene::Settings settings;
    settings.urlPath = url();
    auto& scenes = app_->engine().scenes();
    InitScene::Register(scenes, settings);
    BattleScene::Register(scenes);
    HomeScene::Register(scenes);
    SceneController::OpenAfterLogin = [] { return BattleScene::OpenNode(1); };
    scenes.loadScene("InitScene");
    if (!runUntil([&] { return sceneName() == "CampaignScene"; }, 120)) return nullptr;
    auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
    return m && quiet(m) ? m : nullptr;
  }
  // From start-up into a node's battle, settled and ready for the first move.
  GameManager* openNode(int32_t node) {
    InitScene::Settings settings;
    settings.urlPath = url();
    auto& scenes = app_->engine().scenes();
    InitScene::Register(scenes, settings);
    BattleScene::Register(scenes);
    HomeScene::Register(scenes);
    SceneController::OpenAfterLogin = [node] { return BattleScene::OpenNode(node); };
    scenes.loadScene("InitScene");
    if (!runUntil([&] { return sceneName() == "CampaignScene"; }, 120)) return nullptr;
    auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
    return m && quiet(m) ? m : nullptr;
  }
  // Plays the tutorial's paths, then the longest link, until the battle ends.
  bool playOut(GameManager* m) {
    for (int move = 0; move < 12 && !m->isEndGame; ++move) {
      const GameManagerBot::Link link = tutorialOrLongestLink(*m);
      size_t step = 0;
      if (!GameManagerBot::PlayLink(*m, link, [&] {
            pointAt(*m, link[std::min(step++, link.size() - 1)]);
            app_->runFrame();
          }))
        return false;
      if (!quiet(m)) return false;
    }
    return m->isEndGame;
  }
  // The pointer stands where the finger is: on the cell just linked.
  static void pointAt(GameManager& m, std::pair<int32_t, int32_t> cell) {
    m.SetPointerWorld(m.gridHexaPosition[size_t(cell.first)][size_t(cell.second)]);
  }
  PixelImage shot(const std::string& name) {
    PixelImage image;
    std::string error;
    EXPECT_TRUE(app_->capture(image, &error)) << error;
    if (!shots_.empty()) {
      const std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height());
      image.savePng(shots_ + "/battle-" + size + "-" + name + ".png");
    }
    return image;
  }

  std::unique_ptr<AppRunner> app_;
  AssetLibrary library_;
  std::string shots_;
};

TEST_F(BattleScreens, StartLinkBossTurnAndPopupAreDrawn) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  PixelImage start = shot("1-start");
  EXPECT_GT(drawn(start, 0.05, 0.45), 0.8) << "backdrop, boss and party";
  EXPECT_GT(drawn(start, 0.55, 0.9), 0.5) << "the board";

  // The tutorial's first path, held before the release.
  const auto& cells = GameManager::TutorialCells(1);
  PixelImage dragging;
  int steps = 0;
  ASSERT_TRUE(GameManagerBot::PlayLink(*m, {cells.begin(), cells.end()}, [&] {
    pointAt(*m, cells[size_t(steps)]);
    app_->runFrame();
    if (++steps == int(cells.size())) dragging = shot("2-link");
  }));
  ASSERT_FALSE(dragging.empty());
  EXPECT_GT(changed(start, dragging), 0.01) << "the link and the preview show";

  // The boss answers the move: its attack, with its bullet on the way.
  auto* boss = dynamic_cast<HeroController*>(m->ListEnemyHero[0].get());
  ASSERT_TRUE(boss && boss->skeletonAnimation);
  ASSERT_TRUE(runUntil(
      [&] { return boss->skeletonAnimation->currentAnimationName() == SpineKeyAnimation::ATTACK; },
      10));
  for (int i = 0; i < 12; ++i)
    app_->runFrame();
  PixelImage bossTurn = shot("3-boss-turn");
  EXPECT_GT(changed(dragging, bossTurn), 0.01);
  ASSERT_TRUE(quiet(m));

  ASSERT_TRUE(playOut(m));
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 20));
  // Its buttons come up a moment after the last count.
  ASSERT_TRUE(runUntil([&] { return m->popUp->btnOkay->gameObject()->activeSelf(); }, 2));
  for (int i = 0; i < 20; ++i)
    app_->runFrame();
  PixelImage popup = shot("4-popup");
  EXPECT_GT(changed(start, popup), 0.2) << "the popup covers the battle";
}

// Height in pixels of the pale yellow ink of the gauge's numbers in a box around a point
// (output pixels, y down), measured on the leftmost quarter of the ink so that a "/" (taller
// than the digits) does not count: the height of the digits as the player sees them.
int digitHeight(const PixelImage& image, Vec2 centre, float halfWidth, float halfHeight) {
  auto ink = [&](int x, int y) {
    const auto p = image.at(x, y);
    return p.r > 215 && p.g > 215 && p.b > 50 && p.b < 170;
  };
  const int x0 = std::max(0, int(centre.x - halfWidth)),
            x1 = std::min(image.width() - 1, int(centre.x + halfWidth));
  const int y0 = std::max(0, int(centre.y - halfHeight)),
            y1 = std::min(image.height() - 1, int(centre.y + halfHeight));
  int left = x1 + 1, right = x0 - 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (ink(x, y)) left = std::min(left, x), right = std::max(right, x);
  if (left > right) return 0;
  const int quarter = left + (right - left) / 4;
  int top = y1 + 1, bottom = y0 - 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = left; x <= quarter; ++x)
      if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  return top > bottom ? 0 : bottom - top + 1;
}

// The boss's numbers over its gauge read at a glance on a 540 x 960 screen: its HP while
// nothing is previewed, the damage and the HP while a link is drawn.
TEST_F(BattleScreens, BossNumbersOverTheGaugeAreLargeEnoughToRead) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  auto* boss = dynamic_cast<BossController*>(m->ListEnemyHero[0].get());
  ASSERT_NE(boss, nullptr);
  TargetPoint* gauge = boss->targetPoint;
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(gauge->txtHitPoint, nullptr);
  auto* idle = gauge->getComponent<BossHpText>();
  ASSERT_NE(idle, nullptr) << "the content's gauge shows the HP when idle";
  ASSERT_NE(idle->text, nullptr);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  const float pixelsPerUnit = float(app_->renderer().outputHeight()) / 10.0f;
  auto where = [&](TextMesh* t) {
    const Vec3 p = t->transform().position();
    return camera->worldToOutput({p.x, p.y});
  };

  EXPECT_FALSE(gauge->txtHitPoint->gameObject()->activeSelf());
  ASSERT_TRUE(idle->text->gameObject()->activeInHierarchy());
  EXPECT_EQ(idle->text->text(), std::to_string(gauge->GetHp()));
  PixelImage still = shot("6-idle-hp");
  const int idleHeight =
      digitHeight(still, where(idle->text), 1.2f * pixelsPerUnit, 0.3f * pixelsPerUnit);
  EXPECT_GE(idleHeight, 14) << "idle HP " << idle->text->text();

  // A link's damage previewed: the hit text takes the HP's place.
  gauge->ShowVirtualHealthBarBeforeAttack(274);
  for (int i = 0; i < 30; ++i)
    app_->runFrame();
  EXPECT_EQ(gauge->txtHitPoint->text(), "274/" + std::to_string(gauge->GetHp()));
  EXPECT_FALSE(idle->text->gameObject()->activeSelf());
  PixelImage preview = shot("7-preview");
  const int previewHeight =
      digitHeight(preview, where(gauge->txtHitPoint), 1.2f * pixelsPerUnit, 0.3f * pixelsPerUnit);
  EXPECT_GE(previewHeight, 14) << gauge->txtHitPoint->text();

  // Dropped again: the HP is back.
  gauge->ShowCurrentHealthBard();
  app_->runFrame();
  EXPECT_TRUE(idle->text->gameObject()->activeSelf());
}

// The first node's guided moves in words: each step's line from the content shows on its plate
// over the board while the hand shows the path, and goes when the tutorial is done.
TEST_F(BattleScreens, TutorialStepsSayWhatToDoOverTheBoard) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->stepTutorial, 1);
  BattleTutorialCaption* caption = GameObject::findObjectOfType<BattleTutorialCaption>();
  ASSERT_NE(caption, nullptr);
  ASSERT_TRUE(caption->plate && caption->text);
  app_->runFrame();
  auto line = [](const char* key) {
    return content::GameDataGenerator::texts().value(key, std::string());
  };
  EXPECT_TRUE(caption->plate->activeInHierarchy());
  EXPECT_EQ(caption->text->text(), line("tutorial_battle_link"));
  // Drawn: white letters on the dark plate, inside the screen.
  PixelImage first = shot("8-tutorial-1");
  auto* rect = caption->plate->getComponent<RectTransform>();
  ASSERT_NE(rect, nullptr);
  const Rect r = rect->canvasRect();
  const float scale = float(app_->renderer().outputWidth()) / 1536.0f;
  int letters = 0;
  for (int y = int(r.y * scale); y < int((r.y + r.h) * scale); ++y)
    for (int x = std::max(0, int(r.x * scale));
         x < std::min(first.width(), int((r.x + r.w) * scale)); ++x) {
      const auto p = first.at(x, first.height() - 1 - y);
      letters += p.r > 230 && p.g > 230 && p.b > 230;
    }
  EXPECT_GT(letters, 200) << "the line's letters are drawn on its plate";
  EXPECT_GE(r.x * scale, 0.0f);
  EXPECT_LE((r.x + r.w) * scale, float(first.width()));

  const GameManagerBot::Link link1 = tutorialOrLongestLink(*m);
  size_t step1 = 0;
  ASSERT_TRUE(GameManagerBot::PlayLink(*m, link1, [&] {
    pointAt(*m, link1[std::min(step1++, link1.size() - 1)]);
    app_->runFrame();
  }));
  ASSERT_TRUE(quiet(m));
  ASSERT_EQ(m->stepTutorial, 2);
  // The second step shows at the next turn.
  ASSERT_TRUE(runUntil([&] { return m->transformHandTutorial->activeSelf(); }, 5));
  app_->runFrame();
  EXPECT_TRUE(caption->plate->activeSelf());
  EXPECT_EQ(caption->text->text(), line("tutorial_battle_long"));
  shot("9-tutorial-2");
  const GameManagerBot::Link link2 = tutorialOrLongestLink(*m);
  size_t step2 = 0;
  ASSERT_TRUE(GameManagerBot::PlayLink(*m, link2, [&] {
    pointAt(*m, link2[std::min(step2++, link2.size() - 1)]);
    app_->runFrame();
  }));
  ASSERT_TRUE(quiet(m));
  EXPECT_EQ(m->stepTutorial, 0);
  app_->runFrame();
  EXPECT_FALSE(caption->plate->activeSelf());
}

// Share of pixels in a screen rectangle (screen pixels, y up) that are the upgrade button's
// orange.
double orange(const PixelImage& image, Rect area) {
  int hit = 0, total = 0;
  for (int y = int(area.y); y < int(area.y + area.h); y += 2)
    for (int x = int(area.x); x < int(area.x + area.w); x += 2) {
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      auto p = image.at(x, image.height() - 1 - y);
      hit += p.r > 200 && p.g > 80 && p.g < 200 && p.b < 100;
      ++total;
    }
  return total ? double(hit) / total : 0;
}

class BattleScreensSized : public BattleScreens,
                           public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void windowSize(int& width, int& height) override {
    width = GetParam().first;
    height = GetParam().second;
  }
};

// A monster with enough experience for its next level gets the upgrade shortcut under it on
// the rewards popup; the others get none. A press on it opens the roster on that monster.
TEST_P(BattleScreensSized, UpgradeShortcutIsDrawnAndAPressOpensTheRosterOnItsMonster) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  ASSERT_GE(m->ListMyHero.size(), 2u);
  auto* chosen = dynamic_cast<HeroController*>(m->ListMyHero[1].get());
  ASSERT_NE(chosen, nullptr);
  const int32_t id = chosen->GetHeroId();
  // Far past the next level's requirement; the battle's answer brings it to the client.
  server.sql("UPDATE monsters SET exp = 5000 WHERE monster_id = " + std::to_string(id));
  ASSERT_TRUE(playOut(m));
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 20));
  PopUpEndGame* popup = m->popUp;
  ASSERT_TRUE(runUntil([&] { return popup->btnOkay->gameObject()->activeSelf(); }, 2));
  for (int i = 0; i < 20; ++i)
    app_->runFrame();

  const auto& gains = popup->hashMonsterInfo;
  ASSERT_EQ(popup->RowButtons().size(), gains.size());
  size_t row = gains.size();
  for (size_t i = 0; i < gains.size(); ++i)
    if (gains[i].first == id) row = i;
  ASSERT_LT(row, gains.size()) << "the party's monster is in the row";
  for (size_t i = 0; i < gains.size(); ++i)
    EXPECT_EQ(popup->RowButtons()[i]->activeSelf(), i == row) << "row " << i;

  // Where the button is on the screen, from its collider's box.
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  auto area = [&](size_t i) {
    GameObject* button = nullptr;
    for (Transform* c : popup->RowButtons()[i]->transform().children())
      if (c->gameObject()->name() == "Button") button = c->gameObject();
    EXPECT_NE(button, nullptr);
    auto* box = button ? button->getComponent<BoxCollider2D>() : nullptr;
    EXPECT_NE(box, nullptr);
    if (!box) return Rect{};
    const Vec3 centre = button->transform().position();
    const Vec3 scale = button->transform().lossyScale();
    const Vec2 half{box->size().x * scale.x / 2, box->size().y * scale.y / 2};
    const Vec2 low = camera->worldToScreen({centre.x - half.x, centre.y - half.y});
    const Vec2 high = camera->worldToScreen({centre.x + half.x, centre.y + half.y});
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
  };
  const Rect shown = area(row);
  const Rect hidden = area(row == 0 ? 1 : 0);
  // Large enough to press at this size: a finger's width on the small screen.
  EXPECT_GT(shown.w, 0.12f * float(app_->renderer().outputWidth()));
  PixelImage popupShot = shot("5-upgrade");
  EXPECT_GT(orange(popupShot, shown), 0.15) << "the button's art is drawn where it is";
  EXPECT_LT(orange(popupShot, hidden), 0.02) << "a monster that cannot upgrade shows none";

  // A real press and release on it, through the event system.
  LogCapture log;
  const Vec2 at{shown.x + shown.w / 2, shown.y + shown.h / 2};
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerDown, at));
  app_->runFrame();
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerUp, at));
  app_->runFrame();
  EXPECT_TRUE(log.contains("handleButtonUpgradeClick " + std::to_string(id)));
  ASSERT_TRUE(runUntil([&] { return sceneName() == "HomeScene"; }, 30));
  ASSERT_TRUE(
      runUntil([&] { return HomeController::Instance() && MainViewController::Instance(); }, 10));
  MonstersController* roster = MainViewController::Instance()->monstersController;
  ASSERT_NE(roster, nullptr);
  ASSERT_TRUE(runUntil([&] { return roster->isDataReady && roster->currentMonsterIcon; }, 10))
      << "ready " << roster->isDataReady << " focused " << roster->focusedMonsterId << " tab "
      << HomeController::Instance()->currentTab << " icons " << roster->monsterIcons.size();
  EXPECT_EQ(HomeController::Instance()->currentTab, HomeController::kTabMonsters);
  EXPECT_EQ(roster->focusedMonsterId, id);
  EXPECT_EQ(roster->currentMonsterIcon->MonsterId, id);
}

// Rectangles in world units (y up).
bool within(const Rect& inner, const Rect& outer, float slack = 0.01f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}
bool apart(const Rect& a, const Rect& b) {
  return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}
std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h) + ")";
}
// The ink box of a world text in world units.
Rect worldBox(const TextMesh& text) {
  const Vec3 at = text.transform().position();
  const Vec3 scale = text.transform().lossyScale();
  Camera* camera = Camera::main();
  const float ppu = (camera ? camera->pixelsPerUnit() : 96.0f) * scale.y;
  float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
  for (const auto& p : text.layout(ppu)) {
    if (p.text.find_first_not_of(' ') == std::string::npos) continue;
    left = std::min(left, at.x + p.x * scale.x);
    right = std::max(right, at.x + (p.x + p.w) * scale.x);
    top = std::max(top, at.y - p.y * scale.y);
    bottom = std::min(bottom, at.y - (p.y + p.h) * scale.y);
  }
  return left > right ? Rect{at.x, at.y, 0, 0} : Rect{left, bottom, right - left, top - bottom};
}

class BattleLayout : public BattleScreens,
                     public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void windowSize(int& width, int& height) override {
    width = GetParam().first;
    height = GetParam().second;
  }
  // A canvas element's rectangle in world units, and the texts of a canvas that run past their
  // frames (measured with the font they are drawn in).
  Rect worldRect(const Canvas& canvas, const Canvas::Node& n) const {
    const int w = app_->renderer().outputWidth(), h = app_->renderer().outputHeight();
    const float perUnit = canvas.scaleFactor(w, h) / Camera::main()->pixelsPerUnit();
    const float halfW = w / Camera::main()->pixelsPerUnit() / 2, halfH = 5.0f;
    return {n.rect.x * perUnit - halfW, n.rect.y * perUnit - halfH, n.rect.w * perUnit,
            n.rect.h * perUnit};
  }
  std::vector<std::string> overflowing(const Canvas& canvas, std::vector<Canvas::Node>& nodes) {
    const int w = app_->renderer().outputWidth(), h = app_->renderer().outputHeight();
    nodes.clear();
    canvas.layout(w, h, nodes);
    std::vector<std::string> out;
    for (const auto& n : nodes) {
      auto* text = n.object->getComponent<Text>();
      if (!text || !text->enabled() || text->text().empty() || n.alpha <= 0) continue;
      for (const auto& p : text->layout(n.rect, canvas.scaleFactor(w, h))) {
        if (p.text.find_first_not_of(' ') == std::string::npos) continue;
        if (p.x < -0.5f || p.x + p.w > n.rect.w + 0.5f || p.y < -0.5f ||
            p.y + p.h > n.rect.h + 0.5f) {
          out.push_back(n.object->name() + " \"" + text->text() + "\"");
          break;
        }
      }
    }
    return out;
  }
};

// The battle and its rewards popup at every screen shape: the boss's gauge on the screen; the
// popup's texts, buttons and row of monsters inside its frame, apart, under its title, and no
// text past its frame (the longest tip, an upgradable monster's shortcut).
TEST_P(BattleLayout, BattleAndRewardsPopupLayOutAtEveryScreenShape) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  const float halfW = app_->renderer().outputWidth() / camera->pixelsPerUnit() / 2;
  const Rect screen{-halfW, -5.0f, 2 * halfW, 10.0f};

  auto* boss = dynamic_cast<BossController*>(m->ListEnemyHero[0].get());
  ASSERT_TRUE(boss && boss->targetPoint);
  TargetPoint* gauge = boss->targetPoint;
  gauge->ShowVirtualHealthBarBeforeAttack(274);
  for (int i = 0; i < 30; ++i)
    app_->runFrame();
  ASSERT_TRUE(gauge->healthBarEmpty && gauge->healthBarEmpty->sprite);
  EXPECT_TRUE(within(gauge->healthBarEmpty->bounds(), screen))
      << show(gauge->healthBarEmpty->bounds());
  EXPECT_TRUE(within(worldBox(*gauge->txtHitPoint), screen)) << show(worldBox(*gauge->txtHitPoint));
  gauge->ShowCurrentHealthBard();
  shot("layout-1-battle");

  ASSERT_GE(m->ListMyHero.size(), 2u);
  auto* chosen = dynamic_cast<HeroController*>(m->ListMyHero[1].get());
  ASSERT_NE(chosen, nullptr);
  server.sql("UPDATE monsters SET exp = 5000 WHERE monster_id = " +
             std::to_string(chosen->GetHeroId()));
  ASSERT_TRUE(playOut(m));
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 20));
  PopUpEndGame* popup = m->popUp;
  ASSERT_TRUE(runUntil([&] { return popup->btnOkay->gameObject()->activeSelf(); }, 2));
  popup->txtInfoTips->setText("Tips: You can replay previous battles to earn more exp and gold");
  for (int i = 0; i < 20; ++i)
    app_->runFrame();
  shot("layout-2-popup");

  // The panel's face, inside its picture's gold trim (the outer 7 % across, 8 % at the top and
  // 10 % at the bottom, where its shadow is).
  Transform* panelObject = popup->transform().find("Panel");
  ASSERT_NE(panelObject, nullptr);
  auto* panel = panelObject->gameObject()->getComponent<SpriteRenderer>();
  ASSERT_TRUE(panel && panel->sprite);
  const Rect outer = panel->bounds();
  EXPECT_TRUE(within(outer, screen)) << show(outer);
  const Rect inner{outer.x + outer.w * 0.07f, outer.y + outer.h * 0.1f, outer.w * 0.86f,
                   outer.h * 0.82f};

  // Texts and buttons of its canvas.
  Canvas* canvas = nullptr;
  for (Transform* c : popup->transform().children())
    if (auto* found = c->gameObject()->getComponent<Canvas>()) canvas = found;
  ASSERT_NE(canvas, nullptr);
  std::vector<Canvas::Node> nodes;
  EXPECT_EQ(overflowing(*canvas, nodes), std::vector<std::string>{});
  auto rectOf = [&](GameObject* o) {
    for (const auto& n : nodes)
      if (n.object == o) return worldRect(*canvas, n);
    ADD_FAILURE() << "not laid out: " << o->name();
    return Rect{};
  };
  std::vector<std::pair<std::string, Rect>> parts = {
      {"tips", rectOf(popup->txtInfoTips->gameObject())},
      {"exp", rectOf(popup->goExp)},
      {"gold", rectOf(popup->goGold)},
  };
  for (const auto& [name, r] : parts)
    EXPECT_TRUE(within(r, inner)) << name << " " << show(r) << " in " << show(inner);
  const Rect okay = rectOf(popup->btnOkay->gameObject());
  EXPECT_TRUE(within(okay, screen)) << show(okay);

  // The monsters' row: gains and shortcuts inside the frame, under the title, apart.
  Rect title{};
  if (popup->spineAnimationEndGame) {
    const Vec3 at = popup->spineAnimationEndGame->transform().position();
    const float s = popup->spineAnimationEndGame->transform().lossyScale().y;
    title = {at.x - 3.2f * s, at.y - 0.75f * s, 6.4f * s, 1.5f * s};
  }
  std::vector<std::pair<std::string, Rect>> row;
  for (size_t i = 0; i < popup->RowLabels().size(); ++i) {
    auto* shown = popup->RowLabels()[i]->gameObject()->getComponent<TextMesh>();
    ASSERT_NE(shown, nullptr);
    row.push_back({"gain " + std::to_string(i), worldBox(*shown)});
  }
  for (size_t i = 0; i < popup->RowButtons().size(); ++i) {
    if (!popup->RowButtons()[i]->activeSelf()) continue;
    for (Transform* c : popup->RowButtons()[i]->transform().children())
      if (auto* art = c->gameObject()->getComponent<SpriteRenderer>())
        row.push_back({"upgrade " + std::to_string(i), art->bounds()});
  }
  ASSERT_FALSE(row.empty());
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_TRUE(within(row[i].second, inner)) << row[i].first << " " << show(row[i].second);
    if (title.w > 0) {
      EXPECT_TRUE(apart(row[i].second, title)) << row[i].first << " / title";
    }
    for (size_t j = i + 1; j < row.size(); ++j)
      EXPECT_TRUE(apart(row[i].second, row[j].second)) << row[i].first << " / " << row[j].first;
    for (const auto& [name, r] : parts)
      EXPECT_TRUE(apart(row[i].second, r)) << row[i].first << " / " << name;
  }
}

// On a node of several bosses the counters of moves and bosses left show in the top corners:
// the gauge's numbers stay clear of them, on a phone and on a wide screen.
class GaugeLayout : public BattleLayout {};

TEST_P(GaugeLayout, GaugeNumbersStayClearOfTheCounters) {
  Random::seedAll(5);
  GameManager* m = openNode(2);
  ASSERT_NE(m, nullptr);
  auto* boss = dynamic_cast<BossController*>(m->ListEnemyHero[0].get());
  ASSERT_TRUE(boss && boss->targetPoint);
  TargetPoint* gauge = boss->targetPoint;
  // The widest preview: a damage as long as the HP.
  gauge->ShowVirtualHealthBarBeforeAttack(gauge->GetHp() - 1);
  for (int i = 0; i < 30; ++i)
    app_->runFrame();
  shot("layout-3-gauge");
  Canvas* battleCanvas = nullptr;
  for (Canvas* c : Canvas::all())
    if (c->gameObject()->name() == "BattleCanvas") battleCanvas = c;
  ASSERT_NE(battleCanvas, nullptr);
  std::vector<Canvas::Node> nodes;
  EXPECT_EQ(overflowing(*battleCanvas, nodes), std::vector<std::string>{});
  int counters = 0;
  for (const auto& n : nodes) {
    const std::string& name = n.object->name();
    if (name != "Moves" && name != "BossRemain") continue;
    ++counters;
    EXPECT_TRUE(apart(worldBox(*gauge->txtHitPoint), worldRect(*battleCanvas, n)))
        << "preview " << show(worldBox(*gauge->txtHitPoint)) << " / " << name << " "
        << show(worldRect(*battleCanvas, n));
  }
  EXPECT_EQ(counters, 2);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GaugeLayout,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(960, 540)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

INSTANTIATE_TEST_SUITE_P(Shapes, BattleLayout,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(720, 1280),
                                           std::make_pair(1080, 2340), std::make_pair(768, 1024),
                                           std::make_pair(960, 540), std::make_pair(1920, 1080)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

INSTANTIATE_TEST_SUITE_P(Phones, BattleScreensSized,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(1080, 2340)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace qv::e2e
