/*
 * Runs the scene controller frame by frame against a local HTTP server and an on-disk bundle
 * cache, and checks what the loading screen shows on the way. The fixture registers five small
 * scenes, starts in InitScene and points the shared content address at the server. A typical test
 * prepares the server, the cache or the bundle table of MainGameController, calls LoadScene, then
 * lets runLoad step the engine and collect one snapshot per frame. From these snapshots and the
 * final state it judges scene order, bar progress, callback runs and screen visibility. The last
 * test builds the same controller from a JSON template instead of Create.
 */
#include "game/services/SceneController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/EngineComponents.h"
#include "engine/assets/HttpClient.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/ConstantUrl.h"
#include "game/services/MainGameController.h"
#include "game/services/ServiceComponents.h"
#include "game/services/VersionAsset.h"
#include "game/shared/GameUtilities.h"
#include "tests/engine/assets/TempDir.h"
#include "tests/engine/assets/TestHttpServer.h"

namespace {

// One frame as the loading screen showed it.
struct Seen {
  std::string scene;
  // Worked back from the position of the fill, not read from the controller: 0 is an empty bar, 1
  // a full one.
  float progress;
  bool screenActive;
  float alpha;
};

// Builds a real bundle in memory around one 200000-character text asset. The bytes come back as a
// string because that is what the test server is given; tests that need qv::Bytes convert them.
std::string bundleBytes(const std::string& name) {
  qv::BundleWriter writer(name);
  // Big enough for the download to be seen in several pieces.
  writer.addText("Filler", qv::AssetType::Text, std::string(200000, 'x'));
  auto bytes = writer.build();
  EXPECT_TRUE(bytes.ok()) << bytes.error();
  return std::string(bytes->begin(), bytes->end());
}

// Members are destroyed in reverse order of declaration, so the engine goes before the server and
// the temporary directory. The two raw pointers refer to components made in SetUp and are never
// deleted here.
class SceneControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each scene gets one root object carrying its name. The loader captures the name pointer by
    // value; it points at a string literal, so it stays valid when a scene is loaded long after
    // this loop.
    for (const char* name : {"InitScene", "EmptyScene", "HomeScene", "CampaignScene", "ArenaScene"})
      engine.scenes().registerScene(name, [name](qv::Scene& s) {
        qv::GameObject::create(std::string("Root of ") + name, s);
      });
    // Start in a scene that is no test's target, so that reaching the target always means a real
    // scene change.
    ASSERT_TRUE(engine.scenes().loadScene("InitScene").ok);
    ConstantUrl::UrlPath = server.url("/");
    cache = std::make_shared<qv::BundleCache>(dir / "bundles");
    main = qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
    controller = SceneController::Create(std::make_shared<qv::HttpClient>(), cache);
    // Kept so that progressShown can turn a fill position back into a fraction.
    width = controller->deltaWidthBar;
  }
  void TearDown() override {
    // The address and the home version are static and outlive the fixture; without this reset the
    // next test would inherit them.
    ConstantUrl::UrlPath.clear();
    VersionAsset::AssetHome = 0;
  }

  // The path as the server sees it in a request, hence the leading slash. The content address
  // already ends in a slash, so the controller's own URL has just one between the two parts.
  std::string bundlePath(const std::string& lowerName) const {
    return "/AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/" + lowerName;
  }

  // Inverts the slide done by ShowLoadProgress, which puts the fill at x = (progress - 1) * width.
  // An x of -0.75 * width reads as 0.25 and an x of 0 as 1.
  float progressShown() const {
    return controller->rawImageSlider->transform().localPosition().x / width + 1.0f;
  }

  // Runs frames until `sceneName` is active and one more frame has passed.
  std::vector<Seen> runLoad(const std::string& sceneName) {
    std::vector<Seen> seen;
    // Taken before the first frame, so the state LoadScene leaves behind is the first entry.
    record(seen);
    // The limit ends a load that never arrives, after at least 4 seconds of sleeping (20000 times
    // 200 microseconds). Reaching it is not reported here, so a caller that depends on arrival has
    // to check the active scene itself.
    for (int i = 0; i < 20000; ++i) {
      engine.runFrame(1.0 / 60);
      record(seen);
      if (engine.scenes().activeScene().name() == sceneName) {
        // The extra frame lets the list cover what happens just after the switch, such as the bar
        // reaching full.
        engine.runFrame(1.0 / 60);
        record(seen);
        break;
      }
      // Pace the frames while the loopback download runs.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return seen;
  }
  void record(std::vector<Seen>& seen) {
    seen.push_back({engine.scenes().activeScene().name(), progressShown(),
                    controller->LoadingScreen()->activeSelf(), controller->canvasGroup->alpha});
  }

  // Collapses runs of equal progress: 0, 0, 0.15, 0.15, 0.3 becomes 0, 0.15, 0.3. Each value is
  // compared only with the last one kept, so a bar that moved back would show up as a further
  // entry and fail the order checks.
  static std::vector<float> distinctProgress(const std::vector<Seen>& seen) {
    std::vector<float> out;
    for (const Seen& s : seen)
      if (out.empty() || std::fabs(out.back() - s.progress) > 1e-4f) out.push_back(s.progress);
    return out;
  }

  qvtest::TempDir dir;
  qvtest::TestHttpServer server;
  qv::Engine engine;
  std::shared_ptr<qv::BundleCache> cache;
  MainGameController* main = nullptr;
  SceneController* controller = nullptr;
  float width = 0;
};

