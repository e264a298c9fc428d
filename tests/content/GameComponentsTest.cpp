// The generated content against the components the game registers: every object template and
// every scene description checks out and builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneDescription.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BossController.h"
#include "game/battle/PetController.h"
#include "game/battle/TargetPoint.h"
#include "game/shared/GameUtilities.h"
#include "tests/engine/assets/TempDir.h"
#include "tools/content/ContentGenerator.h"

namespace {

// Generates the content once for the whole suite into a temporary directory, then has each test
// load that output afresh into its own engine, renderer, library, registry and template store.
// SetUp runs as a chain: resources and bundles go into the library, the components are registered,
// the store takes templates from the same sources, and the scenes are parsed last. The tests then
// validate templates and scene roots without building them, build each template while watching the
// log, and look inside three built objects. A failed step in SetUp ends it, and the test body
// doesn't run.
class GameComponentsContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new qvtest::TempDir();
    qv::content::ContentOptions options;
    options.out = dir_->str();
    qv::content::ContentGenerator generator(options);
    // The outcome is kept rather than checked here, so that every test's SetUp can report the
    // generator's error before it reads any output.
    status_ = new qv::Status(generator.run());
  }
  static void TearDownTestSuite() {
    delete status_;
    delete dir_;
  }

  void SetUp() override {
    ASSERT_TRUE(*status_) << status_->error();
    qv::ResourceFolder resources(dir_->str() + "/resources");
    ASSERT_TRUE(library_.loadFolder(renderer_, resources, ""));
    for (const auto& name : qv::content::ContentGenerator::bundleNames()) {
      // Bundles sit in a folder per platform, so the path has to use the same platform name as the
      // generator's output.
      auto b = qv::ContentBundle::fromFile(dir_->str() + "/AssetBundlesExport/" +
                                           GameUtilities::GetPlatformAssetBundle() + "/" + name);
      ASSERT_TRUE(b) << name << ": " << b.error();
      ASSERT_TRUE(library_.loadBundle(renderer_, **b)) << name;
      // The shared pointers are kept because the store and the scene parsing below go through the
      // same bundles again.
      bundles_.push_back(*b);
    }
    GameComponents::RegisterGameComponents(registry_, library_);
    // Built only now, once the registry holds the game's components; hence the pointer instead of
    // a plain member.
    store_ = std::make_unique<qv::TemplateStore>(registry_);
    ASSERT_TRUE(store_->addFolder(resources, ""));
    for (const auto& b : bundles_)
      ASSERT_TRUE(store_->addBundle(*b)) << b->name();
    auto sceneFiles = resources.loadAll("Scenes", qv::AssetType::Scene);
    ASSERT_TRUE(sceneFiles);
    for (const auto& a : *sceneFiles) {
      auto scene = qv::SceneDescription::parse(a.text(), a.name);
      ASSERT_TRUE(scene) << scene.error();
      scenes_.push_back(*scene);
    }
    for (const auto& b : bundles_) {
      auto inBundle = qv::SceneDescription::fromBundle(*b);
      ASSERT_TRUE(inBundle) << inBundle.error();
      // Scenes from the resources come first, then those of each bundle in load order. A bundle
      // with no scenes adds nothing.
      scenes_.insert(scenes_.end(), inBundle->begin(), inBundle->end());
    }
  }

  static qvtest::TempDir* dir_;
  static qv::Status* status_;
  // Members are destroyed in reverse order, so the store goes before the registry it was built on,
  // and the engine goes last.
  qv::Engine engine_;
  qv::NullRenderer renderer_;
  qv::AssetLibrary library_;
  std::vector<std::shared_ptr<qv::ContentBundle>> bundles_;
  qv::ComponentRegistry registry_;
  std::unique_ptr<qv::TemplateStore> store_;
  std::vector<std::shared_ptr<const qv::SceneDescription>> scenes_;
};
qvtest::TempDir* GameComponentsContent::dir_ = nullptr;
qv::Status* GameComponentsContent::status_ = nullptr;

TEST_F(GameComponentsContent, EveryTemplateAndSceneValidates) {
  const auto names = store_->names();
  // Keeps the loop below from passing on an empty or nearly empty store: 100 names fail, 101 pass.
  EXPECT_GT(names.size(), 100u);
  for (const auto& name : names) {
    auto s = store_->validate(name);
    EXPECT_TRUE(s) << name << ": " << (s ? "" : s.error());
  }
  std::vector<std::string> sceneNames;
  for (const auto& scene : scenes_) {
    sceneNames.push_back(scene->name());
    // Scene roots are nodes in a scene file, not named templates, so they are validated directly,
    // with the file given alongside.
    for (const auto& root : scene->roots()) {
      auto s = store_->validateNode(root, scene->file());
      EXPECT_TRUE(s) << scene->name() << "/" << root.name << ": " << (s ? "" : s.error());
    }
  }
  // Only presence is checked; further scenes and any order are accepted.
  for (const char* expected :
       {"InitScene", "EmptyScene", "HomeScene", "CampaignScene", "ArenaScene"})
    EXPECT_NE(std::find(sceneNames.begin(), sceneNames.end(), expected), sceneNames.end())
        << expected;
}

// Every template builds with its pictures, skeletons and texts found: nothing is logged as an
// error while it is made.
TEST_F(GameComponentsContent, EveryTemplateBuildsWithNothingMissing) {
  for (const auto& name : store_->names()) {
    // A new capture for each template, so an error is counted against the one being built.
    qv::LogCapture logged;
    auto object = store_->instantiate(name);
    ASSERT_TRUE(object) << name << ": " << object.error();
    EXPECT_EQ(logged.count(qv::LogLevel::Error), 0)
        << name << ": " << (logged.lines().empty() ? "" : logged.lines().front().text);
    qv::destroy(*object);
  }
}

// The figures and the gauge carry what the battle reads from them.
TEST_F(GameComponentsContent, FiguresAndGaugeAreWiredFromTheirTemplates) {
  auto hero = store_->instantiate("Hero3");
  ASSERT_TRUE(hero) << hero.error();
  auto* pet = (*hero)->getComponent<PetController>();
  ASSERT_NE(pet, nullptr);
  // Fatal, since the next line dereferences the pointer.
  ASSERT_NE(pet->skeletonAnimation, nullptr);
  EXPECT_TRUE(pet->skeletonAnimation->valid());
  EXPECT_NE(pet->sourceProject, nullptr);

  auto bossObject = store_->instantiate("Boss2");
  ASSERT_TRUE(bossObject) << bossObject.error();
  auto* boss = (*bossObject)->getComponent<BossController>();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->targetTransform.size(), 3u);
  EXPECT_NE(boss->barTransform, nullptr);

  auto gaugeObject = store_->instantiate("TargetPoint");
  ASSERT_TRUE(gaugeObject) << gaugeObject.error();
  auto* gauge = (*gaugeObject)->getComponent<TargetPoint>();
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(gauge->txtHitPoint, nullptr);
  ASSERT_NE(gauge->txtAngryPoint, nullptr);
  // Read straight after instantiation, with no call made on the gauge in between, so this is the
  // text the template starts with.
  EXPECT_EQ(gauge->txtAngryPoint->text(), "0/3");
  EXPECT_NE(gauge->healthBar, nullptr);
  EXPECT_NE(gauge->maskSprite, nullptr);
  EXPECT_NE(gauge->numberLevel, nullptr);
}

}  // namespace
