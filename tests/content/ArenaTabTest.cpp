// The arena tab of the home screen built from the generated content at six screen shapes: the
// rating, the search and ranking buttons show their pictures, stay on the screen between the
// bars and apart from each other and from the bars' buttons; the rating shows the profile's
// Elo; the buttons search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/AppRunner.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/effects/NumberImage.h"
#include "game/screens/ArenaController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MainViewController.h"
#include "game/services/MainGameController.h"
#include "game/services/ResourceLoader.h"
#include "game/services/SceneController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "tests/engine/assets/TempDir.h"
#include "tools/content/ContentGenerator.h"

namespace {

struct Shape {
  int width, height;
};
// Three portrait shapes from 9:16 to the much taller 1080x2340, a 3:4 tablet shape and two 16:9
// landscape ones, so the layout is tried both when width is scarce and when height is.
const Shape kShapes[] = {{540, 960},  {720, 1280}, {1080, 2340},
                         {768, 1024}, {960, 540},  {1920, 1080}};

std::string shapeName(Shape s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

class ArenaTab : public ::testing::Test {
 protected:
  // Generating the content is slow work that the tests only read from, so it runs once for the
  // suite. A failed run is kept in status_, and SetUp then stops each test with its error.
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
    // The lambda returns a value, so it can only use EXPECT: gtest's ASSERT macros need a function
    // returning void. An unreadable file is reported and gives a null JSON value.
    auto data = [](const std::string& name) {
      auto bytes = qv::readFileBytes((*dir_) / ("configs/" + name));
      EXPECT_TRUE(bytes) << name;
      return bytes ? nlohmann::json::parse(bytes->begin(), bytes->end()) : nlohmann::json();
    };
    GameUtilities::ParseToConfigMap(data("mapconfig"));
    GameUtilities::ParseToConfigBoss(data("bossconfig"));
    GameUtilities::ParseToConfigMonster(data("monsterconfig"));
    GameUtilities::ParseToConfigSkill(data("skillconfig"));
    GameStatic::GameConfig = data("gameconfig")["game_data"];
    ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>((*dir_) / "resources"));
    UserInfo::Node = 3;
    UserInfo::Elo = 1234;
    UserInfo::ListMonster.emplace();
    for (int id = 1; id <= 6; ++id)
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, 1);
    SceneController::EnumTabMenuHome = TabMenuHome::Campaign;
  }

  // All of this is static state that outlives the fixture, so whatever SetUp and open() put there
  // is cleared for the next test. HomeArt was given a pointer to the app's own renderer and must
  // not keep it once the app is gone.
  void TearDown() override {
    app.reset();
    HomeArt::Reset();
    HomeArt::SetRenderer(nullptr);
    ResourceLoader::SetFolder(nullptr);
    GameStatic::ConfigMap.reset();
    GameStatic::ConfigBoss.reset();
    GameStatic::ConfigMonster.reset();
    GameStatic::ConfigSkill.reset();
    GameStatic::GameConfig = nlohmann::json();
    GameStatic::ScaleRatio = 0;
    UserInfo::ListMonster.reset();
    UserInfo::Node = 0;
    UserInfo::Elo = 0;
  }

  // The home screen of this shape with the arena tab open, laid out.
  void open(Shape shape) {
    // A test may call open() once per shape. The former app, the cached art and the scale ratio
    // are dropped first, so that nothing measured for the last shape carries over to this one.
    app.reset();
    HomeArt::Reset();
    GameStatic::ScaleRatio = 0;
    qv::AppOptions o;
    o.headless = true;
    o.width = shape.width;
    o.height = shape.height;
    app = std::make_unique<qv::AppRunner>(o);
    ASSERT_TRUE(app->init());
    HomeArt::SetRenderer(&app->renderer());
    const std::string root =
        (*dir_) / ("AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/");
    app->engine().scenes().registerScene("HomeShot", [root](qv::Scene& scene) {
      auto* go = qv::GameObject::create("MainGameController");
      // The object is switched off before its component is added and stays off here. The scene
      // gets its bundles from the loop below, which reads them straight from the generated folder.
      go->setActive(false);
      auto* main = go->addComponent<MainGameController>();
      for (const std::string& name : qv::content::ContentGenerator::bundleNames()) {
        auto bundle = qv::ContentBundle::fromFile(root + name);
        // ASSERT leaves only this lambda, not open() or the test. The failure is still recorded,
        // and the caller finds it through HasFatalFailure().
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
    home->OnShowArena();
    for (int i = 0; i < 10; ++i)
      app->runFrame();
    arena = ArenaController::Instance();
    ASSERT_NE(arena, nullptr);
    ASSERT_TRUE(app->capture(img));
    canvas = home->gameObject()->getComponent<qv::Canvas>();
    ASSERT_NE(canvas, nullptr);
    // layout() fills this list for rectOf(). The nodes point at objects of the running app, so
    // they are of use only until the next open().
    nodes.clear();
    canvas->layout(shape.width, shape.height, nodes);
    if (const char* dir = std::getenv("QV_KEEP_SCREENSHOT")) {
      std::string error;
      EXPECT_TRUE(img.savePng(std::string(dir) + "/arena_" + shapeName(shape) + ".png", &error));
    }
  }

  qv::Rect rectOf(const qv::GameObject* object) const {
    // An object absent from the layout is reported as a failure and gives an empty rectangle, so
    // the calling loop can go on and report the other parts too.
    for (const auto& n : nodes)
      if (n.object == object) return n.rect;
    ADD_FAILURE() << "not laid out: " << object->name();
    return {};
  }

  static qvtest::TempDir* dir_;
  static qv::Status* status_;
  std::unique_ptr<qv::AppRunner> app;
  HomeController* home = nullptr;
  ArenaController* arena = nullptr;
  qv::Canvas* canvas = nullptr;
  std::vector<qv::Canvas::Node> nodes;
  qv::PixelImage img;
};

qvtest::TempDir* ArenaTab::dir_ = nullptr;
qv::Status* ArenaTab::status_ = nullptr;

TEST_F(ArenaTab, PartsShowTheirPicturesAndStayBetweenTheBarsAtEveryShape) {
  for (Shape shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    open(shape);
    // An ASSERT inside open() returns from open() alone. Without this check the test would go on
    // with null or stale controllers.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(arena->btnSearch, nullptr);
    ASSERT_NE(arena->btnTop, nullptr);
    ASSERT_NE(arena->numberImage, nullptr);
    for (const auto& [button, sprite] : {std::pair{arena->btnSearch, "button_search_arena"},
                                         {arena->btnTop, "button_top_arena"}}) {
      auto* image = button->gameObject()->getComponent<qv::Image>();
      ASSERT_NE(image, nullptr);
      // This check is needed beside the next one: if the picture were missing from the art as
      // well, both sides could be null and compare equal.
      EXPECT_NE(image->sprite, nullptr) << sprite;
      EXPECT_EQ(image->sprite, HomeArt::Sprite(sprite));
    }
    const qv::GameObject* plate = arena->numberImage->transform().parent()->gameObject();
    EXPECT_EQ(plate->getComponent<qv::Image>()->sprite, HomeArt::Sprite("plateRating"));

    const qv::Rect screen = canvas->canvasRect(shape.width, shape.height);
    // Two rectangles are apart when one ends before the other begins on at least one axis.
    // Touching counts as apart: with a at x 0, width 10 and b at x 10, 0 + 10 <= 10 holds.
    auto apart = [](const qv::Rect& a, const qv::Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    // Between the bars' plates, which reach past their buttons.
    const qv::Rect tabBar = rectOf(home->TransformBar->find("BgTabBar")->gameObject());
    const qv::Rect topBar = rectOf(
        home->txtGem->transform().parent()->parent()->parent()->find("BgTopBar")->gameObject());
    // Here y grows upwards: the room for the parts runs from the top edge of the tab bar below to
    // the bottom edge of the top bar above. The checks allow half a unit for rounding.
    const float low = tabBar.y + tabBar.h, high = topBar.y;
    const std::vector<const qv::GameObject*> parts = {plate, arena->btnSearch->gameObject(),
                                                      arena->btnTop->gameObject()};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const qv::Rect r = rectOf(parts[i]);
      EXPECT_GE(r.x, screen.x - 0.5f) << parts[i]->name();
      EXPECT_LE(r.x + r.w, screen.x + screen.w + 0.5f) << parts[i]->name();
      EXPECT_GE(r.y, low - 0.5f) << parts[i]->name();
      EXPECT_LE(r.y + r.h, high + 0.5f) << parts[i]->name();
      EXPECT_GT(r.h, 30.0f) << parts[i]->name() << " is large enough to press";
      // Starting at i + 1 compares each pair once and keeps a part from being compared with
      // itself; three parts give three pairs.
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_TRUE(apart(r, rectOf(parts[j]))) << parts[i]->name() << " / " << parts[j]->name();
    }
  }
}

TEST_F(ArenaTab, RatingShowsTheEloAndTheButtonsSearch) {
  open(kShapes[0]);
  ASSERT_FALSE(HasFatalFailure());
  std::string shown;
  // Digits that are switched off or have no sprite are skipped. The sprite names are an underscore
  // and the digit, so the Elo 1234 set in SetUp reads "_1_2_3_4" when joined in order.
  for (qv::Image* digit : arena->numberImage->rawImages) {
    if (digit->gameObject()->activeSelf() && digit->sprite) shown += digit->sprite->name;
  }
  EXPECT_EQ(shown, "_1_2_3_4");
  // Without a connection a press says so; with one it searches (tests/e2e).
  arena->btnSearch->onClick().invoke();
  ASSERT_NE(arena->txtStatus, nullptr);
  EXPECT_EQ(arena->txtStatus->text(), "Not connected to the game server");
  // The status is emptied so that the text found after the second press must come from that press
  // and not from the first.
  arena->txtStatus->setText("");
  arena->btnTop->onClick().invoke();
  EXPECT_EQ(arena->txtStatus->text(), "Not connected to the game server");
}

}  // namespace