// This scene differs from the others in two ways: its bundle is called gameplayscene rather than
// after the scene, and the screen stays up after the load until OnLoadSceneComplete is called.
TEST_F(SceneControllerTest, CampaignLoadFetchesTheBattleBundleAndKeepsTheScreenUp) {
  server.serve(bundlePath("gameplayscene"), bundleBytes("gameplayscene"));
  int callbacks = 0;
  std::string callbackScene;
  // Notes the active scene at the moment of the call, which tells a callback run in the target
  // scene from one run too early in the empty scene.
  controller->SetCallBackLoadScene([&] {
    ++callbacks;
    callbackScene = engine.scenes().activeScene().name();
  });
  controller->LoadScene("CampaignScene");
  ASSERT_TRUE(controller->LoadingScreen()->activeSelf());
  auto seen = runLoad("CampaignScene");

  ASSERT_EQ(engine.scenes().activeScene().name(), "CampaignScene");
  // The table is keyed by scene name, although the bundle found there carries its own, different
  // name.
  auto bundle = main->GetAssetBundleByKey("CampaignScene");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name(), "gameplayscene");
  // The download is also kept on disk, under the bundle name and the version as text.
  EXPECT_TRUE(cache->isCached("gameplayscene", "0"));

  // Through the empty scene, with the screen up and opaque throughout.
  bool sawEmpty = false;
  for (const Seen& s : seen) {
    sawEmpty = sawEmpty || s.scene == "EmptyScene";
    EXPECT_TRUE(s.screenActive);
    EXPECT_FLOAT_EQ(s.alpha, 1.0f);
  }
  EXPECT_TRUE(sawEmpty);

  // Held load shown at half scale (its last step, 0.45, is replaced by 0.5 within the same
  // frame), then the fetch, and full.
  auto values = distinctProgress(seen);
  // Four steps before the fetch and at least the full bar after it. How many values the download
  // adds between them depends on timing, so beyond the first four only the order and the end are
  // checked.
  ASSERT_GE(values.size(), 5u);
  // At half scale 0.15 and 0.3 stand for a scene load of 0.3 and 0.6. The value 0.5 marks the
  // start of the fetch, which fills the upper half of the bar.
  const float start[] = {0.0f, 0.15f, 0.3f, 0.5f};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(values[i], start[i], 1e-4f) << i;
  EXPECT_NEAR(values.back(), 1.0f, 1e-4f);
  for (size_t i = 1; i < values.size(); ++i)
    EXPECT_GE(values[i], values[i - 1]) << i;

  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(callbackScene, "CampaignScene");
  // The controller drops the callback once it has run, so a later load cannot repeat it.
  EXPECT_FALSE(controller->CallbackLoadScene);

  // The battle hides the screen itself when its board is up.
  controller->OnLoadSceneComplete();
  EXPECT_FALSE(controller->LoadingScreen()->activeSelf());
  EXPECT_FLOAT_EQ(controller->canvasGroup->alpha, 0.0f);
}

