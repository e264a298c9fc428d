// The home screen built from the generated content and drawn by the headless renderer: what
// the screen shows at the places of the background, the tab buttons, the map's nodes and the
// node popup is the picture each of them carries (read back from its atlas page), at four
// screen shapes; the parts of the layout do not overlap.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/AppRunner.h"
#include "engine/app/InputEvent.h"
#include "engine/app/InputQueue.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/screens/BossIcon.h"
#include "game/screens/ButtonTransmissionExp.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MapRoad.h"
#include "game/screens/MapView.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/screens/Node.h"
#include "game/screens/PopupNode.h"
#include "game/screens/TutorialNewbie.h"
#include "game/services/GameTexts.h"
#include "game/services/MainGameController.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/ResourceLoader.h"
#include "game/services/SceneController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "tests/engine/assets/TempDir.h"
#include "tools/content/ContentGenerator.h"
#include "tools/content/GameDataGenerator.h"

namespace {

using Rgba = qv::PixelImage::Rgba;
using nlohmann::json;

constexpr int kTolerance = 12;

// Reads a texel of an atlas page (the off-screen back end keeps a copy of every texture).
std::optional<Rgba> pageTexel(const qv::Texture& texture, int x, int y) {
  SDL_Surface* page = texture.pixels();
  if (!page || x < 0 || y < 0 || x >= page->w || y >= page->h) return std::nullopt;
  SDL_LockSurface(page);
  const auto* row = static_cast<const uint8_t*>(page->pixels) + y * page->pitch;
  uint32_t value = 0;
  std::memcpy(&value, row + x * page->format->BytesPerPixel, page->format->BytesPerPixel);
  SDL_UnlockSurface(page);
  Rgba c;
  SDL_GetRGBA(value, page->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

int distance(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The texel of a sprite at fractions of its frame (from the left, from the top) when it and
// its neighbours are opaque and of one colour, so any renderer's sampling gives that colour.
std::optional<Rgba> flatTexel(const qv::Sprite& s, float fx, float fy) {
  if (!s.texture) return std::nullopt;
  const int tx = s.x + static_cast<int>(fx * static_cast<float>(s.w));
  const int ty = s.y + static_cast<int>(fy * static_cast<float>(s.h));
  const std::optional<Rgba> centre = pageTexel(*s.texture, tx, ty);
  if (!centre || centre->a != 255) return std::nullopt;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      if (tx + dx < s.x || tx + dx >= s.x + s.w || ty + dy < s.y || ty + dy >= s.y + s.h)
        return std::nullopt;
      const std::optional<Rgba> c = pageTexel(*s.texture, tx + dx, ty + dy);
      if (!c || c->a != 255 || distance(*c, *centre) > 4) return std::nullopt;
    }
  }
  return centre;
}

Rgba tinted(Rgba c, qv::Color tint) {
  auto ch = [](uint8_t v, float k) {
    return uint8_t(std::lround(std::clamp(v * k, 0.0f, 255.0f)));
  };
  return {ch(c.r, tint.r), ch(c.g, tint.g), ch(c.b, tint.b), 255};
}

Rgba rgba(qv::Color c) {
  auto ch = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

// How a picture is placed on the screen: a fraction of its frame to an output pixel.
using Placement = std::function<qv::Vec2(float fx, float fy)>;

// Compares the screen with the picture at the flat texels found in a band of the frame
// (fractions from the top); true when most of them match. Points the picture shares with
// something drawn over it are few by choice of the band.
::testing::AssertionResult drawsPicture(const qv::PixelImage& img, const qv::Sprite& sprite,
                                        const Placement& place, qv::Color tint, float fy0,
                                        float fy1) {
  int tried = 0, matched = 0;
  std::string misses;
  for (float fy = fy0; fy <= fy1 && tried < 12; fy += 0.05f) {
    for (float fx = 0.04f; fx < 0.97f && tried < 12; fx += 0.07f) {
      const std::optional<Rgba> texel = flatTexel(sprite, fx, fy);
      if (!texel) continue;
      const qv::Vec2 at = place(fx, fy);
      const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
      if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
      ++tried;
      const Rgba want = tinted(*texel, tint);
      const Rgba got = img.at(x, y);
      if (distance(got, want) <= kTolerance) {
        ++matched;
      } else {
        misses += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                  std::to_string(got.r) + "/" + std::to_string(got.g) + "/" +
                  std::to_string(got.b) + " want " + std::to_string(want.r) + "/" +
                  std::to_string(want.g) + "/" + std::to_string(want.b);
      }
    }
  }
  if (tried >= 3 && matched * 3 >= tried * 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << sprite.name << ": " << matched << " of " << tried << " points match;" << misses;
}

struct Shape {
  int width, height;
};
const Shape kShapes[] = {{540, 960},  {720, 1280}, {1080, 2340},
                         {768, 1024}, {960, 540},  {1920, 1080}};

// The generated content, once for all tests.
class HomeSceneArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new qvtest::TempDir();
    qv::content::ContentOptions options;
    options.out = dir_->str();
    status_ = new qv::Status(qv::content::ContentGenerator(options).run());
  }
  static void TearDownTestSuite() {
    delete status_;
    delete dir_;
  }

  void SetUp() override {
    ASSERT_TRUE(*status_) << status_->error();
    auto data = [](const std::string& name) {
      auto bytes = qv::readFileBytes((*dir_) / ("configs/" + name));
      EXPECT_TRUE(bytes) << name;
      return bytes ? json::parse(bytes->begin(), bytes->end()) : json();
    };
    GameUtilities::ParseToConfigMap(data("mapconfig"));
    GameUtilities::ParseToConfigBoss(data("bossconfig"));
    GameUtilities::ParseToConfigMonster(data("monsterconfig"));
    GameUtilities::ParseToConfigSkill(data("skillconfig"));
    GameStatic::GameConfig = data("gameconfig")["game_data"];
    ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>((*dir_) / "resources"));
    UserInfo::Gem = 56;
    UserInfo::Gold = 1234;
    UserInfo::Power = 40;
    UserInfo::MaxPower = 100;
    UserInfo::ExpStorage = 30;
    UserInfo::ListMonster.emplace();
    for (int id = 1; id <= 6; ++id)
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, 1);
    SceneController::EnumTabMenuHome = TabMenuHome::Campaign;
  }

