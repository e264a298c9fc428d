/*
 * Checks when a destroyed object disappears from handles, searches and scene counts, and how
 * lookups are bounded by the hierarchy and by the engine. Objects go into whichever engine is
 * current, so each test builds an engine before its first object. Destruction has two steps:
 * destroy() marks the object, and the end of runFrame() removes it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjRef.h"

namespace {

struct Marker : qv::Component {};
struct Other : qv::Component {};

TEST(ObjectLife, DestroyedObjectReadsAsAbsentThroughEveryHandle) {
  qv::Engine engine;
  qv::GameObject* parent = qv::GameObject::create("Parent");
  parent->setTag("Boss");
  qv::GameObject* child = qv::GameObject::create("Child", &parent->transform());
  Marker* marker = child->addComponent<Marker>();
  qv::ObjRef<qv::GameObject> parentRef(parent), childRef(child);
  qv::ObjRef<Marker> markerRef(marker);
  qv::ObjRef<qv::Component> asComponent(markerRef);
  // A weak_ptr does not keep the marker alive, so it can report the end of a life that the raw
  // pointers above cannot.
  std::weak_ptr<void> token = marker->lifeToken();
  qv::Scene& scene = engine.scenes().activeScene();

  // Only the parent is named here; the child and its component have to go with it.
  qv::destroy(parent);
  // Until the end of the frame everything is still there.
  EXPECT_TRUE(childRef);
  EXPECT_TRUE(parent->isDestroying());
  engine.runFrame(0.01);

  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(markerRef);
  EXPECT_EQ(asComponent.get(), nullptr);
  EXPECT_TRUE(token.expired());
  EXPECT_TRUE(markerRef == nullptr);
  EXPECT_EQ(qv::GameObject::find("Parent"), nullptr);
  EXPECT_EQ(qv::GameObject::findWithTag("Boss"), nullptr);
  EXPECT_EQ(qv::GameObject::findObjectOfType<Marker>(true), nullptr);
  EXPECT_EQ(scene.rootCount(), 0);
}

TEST(ObjectLife, FindingSkipsObjectsWaitingForDestruction) {
  qv::Engine engine;
  qv::GameObject* a = qv::GameObject::create("Twin");
  a->addComponent<Marker>();
  qv::GameObject* b = qv::GameObject::create("Twin");
  Marker* second = b->addComponent<Marker>();
  // No frame runs after this, so the first twin still exists and the searches must pass over it by
  // its mark.
  qv::destroy(a);
  EXPECT_EQ(qv::GameObject::find("Twin"), b);
  EXPECT_EQ(qv::GameObject::findObjectOfType<Marker>(), second);
}

TEST(ObjectLife, ComponentLookupsWalkTheHierarchy) {
  qv::Engine engine;
  qv::GameObject* root = qv::GameObject::create("Root");
  qv::GameObject* mid = qv::GameObject::create("Mid", &root->transform());
  qv::GameObject* leaf = qv::GameObject::create("Leaf", &mid->transform());
  Marker* onLeaf = leaf->addComponent<Marker>();
  Other* onRoot = root->addComponent<Other>();
  // The leaf's own flag stays set; it counts as inactive because of its parent.
  mid->setActive(false);

  EXPECT_EQ(root->getComponentInChildren<Marker>(), nullptr) << "inactive branch skipped";
  EXPECT_EQ(root->getComponentInChildren<Marker>(true), onLeaf);
  EXPECT_EQ(leaf->getComponentInParent<Other>(), onRoot);
  // Asking for the base type matches derived components. The result is 1, the Other, so the
  // transform is not counted.
  EXPECT_EQ(root->getComponents<qv::Component>().size(), 1u);
  EXPECT_EQ(root->getComponentsInChildren<qv::Component>(true).size(), 2u);
  EXPECT_EQ(onLeaf->getComponent<Other>(), nullptr);
}

TEST(ObjectLife, SeveralEnginesKeepTheirObjectsApart) {
  // Held on the heap so that it can be destroyed while the later engine lives on.
  auto first = std::make_unique<qv::Engine>();
  qv::GameObject::create("InFirst");
  qv::Engine second;  // now current
  EXPECT_EQ(qv::Engine::current(), &second);
  EXPECT_EQ(qv::GameObject::find("InFirst"), nullptr);
  first->runFrame(0.01);  // running a frame makes an engine current
  EXPECT_NE(qv::GameObject::find("InFirst"), nullptr);
  second.makeCurrent();
  first.reset();
  EXPECT_EQ(qv::Engine::current(), &second);
}

}  // namespace