TEST_F(SceneControllerTest, RegisteredBundleIsNotFetchedAndTheBarJumpsToFull) {
  // Nothing served: a fetch would fail and leave a warning.
  auto existing = qv::ContentBundle::fromBytes(
      [] {
        // The string needs a name: begin and end must come from the same object, and two calls to
        // bundleBytes would give iterators into two different temporaries.
        auto s = bundleBytes("homescene");
        return qv::Bytes(s.begin(), s.end());
      }(),
      "homescene");
  ASSERT_TRUE(existing.ok());
  // Must come before LoadScene, under the scene name, for the load to find it and skip the fetch.
  main->AddAssetBundle("HomeScene", *existing);
  int callbacks = 0;
  controller->SetCallBackLoadScene([&] { ++callbacks; });
  qv::LogCapture log;
  controller->LoadScene("HomeScene");
  auto seen = runLoad("HomeScene");

  auto values = distinctProgress(seen);
  // Exactly 0, 0.15, 0.3, 0.5 and 1. With no download there is nothing between the half mark and
  // full.
  ASSERT_EQ(values.size(), 5u);
  EXPECT_NEAR(values[3], 0.5f, 1e-4f);
  EXPECT_NEAR(values[4], 1.0f, 1e-4f);
  // getAssetByScene logs this text whenever it builds an address, so its absence shows that no
  // fetch was prepared.
  EXPECT_FALSE(log.contains("Load Asset Path: "));
  EXPECT_EQ(main->GetAssetBundleByKey("HomeScene"), *existing);
  EXPECT_EQ(callbacks, 1);
  // Unlike the campaign, this scene has its screen hidden by the load itself.
  EXPECT_FALSE(controller->LoadingScreen()->activeSelf());
  EXPECT_TRUE(log.contains("onLoadSceneComplete "));
  EXPECT_TRUE(log.contains("Load scene HomeScene"));
  EXPECT_TRUE(log.contains("load scene complete HomeScene"));
}

// The server has nothing to offer here, so a registered bundle can only have come from the disk
// cache. A wrong version key would miss the stored copy and leave the table without an entry.
TEST_F(SceneControllerTest, CachedCopyOfTheSceneVersionIsUsedWithoutDownloading) {
  // Home uses AssetHome as its cache version; every other scene uses 0.
  VersionAsset::AssetHome = 3;
  struct Case {
    std::string scene, bundle, version;
  };
  for (const Case& c :
       {Case{"HomeScene", "homescene", "3"}, Case{"ArenaScene", "arenascene", "0"}}) {
    auto bytes = bundleBytes(c.bundle);
    // Both copies are stored before the first load, each under the version its scene asks for: 3
    // for home, 0 for the arena.
    ASSERT_TRUE(cache->store(c.bundle, c.version, qv::Bytes(bytes.begin(), bytes.end())).ok());
  }
  for (const Case& c :
       {Case{"HomeScene", "homescene", "3"}, Case{"ArenaScene", "arenascene", "0"}}) {
    controller->LoadScene(c.scene);
    runLoad(c.scene);
    ASSERT_EQ(engine.scenes().activeScene().name(), c.scene);
    auto bundle = main->GetAssetBundleByKey(c.scene);
    ASSERT_NE(bundle, nullptr) << c.scene;
    EXPECT_EQ(bundle->name(), c.bundle);
  }
  EXPECT_EQ(controller->getVersionBySceneName("HomeScene"), 3);
  EXPECT_EQ(controller->getVersionBySceneName("CampaignScene"), 0);
}

TEST_F(SceneControllerTest, FailedFetchStillOpensTheSceneAndTheNextLoadRetries) {
  // No bundle is served yet, so this fetch fails. The player still gets the scene and the screen
  // goes away, but nothing is registered for it.
  controller->LoadScene("ArenaScene");
  runLoad("ArenaScene");
  EXPECT_EQ(engine.scenes().activeScene().name(), "ArenaScene");
  EXPECT_EQ(main->GetAssetBundleByKey("ArenaScene"), nullptr);
  EXPECT_FALSE(controller->LoadingScreen()->activeSelf());

  // Because the failure left no entry in the table, the same load asks the server again and now
  // succeeds.
  server.serve(bundlePath("arenascene"), bundleBytes("arenascene"));
  controller->LoadScene("ArenaScene");
  // Leave the arena first: the load passes through the empty scene.
  runLoad("EmptyScene");
  runLoad("ArenaScene");
  EXPECT_NE(main->GetAssetBundleByKey("ArenaScene"), nullptr);
}

TEST_F(SceneControllerTest, HeldSceneWaitsForItsBundle) {
  // The request gets no answer, which is neither success nor failure, so the load has no reason to
  // go on.
  server.hang(bundlePath("arenascene"));
  controller->LoadScene("ArenaScene");
  // Sixty frames make one second of game time. The bar must still stand at 0.5, where the fetch
  // begins, with the target scene not yet opened.
  for (int i = 0; i < 60; ++i)
    engine.runFrame(1.0 / 60);
  EXPECT_EQ(engine.scenes().activeScene().name(), "EmptyScene");
  EXPECT_NEAR(progressShown(), 0.5f, 1e-4f);
  EXPECT_TRUE(controller->LoadingScreen()->activeSelf());
}