  void TearDown() override {
    app.reset();
    HomeArt::Reset();
    HomeArt::SetRenderer(nullptr);
    ResourceLoader::SetFolder(nullptr);
    GameStatic::ConfigMap.reset();
    GameStatic::ConfigBoss.reset();
    GameStatic::ConfigMonster.reset();
    GameStatic::ConfigSkill.reset();
    GameStatic::GameConfig = json();
    GameStatic::ScaleRatio = 0;
    GameStatic::MapCampaignRecentPage = 0;
    GameStatic::FirstInitCampaign = false;
    GameStatic::IsNextNode = false;
    UserInfo::ListMonster.reset();
    UserInfo::Node = 0;
  }

  // Opens the home screen for a player at `node` on a screen of this shape and runs a few
  // frames; `act` runs after them, followed by more frames.
  // `page` > 0 reopens that map page as after a battle.
  void open(Shape shape, int node, const std::function<void()>& act = {}, int page = 0) {
    app.reset();
    HomeArt::Reset();
    UserInfo::Node = node;
    GameStatic::ScaleRatio = 0;  // measured from the screen
    GameStatic::MapCampaignRecentPage = page;
    GameStatic::FirstInitCampaign = page > 0;
    GameStatic::RecentPositionMap = {static_cast<float>((1 - page) * 4096 + 1024), 0};
    qv::AppOptions o;
    o.headless = true;
    o.width = shape.width;
    o.height = shape.height;
    app = std::make_unique<qv::AppRunner>(o);
    ASSERT_TRUE(app->init());
    HomeArt::Reset();
    HomeArt::SetRenderer(&app->renderer());
    const std::string root =
        (*dir_) / ("AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/");
    app->engine().scenes().registerScene("HomeShot", [root](qv::Scene& scene) {
      // The start-up's bundle registry, without its loading sequence.
      auto* go = qv::GameObject::create("MainGameController");
      go->setActive(false);
      auto* main = go->addComponent<MainGameController>();
      for (const std::string& name : qv::content::ContentGenerator::bundleNames()) {
        auto bundle = qv::ContentBundle::fromFile(root + name);
        ASSERT_TRUE(bundle) << name << ": " << bundle.error();
        main->AddAssetBundle(name, *bundle);
      }
      main->MainAssetBundle = main->GetAssetBundleByKey("main");
      HomeScene::Settings settings;
      settings.renderer = HomeArt::GetRenderer();
      HomeScene::Build(scene, settings);
    });
    app->engine().scenes().loadScene("HomeShot");
    for (int i = 0; i < 6; ++i)
      app->runFrame();
    home = HomeController::Instance();
    ASSERT_NE(home, nullptr);
    map = CampaignController::Instance();
    ASSERT_NE(map, nullptr);
    if (act) {
      act();
      for (int i = 0; i < 40; ++i)
        app->runFrame();
    }
    ASSERT_TRUE(app->capture(img));
    canvasNodes.clear();
    canvas = home->gameObject()->getComponent<qv::Canvas>();
    ASSERT_NE(canvas, nullptr);
    canvas->layout(shape.width, shape.height, canvasNodes);
  }

  void keep(const std::string& name) const {
    if (const char* dir = std::getenv("QV_KEEP_SCREENSHOT")) {
      std::string error;
      EXPECT_TRUE(img.savePng(std::string(dir) + "/" + name, &error)) << error;
    }
  }

  // A press and release through the event system at a point of the screen (pixels, y up).
  void tap(qv::Vec2 at) {
    qv::InputQueue::main().push(qv::InputEvent::pointer(qv::InputEventType::PointerDown, at));
    app->runFrame();
    qv::InputQueue::main().push(qv::InputEvent::pointer(qv::InputEventType::PointerUp, at));
    app->runFrame();
  }
  // The middle of a laid-out interface element on the screen (pixels, y up).
  qv::Vec2 screenPointOf(const qv::GameObject* object) const {
    const qv::Rect r = rectOf(object);
    const float scale = canvas->scaleFactor(img.width(), img.height());
    return {(r.x + r.w * 0.5f) * scale, (r.y + r.h * 0.5f) * scale};
  }
  void settle(int frames = 40) {
    for (int i = 0; i < frames; ++i)
      app->runFrame();
  }
  // Lays the canvas out again (after the screen changed).
  void relayout() {
    ASSERT_TRUE(app->capture(img));
    canvasNodes.clear();
    canvas->layout(img.width(), img.height(), canvasNodes);
  }
  // The content's line for a key, as the generator wrote it.
  static std::string contentText(const std::string& key) {
    return qv::content::GameDataGenerator::texts().value(key, std::string());
  }

