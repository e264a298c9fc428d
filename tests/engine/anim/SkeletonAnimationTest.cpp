#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldRenderer.h"

namespace {

// One bone with a 2 x 1 body; "wave" moves it up one unit over a second and raises "hit" at 0.5.
const char* kSkeleton = R"({
  "name": "blob", "atlas": "blob",
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
  "skins": {"default": {"body": {"body": {"region": "blob_body", "width": 2, "height": 1}}},
            "lvl2": {"body": {"body": {"region": "blob_body_2", "width": 2, "height": 1}}}},
  "events": {"hit": {}},
  "animations": {"wave": {"duration": 1,
                          "bones": {"root": {"translate": [{"time": 0, "y": 0},
                                                           {"time": 1, "y": 1}]}},
                          "events": [{"time": 0.5, "name": "hit"}]}}
})";

std::shared_ptr<qv::SpriteAtlas> blobAtlas() {
  auto page = std::make_shared<qv::Texture>(64, 32, nullptr, "blob.png");
  auto atlas = std::make_shared<qv::SpriteAtlas>("blob", page);
  for (auto [name, x] : {std::pair{"blob_body", 0}, std::pair{"blob_body_2", 32}}) {
    auto s = std::make_shared<qv::Sprite>();
    s->name = name;
    s->texture = page;
    s->x = x;
    s->w = 32;
    s->h = 16;
    atlas->add(s);
  }
  return atlas;
}

TEST(SkeletonAnimationTest, AdvancesWithGameTimeAndDrawsAtTheObject) {
  qv::Engine engine;
  std::string error;
  auto data = qv::SkeletonData::loadFromJson(kSkeleton, &error);
  ASSERT_TRUE(data) << error;
  auto* go = qv::GameObject::create("Blob");
  go->transform().setPosition({3, 0, 0});
  auto* anim = go->addComponent<qv::SkeletonAnimation>();
  anim->atlas = blobAtlas();
  anim->setSkeletonData(data);
  anim->setSortingLayerName("Pet");
  anim->setSortingOrder(6);
  int hits = 0;
  anim->state().onEvent(
      [&](const qv::TrackEntry&, const qv::EventData& e) { hits += e.name == "hit"; });
  anim->state().setAnimation("wave", true);

  engine.runFrames(20, 0.125);  // 2.5 s: three passes reach 0.5
  EXPECT_EQ(hits, 3);
  EXPECT_EQ(anim->currentAnimationName(), "wave");

  // Drawn behind a sprite on a higher layer even though it was made later.
  auto* front = qv::GameObject::create("Front");
  auto* sprite = front->addComponent<qv::SpriteRenderer>();
  sprite->sprite = anim->atlas->getSprite("blob_body");
  sprite->setSortingLayerName("Effect");
  qv::WorldRenderer world;
  world.collect(engine);
  ASSERT_EQ(world.queue().size(), 2u);
  auto order = world.queue().drawOrder();
  const auto& body = world.queue().quad(order[0]);
  // Half-way up its pass: the body is centred at (3, 0.5), 2 x 1, on the left half of the page.
  EXPECT_NEAR(body.corners[0].x, 2, 1e-3);  // top-left
  EXPECT_NEAR(body.corners[0].y, 1, 1e-3);
  EXPECT_NEAR(body.corners[2].x, 4, 1e-3);  // bottom-right
  EXPECT_NEAR(body.corners[2].y, 0, 1e-3);
  EXPECT_NEAR(body.uvs[1].x, 0.5f, 1e-6);

  // A skin change shows the other region; reset returns to the set-up pose.
  ASSERT_TRUE(anim->setSkin("lvl2"));
  EXPECT_FALSE(anim->setSkin("lvl9"));
  anim->skeleton().setSlotsToSetupPose();
  anim->state().clearTrack();
  engine.runFrame(0.1);
  world.collect(engine);
  const auto& swapped = world.queue().quad(world.queue().drawOrder()[0]);
  EXPECT_NEAR(swapped.uvs[0].x, 0.5f, 1e-6);
  EXPECT_NEAR(swapped.corners[3].y, -0.5f, 1e-3);  // bottom-left, set-up pose

  // Colliders on the figure take its layer and order for hit testing.
  auto* box = go->addComponent<qv::BoxCollider2D>();
  EXPECT_EQ(box->sortingOrder(), 6);
  EXPECT_GT(box->sortingLayerRank(), 0);
}

TEST(SkeletonAnimationTest, ListenerMayReinitialiseTheFigureMidUpdate) {
  qv::Engine engine;
  auto data = qv::SkeletonData::loadFromJson(kSkeleton, nullptr);
  ASSERT_TRUE(data);
  auto* anim = qv::GameObject::create("Blob")->addComponent<qv::SkeletonAnimation>();
  anim->setSkeletonData(data);
  anim->state().onEvent([&](const qv::TrackEntry&, const qv::EventData&) {
    anim->initialize();
    anim->state().setAnimation("wave", false);
  });
  anim->state().setAnimation("wave", true);
  engine.runFrames(8, 0.125);  // under ASan: no use of the replaced track
  EXPECT_EQ(anim->currentAnimationName(), "wave");
  EXPECT_FALSE(anim->state().current()->loop);
}

}  // namespace
