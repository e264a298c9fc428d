/*
 * Checks scene loading in its three forms and what survives it. The fixture registers scenes as
 * builder callbacks; a load runs the builder, makes the scene active, unloads the old one and
 * tells the listeners. Outside a frame this is done before loadScene() returns, while a request
 * from update() waits for the end of that frame and an asynchronous load spreads over several.
 * Objects in the persistent scene outlive loads, and Singleton's Instance() has to follow objects
 * that come and go with scenes or engines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"

namespace {

// A controller that belongs to one scene.
struct ScreenController : qv::Singleton<ScreenController> {
  // Cleared in the constructor so that it is already false when addComponent() returns; a
  // singleton that keeps the default is moved to the persistent scene.
  ScreenController() { isDontDestroyOnLoad = false; }
  std::string where;
};

// A controller that lives for the whole run (the default).
struct SoundBox : qv::Singleton<SoundBox> {
  int played = 0;
};

struct Dying : qv::Component {
  std::vector<std::string>* journal = nullptr;
  // Uses the journal without a null check, so a test must set it right after adding the component.
  void onDestroy() override { journal->push_back(name() + " destroyed"); }
};

class Scenes : public ::testing::Test {
 protected:
  // Registering only stores the builders; their objects appear when the scene is loaded.
  void SetUp() override {
    auto& sm = engine.scenes();
    sm.registerScene("InitScene", [](qv::Scene& s) {
      qv::GameObject::create("Sound", s)->addComponent<SoundBox>();
      qv::GameObject::create("Boot", s);
    });
    sm.registerScene("HomeScene", [](qv::Scene& s) {
      qv::GameObject::create("HomeUI", s)->addComponent<ScreenController>()->where = "home";
    });
    sm.registerScene("EmptyScene", [](qv::Scene&) {});
  }
  // Declared before the engine so that it outlives it: an object still alive at teardown writes
  // its entry here.
  std::vector<std::string> journal;
  qv::Engine engine;
};

TEST_F(Scenes, LoadReplacesTheActiveSceneAndKeepsPersistentObjects) {
  auto& sm = engine.scenes();
  ASSERT_TRUE(sm.loadScene("InitScene"));
  // This reference is read again after the next load, so a Scene object must stay readable once it
  // is unloaded.
  qv::Scene& init = sm.activeScene();
  EXPECT_EQ(init.name(), "InitScene");
  ASSERT_EQ(init.rootCount(), 1) << "the singleton moved to the persistent scene";
  qv::GameObject* boot = init.rootObjects()[0];
  EXPECT_EQ(boot->name(), "Boot");
  boot->addComponent<Dying>()->journal = &journal;
  qv::GameObject* kept = qv::GameObject::create("Kept");
  qv::dontDestroyOnLoad(kept);
  // Never marked itself; it lands in the persistent scene because its parent is already there.
  qv::GameObject* keptChild = qv::GameObject::create("KeptChild", &kept->transform());
  qv::ObjRef<qv::GameObject> keptRef(kept), childRef(keptChild), bootRef(boot);
  EXPECT_EQ(kept->scene(), &sm.persistentScene());
  EXPECT_EQ(keptChild->scene(), &sm.persistentScene());
  EXPECT_EQ(qv::GameObject::find("Sound")->scene(), &sm.persistentScene())
      << "a singleton keeps itself by default";

  ASSERT_TRUE(sm.loadScene("HomeScene"));
  EXPECT_FALSE(init.isLoaded());
  EXPECT_EQ(sm.activeScene().name(), "HomeScene");
  EXPECT_EQ(journal, std::vector<std::string>{"Boot destroyed"});
  EXPECT_FALSE(bootRef);
  EXPECT_TRUE(keptRef);
  EXPECT_TRUE(childRef);
  EXPECT_NE(qv::GameObject::find("Sound"), nullptr);
  EXPECT_NE(qv::GameObject::find("HomeUI"), nullptr);
}

TEST_F(Scenes, LoadDuringAFrameHappensAtItsEnd) {
  struct Loader : qv::Component {
    bool sawOldSceneAfterRequest = false;
    void update() override {
      qv::SceneManager::current().loadScene("HomeScene");
      sawOldSceneAfterRequest = qv::SceneManager::current().activeScene().name() == "InitScene";
      // The component's own removal and the unloading of its scene now fall due at the end of the
      // same frame.
      qv::destroy(this);
    }
  };
  auto& sm = engine.scenes();
  sm.loadScene("InitScene");
  auto* loader = qv::GameObject::create("Loader")->addComponent<Loader>();
  qv::ObjRef<Loader> ref(loader);
  engine.runFrame(0.01);
  EXPECT_EQ(sm.activeScene().name(), "HomeScene");
  EXPECT_FALSE(ref);
}

TEST_F(Scenes, UnknownSceneIsAnErrorAndChangesNothing) {
  auto& sm = engine.scenes();
  sm.loadScene("HomeScene");
  qv::Scene* before = &sm.activeScene();
  qv::LogCapture log;
  qv::SceneLoadResult result = sm.loadScene("NoSuchScene");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("NoSuchScene"), std::string::npos);
  // A failed request still returns an operation, finished but not ok, so a caller can poll it
  // without a null check.
  auto op = sm.loadSceneAsync("NoSuchScene");
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->ok());
  // One error from each of the two calls.
  EXPECT_EQ(log.count(qv::LogLevel::Error), 2);
  // Enough frames for a real asynchronous load to finish, so a failed one that still ran would be
  // noticed.
  engine.runFrames(5, 0.01);
  EXPECT_EQ(&sm.activeScene(), before);
  EXPECT_TRUE(before->isLoaded());
  EXPECT_NE(qv::GameObject::find("HomeUI"), nullptr);
}

TEST_F(Scenes, AsyncLoadAdvancesOverFramesAndHoldsAtNinetyPercentUntilAllowed) {
  auto& sm = engine.scenes();
  sm.loadScene("InitScene");
  std::vector<std::string> loaded;
  int listener = sm.addSceneLoadedListener([&](qv::Scene& s) { loaded.push_back(s.name()); });
  auto op = sm.loadSceneAsync("HomeScene");
  // Must be set before frames run, or the scene would be activated as soon as loading is done.
  op->allowSceneActivation = false;
  int completions = 0;
  op->setCompleted([&](qv::AsyncOperation& o) {
    ++completions;
    EXPECT_TRUE(o.isDone());
  });

  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    engine.runFrame(0.01);
    progress.push_back(op->progress());
  }
  // Each frame adds 0.3 up to the cap of 0.9, where progress stays until activation is allowed.
  const std::vector<float> expected = {0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f};
  ASSERT_EQ(progress.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_FLOAT_EQ(progress[i], expected[i]);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(sm.activeScene().name(), "InitScene");
  EXPECT_TRUE(loaded.empty());

  op->allowSceneActivation = true;
  engine.runFrame(0.01);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(sm.activeScene().name(), "HomeScene");
  EXPECT_EQ(loaded, std::vector<std::string>{"HomeScene"});

  // Unsubscribed listeners hear nothing more.
  sm.removeSceneLoadedListener(listener);
  sm.loadScene("EmptyScene");
  EXPECT_EQ(loaded, std::vector<std::string>{"HomeScene"});
}

TEST_F(Scenes, SceneLoadedListenersSeeTheBuiltScene) {
  auto& sm = engine.scenes();
  // A value no scene can report, so a listener that is never called fails the check.
  int roots = -1;
  bool found = false;
  sm.addSceneLoadedListener([&](qv::Scene& s) {
    roots = s.rootCount();
    found = ScreenController::Instance() != nullptr;
  });
  sm.loadScene("HomeScene");
  EXPECT_EQ(roots, 1);
  EXPECT_TRUE(found);
}

TEST_F(Scenes, InstanceLooksUpAgainAfterTheOwningSceneUnloads) {
  auto& sm = engine.scenes();
  sm.registerScene("OtherHome", [](qv::Scene& s) {
    qv::GameObject::create("OtherUI", s)->addComponent<ScreenController>()->where = "other";
  });
  // With no controller in any scene, Instance() gives null and does not create one.
  EXPECT_EQ(ScreenController::Instance(), nullptr);

  sm.loadScene("HomeScene");
  ScreenController* home = ScreenController::Instance();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->where, "home");
  EXPECT_EQ(home->gameObject()->scene(), &sm.activeScene()) << "cleared flag: stays in its scene";

  // The earlier pointer dangles from here on, so Instance() must search again instead of returning
  // what it had recorded.
  sm.loadScene("OtherHome");
  ScreenController* other = ScreenController::Instance();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->where, "other");

  sm.loadScene("EmptyScene");
  EXPECT_EQ(ScreenController::Instance(), nullptr);
}

TEST_F(Scenes, InstanceKeepsTheRecordedObjectWhileItLives) {
  auto& sm = engine.scenes();
  sm.loadScene("InitScene");
  SoundBox* first = SoundBox::Instance();
  ASSERT_NE(first, nullptr);
  // A second one appearing later does not replace the recorded instance.
  qv::GameObject::create("Sound2")->addComponent<SoundBox>();
  // Both sound boxes survive this load, the second one too, because each moved itself to the
  // persistent scene.
  sm.loadScene("HomeScene");
  EXPECT_EQ(SoundBox::Instance(), first);
  // Only once the recorded instance is gone may the other take its place.
  qv::destroy(first->gameObject());
  engine.runFrame(0.01);
  SoundBox* second = SoundBox::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->name(), "Sound2");
}

}  // namespace

namespace {

TEST_F(Scenes, LoadAskedForByAListenerRunsAfterTheCurrentLoadFinishes) {
  auto& sm = engine.scenes();
  std::vector<std::string> seen;
  sm.addSceneLoadedListener([&](qv::Scene& s) {
    seen.push_back(s.name() + (s.isLoaded() ? "" : " (unloaded)"));
    // Asks for a load from inside a load. It is held until the current one has finished and then
    // runs before the outer loadScene() returns, so no frame is needed.
    if (s.name() == "HomeScene") qv::SceneManager::current().loadScene("EmptyScene");
  });
  sm.loadScene("HomeScene");
  EXPECT_EQ(seen, (std::vector<std::string>{"HomeScene", "EmptyScene"}));
  EXPECT_EQ(sm.activeScene().name(), "EmptyScene");
  EXPECT_EQ(qv::GameObject::find("HomeUI"), nullptr);
}

}  // namespace

namespace {

TEST_F(Scenes, KeepingAChildKeepsItsWholeTree) {
  qv::GameObject* root = qv::GameObject::create("Root");
  qv::GameObject* child = qv::GameObject::create("Child", &root->transform());
  Dying* d = child->addComponent<Dying>();
  d->journal = &journal;
  // The call names the child, yet the root moves as well; otherwise parent and child would sit in
  // different scenes or the link between them would break.
  qv::dontDestroyOnLoad(d);  // a component names its object
  EXPECT_EQ(root->scene(), &engine.scenes().persistentScene());
  EXPECT_EQ(child->parent(), root);
  engine.scenes().loadScene("EmptyScene");
  EXPECT_NE(qv::GameObject::find("Root/Child"), nullptr);
}

TEST(SingletonEngines, AnInstanceOfAnotherEngineCountsAsAbsent) {
  qv::Engine first;
  SoundBox* a = qv::GameObject::create("A")->addComponent<SoundBox>();
  // Records the first engine's instance, so the check after the second engine appears tests a
  // remembered object that is alive but belongs elsewhere.
  EXPECT_EQ(SoundBox::Instance(), a);
  qv::Engine second;
  EXPECT_EQ(SoundBox::Instance(), nullptr);
  SoundBox* b = qv::GameObject::create("B")->addComponent<SoundBox>();
  EXPECT_EQ(SoundBox::Instance(), b);
}

}  // namespace