  // Canvas rectangle of an element (canvas units, origin bottom-left).
  qv::Rect rectOf(const qv::GameObject* object) const {
    for (const auto& n : canvasNodes)
      if (n.object == object) return n.rect;
    ADD_FAILURE() << "not laid out: " << object->name();
    return {};
  }

  Placement onCanvas(const qv::GameObject* object) const {
    const qv::Rect r = rectOf(object);
    const float scale = canvas->scaleFactor(img.width(), img.height());
    const int height = img.height();
    return [r, scale, height](float fx, float fy) {
      return qv::Vec2{(r.x + r.w * fx) * scale,
                      static_cast<float>(height) - (r.y + r.h * (1 - fy)) * scale};
    };
  }

  Placement inWorld(const qv::SpriteRenderer& sprite) const {
    const qv::Rect b = sprite.bounds();
    const qv::Camera* camera = &app->camera();
    return [b, camera](float fx, float fy) {
      return camera->worldToOutput({b.x + b.w * fx, b.y + b.h * (1 - fy)});
    };
  }

  // The same placement without the points the bars or an open popup cover (they read as off
  // the screen).
  Placement besideInterface(Placement place) const {
    std::vector<qv::Rect> covers;
    const float scale = canvas->scaleFactor(img.width(), img.height());
    auto cover = [&](const qv::GameObject* o) {
      if (!o->activeInHierarchy()) return;
      const qv::Rect r = rectOf(o);
      covers.push_back({r.x * scale, static_cast<float>(img.height()) - (r.y + r.h) * scale,
                        r.w * scale, r.h * scale});
    };
    qv::Transform* topBar = home->txtGem->transform().parent()->parent()->parent();
    for (qv::Transform* bar : {home->TransformBar, topBar}) {
      cover(bar->gameObject());
      for (int i = 0; i < bar->childCount(); ++i)
        cover(bar->child(i)->gameObject());  // the plate reaches past the bar's own rectangle
    }
    cover(map->popupNode->gameObject());
    // The first-time help's line and the notice lie over the map too, when they show.
    for (const qv::Text* line : {home->txtTutorialCaption, home->txtNotice})
      if (line) cover(line->transform().parent()->gameObject());
    return [place, covers](float fx, float fy) {
      const qv::Vec2 at = place(fx, fy);
      for (const qv::Rect& r : covers)
        if (r.contains(at)) return qv::Vec2{-1, -1};
      return at;
    };
  }

  // The tab button shows its sprite, or the plain fallback with the caption when the content
  // lacks it.
  void expectButton(qv::Button* button, const std::string& spriteName) {
    auto* image = button->gameObject()->getComponent<qv::Image>();
    ASSERT_NE(image, nullptr);
    qv::Transform* caption = button->transform().find("Caption");
    ASSERT_NE(caption, nullptr);
    std::shared_ptr<qv::Sprite> sprite = HomeArt::Sprite(spriteName);
    if (sprite) {
      EXPECT_EQ(image->sprite, sprite) << spriteName;
      EXPECT_FALSE(caption->gameObject()->activeSelf()) << spriteName;
      EXPECT_TRUE(
          drawsPicture(img, *sprite, onCanvas(button->gameObject()), image->color, 0.2f, 0.8f));
    } else {
      EXPECT_EQ(image->sprite, nullptr);
      EXPECT_TRUE(caption->gameObject()->activeSelf()) << spriteName;
      const qv::Vec2 at = onCanvas(button->gameObject())(0.04f, 0.5f);
      EXPECT_LE(distance(img.at(int(at.x), int(at.y)), rgba(image->color)), kTolerance)
          << spriteName;
    }
  }

  Node* node(int k) const {
    for (MapView* view : map->mapViews)
      for (Node* n : view->ListNodes)
        if (n && n->GetNode() == k) return n;
    return nullptr;
  }