TEST_F(SceneControllerTest, EmptySceneNeitherRunsTheCallbackNorHidesTheScreen) {
  auto bytes = bundleBytes("homescene");
  // Registering the bundle up front takes the network out of this test; the load then runs through
  // the empty scene on frames alone.
  main->AddAssetBundle("HomeScene",
                       *qv::ContentBundle::fromBytes(qv::Bytes(bytes.begin(), bytes.end()), "h"));
  int callbacks = 0;
  controller->SetCallBackLoadScene([&] { ++callbacks; });
  controller->LoadScene("HomeScene");
  // Stops one frame after the empty scene became active, in the middle of the load. The second
  // runLoad below continues that same load.
  runLoad("EmptyScene");
  EXPECT_EQ(engine.scenes().activeScene().name(), "EmptyScene");
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(controller->LoadingScreen()->activeSelf());
  runLoad("HomeScene");
  EXPECT_EQ(callbacks, 1);
  // Cleared after its one run: a later load does not run it again.
  controller->LoadScene("ArenaScene");
  // Nothing is served for the arena, but a failed fetch still opens the scene, which is all this
  // check needs.
  runLoad("ArenaScene");
  EXPECT_EQ(callbacks, 1);
}

TEST_F(SceneControllerTest, BundleAddressForEachScene) {
  // A fixed address replaces the one from SetUp, so the whole expected URL can be written out.
  // TearDown clears it.
  ConstantUrl::UrlPath = "http://content.example/";
  const std::string platform = GameUtilities::GetPlatformAssetBundle();
  struct Case {
    std::string scene, last;
  };
  for (const Case& c : {Case{"CampaignScene", "gameplayscene"}, Case{"HomeScene", "homescene"},
                        Case{"ArenaScene", "arenascene"}}) {
    // A fresh capture per case, so that each check sees only the line logged for its own scene.
    qv::LogCapture log;
    const std::string url = controller->getAssetByScene(c.scene);
    EXPECT_EQ(url, "http://content.example/AssetBundlesExport/" + platform + "/" + c.last);
    EXPECT_TRUE(log.contains("Load Asset Path: " + url));
  }
}

TEST_F(SceneControllerTest, ProgressSlidesTheFillAndClampsAtFull) {
  // With a width of 0 every expected position below would be 0 and the cases would prove nothing;
  // progressShown would also divide by it.
  ASSERT_GT(width, 0.0f);
  struct Case {
    float progress, x;
  };
  // Expected x is (progress - 1) * width, with progress limited to 1: 0.25 gives -0.75 * width,
  // and 1.8 gives 0 just like 1.
  for (const Case& c :
       {Case{0.0f, -width}, Case{0.25f, -0.75f * width}, Case{1.0f, 0.0f}, Case{1.8f, 0.0f}}) {
    controller->ShowLoadProgress(c.progress);
    EXPECT_NEAR(controller->rawImageSlider->transform().localPosition().x, c.x, 1e-3f)
        << c.progress;
    EXPECT_NEAR(controller->rawImageSlider->transform().localPosition().y, 0.0f, 1e-6f);
  }
}

TEST_F(SceneControllerTest, DrawnBarShowsOnlyTheFilledPartInsideItsFrame) {
  std::string error;
  auto renderer = qv::SdlRenderer::createOffscreen(1536, 2248, &error);
  ASSERT_TRUE(renderer) << error;
  // Shown by hand, as no load is running that would bring the screen up.
  controller->LoadingScreen()->setActive(true);
  controller->ShowLoadProgress(0.5f);
  // A black background cannot pass the green test, so any green pixel comes from the fill.
  renderer->beginFrame(qv::Color::black());
  qv::Canvas::renderAll(*renderer);
  qv::PixelImage frame;
  ASSERT_TRUE(renderer->readPixels(frame, &error)) << error;
  // The bar spans x 218..1318 around y 405 (y up); the fill is green, the frame grey-blue.
  auto at = [&](int x, int yUp) { return frame.at(x, 2248 - 1 - yUp); };
  auto green = [](qv::PixelImage::Rgba p) { return p.g > 150 && p.r < 120; };
  // Image rows count from the top, so y 405 is read from row 2248 - 1 - 405 = 1842. At half
  // progress the fill ends in the middle of 218..1318, at x 768: 760 is still green and 780 is
  // not.
  EXPECT_TRUE(green(at(300, 405)));
  EXPECT_TRUE(green(at(760, 405)));
  EXPECT_FALSE(green(at(780, 405)));
  EXPECT_FALSE(green(at(1300, 405)));
  // Left of the bar: the slid fill must not show outside its frame.
  EXPECT_FALSE(green(at(150, 405)));
  EXPECT_FALSE(green(at(20, 405)));
}