  // Every text drawn on the home canvas whose words, measured with the font it is drawn in,
  // reach past its own rectangle.
  std::vector<std::string> overflowingTexts() const {
    std::vector<std::string> out;
    const float scale = canvas->scaleFactor(img.width(), img.height());
    for (const auto& n : canvasNodes) {
      auto* text = n.object->getComponent<qv::Text>();
      if (!text || !text->enabled() || text->text().empty() || n.alpha <= 0) continue;
      for (const qv::Text::Piece& p : text->layout(n.rect, scale)) {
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

  static bool inside(const qv::Rect& r, const qv::Rect& outer) {
    return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f &&
           r.x + r.w <= outer.x + outer.w + 0.5f && r.y + r.h <= outer.y + outer.h + 0.5f;
  }

  // The rectangle of an element less the borders of its 9-slice picture: where what lies on it
  // stays clear of its rim.
  qv::Rect innerRectOf(const qv::GameObject* object) const {
    qv::Rect r = rectOf(object);
    auto* image = object->getComponent<qv::Image>();
    if (!image || !image->sprite || image->type != qv::Image::Type::Sliced) return r;
    // Borders keep their size at 100 sprite pixels per canvas unit.
    const qv::Sprite& sp = *image->sprite;
    return {r.x + sp.borderLeft, r.y + sp.borderBottom, r.w - sp.borderLeft - sp.borderRight,
            r.h - sp.borderTop - sp.borderBottom};
  }

  static qvtest::TempDir* dir_;
  static qv::Status* status_;
  std::unique_ptr<qv::AppRunner> app;
  HomeController* home = nullptr;
  CampaignController* map = nullptr;
  qv::Canvas* canvas = nullptr;
  std::vector<qv::Canvas::Node> canvasNodes;
  qv::PixelImage img;
};

qvtest::TempDir* HomeSceneArt::dir_ = nullptr;
qv::Status* HomeSceneArt::status_ = nullptr;

std::string shapeName(Shape s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

TEST_F(HomeSceneArt, MapNodesTabsAndSoundButtonShowTheirPictures) {
  for (Shape shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    open(shape, 5);
    ASSERT_FALSE(HasFatalFailure());
    // Past, present and future plates, where the nodes stand.
    for (int k : {4, 5, 6}) {
      SCOPED_TRACE("node " + std::to_string(k));
      Node* n = node(k);
      ASSERT_NE(n, nullptr);
      ASSERT_NE(n->imageNode->sprite, nullptr) << n->plateSpriteName;
      EXPECT_TRUE(drawsPicture(img, *n->imageNode->sprite, inWorld(*n->imageNode),
                               n->imageNode->color, 0.4f, 0.6f));
    }
    // The road runs from node to node: along it, away from the nodes (their rings, figures and
    // buttons), the screen shows its sandy surface.
    MapView* page = map->mapViews[0];
    ASSERT_NE(page->road, nullptr);
    const float unit = map->worldPerMapUnit * map->transform().lossyScale().x;
    int sandy = 0, sampled = 0;
    std::vector<qv::Vec2> along;
    for (qv::Transform* c : page->road->transform().children()) {
      if (c->gameObject()->name() != "Road") continue;
      auto* r = c->gameObject()->getComponent<qv::SpriteRenderer>();
      ASSERT_TRUE(r && r->sprite);
      const float half = r->sprite->worldSize().x * c->lossyScale().x * 0.5f;
      const float a = c->localEulerAngles().z * 3.14159265f / 180.0f;
      for (float f : {-0.8f, -0.6f, -0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f})
        along.push_back(
            {c->position().x + std::cos(a) * half * f, c->position().y + std::sin(a) * half * f});
    }
    for (const qv::Vec2 p : along) {
      bool clear = true;
      // Clear of every medal and its number, of the figure or picture standing above it, and
      // of the present node's ring.
      for (int k = 1; k <= 12 && clear; ++k) {
        const qv::Vec2 n = node(k)->transform().position().xy();
        const float dx = (p.x - n.x) / unit, dy = (p.y - n.y) / unit;
        const float ring = k == 5 ? 240.0f : 130.0f;
        clear = std::hypot(dx, dy) > ring && !(std::abs(dx) < 170 && dy > 0 && dy < 380);
      }
      if (!clear) continue;
      const qv::Vec2 at =
          besideInterface([&](float, float) { return app->camera().worldToOutput(p); })(0, 0);
      if (at.x < 0 || at.y < 0 || at.x >= img.width() || at.y >= img.height()) continue;
      ++sampled;
      const Rgba c2 = img.at(int(at.x), int(at.y));
      sandy += c2.r > c2.g && c2.g > c2.b && c2.r >= 170 && c2.b >= 80 && c2.b <= 170;
    }
    EXPECT_GE(sampled, 8);
    EXPECT_GE(sandy * 4, sampled * 3)
        << "the road between the nodes: " << sandy << " of " << sampled;
    expectButton(home->btnCampaign, "btnCampaign0002");
    expectButton(home->btnMonsters, "btnMonster0001");
    expectButton(home->btnArena, "btnArena0001");
    expectButton(home->btnMuteSound, "sound");
    keep("home_" + shapeName(shape) + ".png");
  }
}

TEST_F(HomeSceneArt, BackgroundShowsAroundTheArenaView) {
  open(kShapes[0], 5, [this] { home->OnShowArena(); });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(home->imageHome->sprite, nullptr);
  // Away from the middle, where the arena view has its title.
  EXPECT_TRUE(drawsPicture(img, *home->imageHome->sprite,
                           besideInterface(inWorld(*home->imageHome)), home->imageHome->color, 0.3f,
                           0.4f));
  keep("home_arena.png");
}

TEST_F(HomeSceneArt, NewPlayerSeesTheTutorialThenThePopupWithItsPlayButton) {
  open(kShapes[0], 1);
  ASSERT_FALSE(HasFatalFailure());
  TutorialNewbie* tutorial = map->tutorialNewbie.get();
  ASSERT_NE(tutorial, nullptr);
  // The map under the tutorial's shade: its page picture, darkened (sampled below the top bar).
  auto* page = map->mapViews[0]
                   ->backImage->find("Picture")
                   ->gameObject()
                   ->getComponent<qv::SpriteRenderer>();
  ASSERT_NE(page->sprite, nullptr);
  EXPECT_TRUE(drawsPicture(img, *page->sprite, besideInterface(inWorld(*page)),
                           {0.4f, 0.4f, 0.4f, 1}, 0.1f, 0.4f));
  keep("home_tutorial.png");

  open(kShapes[0], 1, [this] { map->OnClickNode(1); });
  ASSERT_FALSE(HasFatalFailure());
  PopupNode* popup = map->popupNode;
  ASSERT_TRUE(popup->gameObject()->activeSelf());
  EXPECT_EQ(popup->node, 1);
  auto* play = popup->btnPlay->gameObject()->getComponent<qv::Image>();
  ASSERT_NE(play->sprite, nullptr);
  EXPECT_TRUE(
      drawsPicture(img, *play->sprite, onCanvas(play->gameObject()), play->color, 0.1f, 0.3f));
  // The tutorial's button cut-out sits on the play button.
  tutorial = map->tutorialNewbie.get();
  ASSERT_NE(tutorial, nullptr);
  const qv::Vec2 cutOut =
      app->camera().worldToOutput({tutorial->SpriteMaskButton->transform().position().x,
                                   tutorial->SpriteMaskButton->transform().position().y});
  const qv::Vec2 button = onCanvas(play->gameObject())(0.5f, 0.5f);
  EXPECT_NEAR(cutOut.x, button.x, 3);
  EXPECT_NEAR(cutOut.y, button.y, 3);
  // Its hand shows over the popup, by the play button.
  qv::Transform* hand = popup->transform().find(TutorialNewbie::kPopupHandName);
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(hand->gameObject()->activeSelf());
  auto* handImage = hand->gameObject()->getComponent<qv::Image>();
  ASSERT_NE(handImage->sprite, nullptr);
  EXPECT_TRUE(drawsPicture(img, *handImage->sprite, onCanvas(hand->gameObject()), handImage->color,
                           0.3f, 0.9f));
  keep("home_popup.png");
}

// Pointer events through the whole screen: the interface lets them through to the map.
TEST_F(HomeSceneArt, TapOnANodeOpensThePopupTheMaskClosesItAndADragOpensNothing) {
  open(kShapes[0], 5);
  ASSERT_FALSE(HasFatalFailure());
  auto send = [this](qv::InputEventType type, qv::Vec2 at) {
    qv::InputQueue::main().push(qv::InputEvent::pointer(type, at));
    app->runFrame();
  };
  auto settle = [this] {
    for (int i = 0; i < 40; ++i)
      app->runFrame();
  };
  const qv::Vec3 at = node(4)->transform().position();
  const qv::Vec2 press = app->camera().worldToScreen({at.x, at.y});
  qv::GameObject* popup = map->popupNode->gameObject();

  send(qv::InputEventType::PointerDown, press);
  send(qv::InputEventType::PointerUp, press);
  settle();
  ASSERT_TRUE(popup->activeSelf());
  EXPECT_EQ(map->popupNode->node, 4);

  // A tap above the popup, below the counters, lands on the event mask.
  const qv::Vec2 beside{press.x, static_cast<float>(kShapes[0].height - 200)};
  send(qv::InputEventType::PointerDown, beside);
  send(qv::InputEventType::PointerUp, beside);
  settle();
  EXPECT_FALSE(popup->activeSelf());

  const float before = map->GetLocalPositionMap().x;
  send(qv::InputEventType::PointerDown, press);
  for (int step = 1; step <= 6; ++step)
    send(qv::InputEventType::PointerMove, {press.x + 12.0f * step, press.y});
  send(qv::InputEventType::PointerUp, {press.x + 72.0f, press.y});
  settle();
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_NE(map->GetLocalPositionMap().x, before);
}

// The first-time help in words: the content's line for each step shows with the hand, on the
// screen and clear of the bars and the popup at every shape; a refused press says why.
TEST_F(HomeSceneArt, TutorialStepsSayWhatToDoAndRefusedPressesSayWhy) {
  ASSERT_FALSE(contentText("tutorial_map_node").empty());
  for (Shape shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    open(shape, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(home->txtTutorialCaption, nullptr);
    qv::GameObject* plate = home->txtTutorialCaption->transform().parent()->gameObject();
    ASSERT_TRUE(plate->activeInHierarchy());
    EXPECT_EQ(home->txtTutorialCaption->text(), contentText("tutorial_map_node"));
    ASSERT_TRUE(map->tutorialNewbie.get());
    EXPECT_TRUE(map->tutorialNewbie->TransformHand->gameObject()->activeInHierarchy());

    // The second step: the popup with its hand over the play button, and its own line.
    map->OnClickNode(1);
    settle();
    relayout();
    EXPECT_EQ(home->txtTutorialCaption->text(), contentText("tutorial_map_play"));
    qv::Transform* hand = map->popupNode->transform().find(TutorialNewbie::kPopupHandName);
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->gameObject()->activeSelf());
    const qv::Rect screen = canvas->canvasRect(shape.width, shape.height);
    const qv::Rect line = rectOf(plate);
    auto apart = [](const qv::Rect& a, const qv::Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    EXPECT_TRUE(line.x >= screen.x && line.x + line.w <= screen.x + screen.w);
    const qv::GameObject* topPlate =
        home->txtGem->transform().parent()->parent()->parent()->find("BgTopBar")->gameObject();
    EXPECT_TRUE(apart(line, rectOf(topPlate)));
    EXPECT_TRUE(apart(line, rectOf(map->popupNode->gameObject())));
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    keep("tutorial_" + shapeName(shape) + ".png");

    // A press on the roster tab is refused, and the notice says why for a while.
    ASSERT_NE(home->txtNotice, nullptr);
    map->HidePopupNode();
    EXPECT_EQ(home->txtTutorialCaption->text(), contentText("tutorial_map_node"));
    // The overlay is back on the node: its hand and the boss's cut-out.
    EXPECT_TRUE(map->tutorialNewbie->TransformHand->gameObject()->activeSelf());
    EXPECT_TRUE(map->tutorialNewbie->SpriteMaskBoss->activeSelf());
    EXPECT_FALSE(map->tutorialNewbie->SpriteMaskButton->activeSelf());
    tap(screenPointOf(home->btnMonsters->gameObject()));
    EXPECT_EQ(home->currentTab, HomeController::kTabCampaign);
    qv::GameObject* notice = home->txtNotice->transform().parent()->gameObject();
    EXPECT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(home->txtNotice->text(), contentText("tutorial_locked"));
    relayout();
    EXPECT_TRUE(apart(rectOf(notice), rectOf(home->TransformBar->find("BgTabBar")->gameObject())));
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    keep("tutorial_refused_" + shapeName(shape) + ".png");
    if (shape.width == kShapes[0].width && shape.height == kShapes[0].height) {
      settle(int(HomeController::kNoticeSeconds * 60) + 10);
      EXPECT_FALSE(notice->activeSelf());
      // The sound button says the same.
      tap(screenPointOf(home->btnMuteSound->gameObject()));
      EXPECT_TRUE(notice->activeSelf());
    }
  }
}

// The present node opens its popup from its medal, its number and its ring, not only from the
// figure above them.
TEST_F(HomeSceneArt, PresentNodesMedalNumberAndRingOpenThePopup) {
  for (Shape shape : {kShapes[0], kShapes[4]}) {
    SCOPED_TRACE(shapeName(shape));
    open(shape, 5);
    ASSERT_FALSE(HasFatalFailure());
    Node* present = node(5);
    ASSERT_NE(present, nullptr);
    const qv::Vec3 at = present->transform().position();
    const float unit = map->worldPerMapUnit * map->transform().lossyScale().x;
    const qv::Vec3 number = present->textNode->transform().position();
    const struct {
      const char* what;
      qv::Vec2 world;
    } places[] = {
        {"medal", {at.x, at.y}},
        {"number", {number.x, number.y}},
        // The lower part of the ring, clear of the figure above.
        {"ring", {at.x - 150 * unit, at.y - 140 * unit}},
    };
    for (const auto& place : places) {
      SCOPED_TRACE(place.what);
      map->HidePopupNode();
      settle(5);
      tap(app->camera().worldToScreen(place.world));
      settle(5);
      EXPECT_TRUE(map->popupNode->gameObject()->activeSelf());
      EXPECT_EQ(map->popupNode->node, 5);
    }
  }
}

// The popup shows what the node costs in power and what the player has; short of power, its
// play button says so with the time until enough power and starts nothing, until the power is
// there.
TEST_F(HomeSceneArt, NodePopupShowsThePowerAndPlayWaitsForEnough) {
  for (Shape shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    UserInfo::Power = 3;
    UserInfo::TimerPower = 100;
    open(shape, 5);
    ASSERT_FALSE(HasFatalFailure());
    bool started = false;
    map->playGame = [&] { started = true; };
    map->OnClickNode(5);
    settle();
    relayout();
    PopupNode* popup = map->popupNode;
    const int cost = GameUtilities::GetInfoNode(5)->PowerCost;
    ASSERT_GT(cost, 3);
    EXPECT_EQ(popup->powerCost, cost);
    EXPECT_EQ(popup->txtPowerCost->text(),
              GameTexts::Format("popup_power_cost", {{"cost", std::to_string(cost)}}));
    EXPECT_NE(popup->txtPowerCost->text().find(std::to_string(cost)), std::string::npos);
    EXPECT_NE(popup->txtPowerHave->text().find("3/100"), std::string::npos);
    // 200 s to the next point, 300 s for each one after it.
    const std::string wait = PopupNode::FormatWait(200 + (cost - 3 - 1) * 300);
    ASSERT_TRUE(popup->txtPlayNotice->gameObject()->activeSelf());
    EXPECT_NE(popup->txtPlayNotice->text().find(wait), std::string::npos)
        << popup->txtPlayNotice->text();
    EXPECT_TRUE(
        inside(rectOf(popup->txtPlayNotice->gameObject()), innerRectOf(popup->gameObject())));
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    keep("popup_power_" + shapeName(shape) + ".png");

    tap(screenPointOf(popup->btnPlay->gameObject()));
    EXPECT_FALSE(started) << "short of power, the battle does not start";
    EXPECT_TRUE(popup->gameObject()->activeSelf());

    UserInfo::Power = cost;
    settle(2);
    EXPECT_FALSE(popup->txtPlayNotice->gameObject()->activeSelf());
    tap(screenPointOf(popup->btnPlay->gameObject()));
    EXPECT_TRUE(started);
  }
  UserInfo::Power = 40;
  UserInfo::TimerPower = 0;
}

TEST_F(HomeSceneArt, LockedPageShowsItsBadge) {
  open(kShapes[0], 5, {}, 2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(map->currentPage, 2);
  ASSERT_TRUE(map->iconBlockParent()->activeInHierarchy());
  EXPECT_EQ(map->textStatus->text(), "BLOCK");
  ASSERT_NE(map->iconBlock->sprite, nullptr);
  EXPECT_TRUE(drawsPicture(img, *map->iconBlock->sprite, inWorld(*map->iconBlock),
                           map->iconBlock->color, 0.1f, 0.5f));
  keep("home_locked.png");
}

// Bars, counters and the popup stay on the screen and apart; the map's nodes stand between
// the bars.
TEST_F(HomeSceneArt, LayoutHoldsAtEveryScreenShape) {
  for (Shape shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    open(shape, 5, [this] { map->OnClickNode(5); });
    ASSERT_FALSE(HasFatalFailure());
    const qv::Rect screen = canvas->canvasRect(shape.width, shape.height);
    auto inside = [&](const qv::Rect& r) {
      return r.x >= screen.x - 0.5f && r.y >= screen.y - 0.5f &&
             r.x + r.w <= screen.x + screen.w + 0.5f && r.y + r.h <= screen.y + screen.h + 0.5f;
    };
    auto apart = [](const qv::Rect& a, const qv::Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    const std::vector<const qv::GameObject*> top = {
        home->txtGem->transform().parent()->gameObject(),
        home->txtGold->transform().parent()->gameObject(),
        home->txtPower->transform().parent()->gameObject(), home->btnMuteSound->gameObject()};
    const std::vector<const qv::GameObject*> bottom = {home->btnMonsters->gameObject(),
                                                       home->btnCampaign->gameObject(),
                                                       home->btnArena->gameObject()};
    std::vector<const qv::GameObject*> all = top;
    all.insert(all.end(), bottom.begin(), bottom.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_TRUE(inside(rectOf(all[i]))) << all[i]->name();
      for (std::size_t j = i + 1; j < all.size(); ++j)
        EXPECT_TRUE(apart(rectOf(all[i]), rectOf(all[j])))
            << all[i]->name() << " / " << all[j]->name();
    }
    const qv::Rect popup = rectOf(map->popupNode->gameObject());
    EXPECT_TRUE(inside(popup));
    // Above the popup the map shows through the event mask, darkened.
    auto* page = map->mapViews[0]
                     ->backImage->find("Picture")
                     ->gameObject()
                     ->getComponent<qv::SpriteRenderer>();
    const qv::Color shade = home->MaskHandleEvent->SpriteMask->color;
    EXPECT_TRUE(drawsPicture(img, *page->sprite, besideInterface(inWorld(*page)),
                             {1 - shade.a, 1 - shade.a, 1 - shade.a, 1}, 0.2f, 0.35f));
    for (const qv::GameObject* bar : all)
      EXPECT_TRUE(apart(popup, rectOf(bar))) << "popup / " << bar->name();

    // Map nodes in the band between the bars (world y from canvas y).
    const float worldPerUnit = 10.0f / screen.h;
    float barTop = screen.h, barBottom = 0;
    // The bars' plates included: they reach past the buttons.
    std::vector<const qv::GameObject*> topPlates = top, bottomPlates = bottom;
    topPlates.push_back(
        home->txtGem->transform().parent()->parent()->parent()->find("BgTopBar")->gameObject());
    bottomPlates.push_back(home->TransformBar->find("BgTabBar")->gameObject());
    for (const qv::GameObject* o : topPlates)
      barTop = std::min(barTop, rectOf(o).y);
    for (const qv::GameObject* o : bottomPlates) {
      const qv::Rect r = rectOf(o);
      barBottom = std::max(barBottom, r.y + r.h);
    }
    const float bandTop = (barTop - screen.h * 0.5f) * worldPerUnit;
    const float bandBottom = (barBottom - screen.h * 0.5f) * worldPerUnit;
    for (int k = 1; k <= 12; ++k) {
      const qv::Rect plate = node(k)->imageNode->bounds();
      EXPECT_GE(plate.y, bandBottom) << "node " << k;
      EXPECT_LE(plate.y + plate.h, bandTop) << "node " << k;
    }

    // The power timer sits on the bar's plate, clear of its rim and of the counters.
    home->TxtPowerTimer->setText("04:59");
    const qv::Rect timer = rectOf(home->TxtPowerTimer->gameObject());
    const qv::GameObject* topPlate =
        home->txtGem->transform().parent()->parent()->parent()->find("BgTopBar")->gameObject();
    const qv::Rect plateInner = innerRectOf(topPlate);
    EXPECT_TRUE(timer.x >= plateInner.x && timer.y >= plateInner.y &&
                timer.x + timer.w <= plateInner.x + plateInner.w &&
                timer.y + timer.h <= plateInner.y + plateInner.h)
        << "timer " << timer.y << ".." << timer.y + timer.h << " plate inside " << plateInner.y
        << ".." << plateInner.y + plateInner.h;
    for (const qv::GameObject* o : top)
      EXPECT_TRUE(apart(timer, rectOf(o))) << "timer / " << o->name();
    // No text runs past its frame, the timer's included.
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    keep("home_popup_" + shapeName(shape) + ".png");
  }
}

// The roster's picture and its edge colour fill the tab between the bars with no seam; its
// parts stay in the tab, apart, and no text runs past its frame.
TEST_F(HomeSceneArt, RosterFillsItsTabAtEveryScreenShape) {
  for (Shape shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    open(shape, 5, [this] { home->OnShowMonsters(); });
    ASSERT_FALSE(HasFatalFailure());
    MonstersController* roster = home->mainViewController->monstersController;
    ASSERT_NE(roster, nullptr);
    ASSERT_TRUE(roster->gameObject()->activeInHierarchy());
    const qv::Rect tab = rectOf(roster->gameObject());
    const qv::Rect top = rectOf(
        home->txtGem->transform().parent()->parent()->parent()->find("BgTopBar")->gameObject());
    const qv::Rect bottom = rectOf(home->TransformBar->find("BgTabBar")->gameObject());
    // The tab reaches the bars exactly: nothing of the screen behind shows between.
    EXPECT_NEAR(tab.y + tab.h, top.y, 0.5f);
    EXPECT_NEAR(tab.y, bottom.y + bottom.h, 0.5f);

    // Across the picture's top and bottom edges the colour goes on without a step.
    const qv::Rect picture = rectOf(roster->transformImage->gameObject());
    const float scale = canvas->scaleFactor(img.width(), img.height());
    auto pixel = [&](float cx, float cy) {
      return img.at(std::clamp(int(cx * scale), 0, img.width() - 1),
                    std::clamp(img.height() - 1 - int(cy * scale), 0, img.height() - 1));
    };
    // Only where nothing else of the roster is drawn over the picture or its fill.
    const qv::GameObject* backdrop = roster->transform().find("backdrop")
                                         ? roster->transform().find("backdrop")->gameObject()
                                         : nullptr;
    auto covered = [&](float cx, float cy) {
      for (const auto& n : canvasNodes) {
        if (n.object == roster->transformImage->gameObject() || n.object == backdrop) continue;
        if (!n.object->transform().isChildOf(&roster->transform())) continue;
        bool drawn = false;
        for (const auto& c : n.object->components())
          if (auto* g = dynamic_cast<qv::Graphic*>(c.get());
              g && g->enabled() && g->color.a > 0.01f)
            drawn = true;
        if (drawn && n.alpha > 0 && n.rect.contains({cx, cy})) return true;
      }
      return false;
    };
    int compared = 0;
    for (float fx : {0.02f, 0.04f, 0.2f, 0.5f, 0.8f, 0.96f, 0.98f}) {
      const float x = picture.x + picture.w * fx;
      for (float edge : {picture.y, picture.y + picture.h}) {
        if (edge <= tab.y + 4 / scale || edge >= tab.y + tab.h - 4 / scale) continue;
        if (covered(x, edge - 4 / scale) || covered(x, edge + 4 / scale)) continue;
        const Rgba inside =
            pixel(x, edge < tab.y + tab.h * 0.5f ? edge + 3 / scale : edge - 3 / scale);
        const Rgba outside =
            pixel(x, edge < tab.y + tab.h * 0.5f ? edge - 3 / scale : edge + 3 / scale);
        EXPECT_LE(distance(inside, outside), 8)
            << "picture edge at canvas y " << edge << " x " << x;
        ++compared;
      }
    }

    // Where the tab is taller than the picture both edges show.
    if (picture.h < tab.h - 8) {
      EXPECT_GE(compared, 4);
    }
    std::vector<const qv::GameObject*> parts = {
        roster->txtNamePet->gameObject(),
        roster->txtExp->transform().parent()->gameObject(),
        roster->btnUpgrade->gameObject(),
        roster->btnExpMax->gameObject(),
        roster->buttonTransmissionExp->gameObject(),
        roster->txtExpStorage->gameObject(),
        roster->txtHp->gameObject(),
        roster->txtDamage->gameObject(),
    };
    for (MonsterIcon* icon : roster->monsterIcons)
      if (icon && rectOf(icon->gameObject()).x + rectOf(icon->gameObject()).w <= tab.x + tab.w)
        parts.push_back(icon->gameObject());
    auto inside = [&](const qv::Rect& r) {
      return r.x >= tab.x - 0.5f && r.y >= tab.y - 0.5f && r.x + r.w <= tab.x + tab.w + 0.5f &&
             r.y + r.h <= tab.y + tab.h + 0.5f;
    };
    auto apart = [](const qv::Rect& a, const qv::Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const qv::Rect r = rectOf(parts[i]);
      // The row scrolls sideways: only its height has to fit.
      const bool icon = parts[i]->getComponent<MonsterIcon>() != nullptr;
      EXPECT_TRUE(icon ? (r.y >= tab.y - 0.5f && r.y + r.h <= tab.y + tab.h + 0.5f) : inside(r))
          << parts[i]->name();
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_TRUE(apart(r, rectOf(parts[j]))) << parts[i]->name() << " / " << parts[j]->name();
    }
    EXPECT_EQ(overflowingTexts(), std::vector<std::string>{});
    keep("roster_" + shapeName(shape) + ".png");
  }
}

}  // namespace