TEST_F(SceneControllerTest, ShowLoadingHidesTheBarAndStatusUntilTheNextLoad) {
  controller->ShowTextStatus("Connect Server...");
  EXPECT_EQ(controller->txtStatus->text(), "Connect Server...");
  controller->ShowLoading();
  // Two levels up from the fill: first the bar that frames it, then the holder that is switched
  // off as a whole.
  qv::GameObject* container = controller->rawImageSlider->gameObject()->parent()->parent();
  EXPECT_FALSE(container->activeSelf());
  EXPECT_EQ(controller->txtStatus->text(), "");
  EXPECT_TRUE(controller->LoadingScreen()->activeSelf());
  EXPECT_FLOAT_EQ(controller->canvasGroup->alpha, 1.0f);
  controller->HideLoading();
  EXPECT_FALSE(controller->LoadingScreen()->activeSelf());

  // The bar has to be back as soon as LoadScene returns; no frame runs before the check.
  controller->LoadScene("ArenaScene");
  EXPECT_TRUE(container->activeSelf());
}

TEST_F(SceneControllerTest, MemoryLineShowsWholeMegabytes) {
  // The line is written while a frame runs, so one is needed before reading it.
  engine.runFrame(1.0 / 60);
  const std::string& text = controller->textMemory->text();
  ASSERT_FALSE(text.empty());
  // npos means that every character is a digit: no sign, decimal point or unit. An empty text
  // would pass as well, hence the check before it.
  EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
}

}  // namespace

namespace {

// The loading screen described as a template, with a raw-image fill.
constexpr const char* kLoadingTemplate = R"({"name": "SceneController", "root": {
  "name": "SceneController",
  "components": [{"type": "SceneController", "fields": {
    "txtStatus": {"object": "Loading/Status", "component": "Text"},
    "textMemory": {"object": "Loading/Memory", "component": "Text"},
    "rawImageSlider": {"object": "Loading/BarHolder/Bar/Fill", "component": "RawImage"},
    "canvasGroup": {"object": "Loading", "component": "CanvasGroup"}}}],
  "children": [{"name": "Loading", "active": false,
    "components": [{"type": "Canvas"}, {"type": "CanvasGroup"}],
    "children": [
      {"name": "BarHolder", "children": [{"name": "Bar", "children": [
        {"name": "Fill", "components": [
          {"type": "RectTransform", "fields": {"size": [1000, 60]}}, {"type": "RawImage"}]}]}]},
      {"name": "Status", "components": [{"type": "Text"}]},
      {"name": "Memory", "components": [{"type": "Text"}]}]}]}})";

// Covers the other way to get a controller: its fields are filled from object paths in the
// template, and the bar width has to come from the size given to the fill.
TEST(SceneControllerTemplateTest, LoadingScreenFromATemplateTakesTheFillWidth) {
  qv::Engine engine;
  qv::AssetLibrary library;
  qv::ComponentRegistry registry;
  // Both sets of component types must be registered before the template is instantiated, since it
  // names types from each.
  qv::registerEngineComponents(registry, library);
  ServiceComponents::Register(registry);
  qv::TemplateStore store(registry);
  ASSERT_TRUE(store.addJson(kLoadingTemplate, "SceneController.template.json").ok());
  auto made = store.instantiate("SceneController");
  ASSERT_TRUE(made.ok()) << made.error();
  SceneController* controller = SceneController::Instance();
  ASSERT_NE(controller, nullptr);
  // Taken from the fill's RectTransform size of 1000 by 60. A progress of 0.25 then puts it at
  // (0.25 - 1) * 1000 = -750.
  EXPECT_FLOAT_EQ(controller->deltaWidthBar, 1000.0f);
  controller->ShowLoadProgress(0.25f);
  EXPECT_FLOAT_EQ(controller->rawImageSlider->transform().localPosition().x, -750.0f);
  controller->ShowLoading();
  EXPECT_FALSE(made.value()->findChild("Loading/BarHolder")->activeSelf());
  EXPECT_TRUE(controller->LoadingScreen()->activeSelf());
  engine.runFrame(1.0 / 60);
  EXPECT_FALSE(controller->textMemory->text().empty());
}

}  // namespace
