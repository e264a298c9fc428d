/*
 * Builds small scenes from real game objects and checks what WorldRenderer makes of them, either
 * as a draw order or as finished pixels. The fixture loads an empty scene and shares one engine,
 * off-screen renderer, camera and white sprite among its helpers. Tests place tinted sprites in
 * that scene, then ask for the sorted names of the queued quads or for the colour at a world
 * point. Both helpers gather the scene afresh on each call, so a change made between two checks
 * shows without running an engine frame.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldRenderer.h"

namespace qv {
namespace {

using Rgba = PixelImage::Rgba;

// Objects in a real scene, drawn off screen at 100 x 100 pixels (10 pixels per world unit).
class WorldRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer_ = SdlRenderer::createOffscreen(100, 100);
    ASSERT_TRUE(renderer_);
    engine_.scenes().registerScene("T", [](Scene&) {});
    engine_.scenes().loadScene("T");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    white_ = Sprite::fromTexture(renderer_->createTexture(s, "white"), 16);  // 1 x 1 unit
    SDL_FreeSurface(s);
  }

  // The position is local: with a parent, its offset, scale and rotation apply on top.
  SpriteRenderer* sprite(const char* name, Vec2 at, Color c, const char* layer = "Default",
                         int order = 0, Transform* parent = nullptr) {
    GameObject* g = parent ? GameObject::create(name, parent) : GameObject::create(name);
    g->transform().setLocalPosition({at.x, at.y, 0});
    auto* r = g->addComponent<SpriteRenderer>();
    r->sprite = white_;
    r->color = c;
    r->setSortingLayerName(layer);
    r->setSortingOrder(order);
    return r;
  }

  // Collects without drawing, then turns each quad's red tint back into a name. The lookup needs
  // the exact float that was registered, so each sprite needs its own red value; an unregistered
  // one makes at() throw.
  std::vector<std::string> order() {
    world_.collect(engine_);
    std::vector<std::string> names;
    const RenderQueue& q = world_.queue();
    for (size_t i : q.drawOrder())
      names.push_back(names_.at(q.quad(i).tint.r));
    return names;
  }

  // The clear to black makes an uncovered point read 0 in red, green and blue, which the tests use
  // to mean that nothing was drawn there.
  Rgba pixel(Vec2 worldPoint) {
    renderer_->beginFrame(Color::black());
    world_.render(engine_, *renderer_, camera_);
    PixelImage img;
    EXPECT_TRUE(renderer_->readPixels(img));
    Vec2 o = camera_.worldToOutput(worldPoint);
    return img.at(int(o.x), int(o.y));
  }

  Engine engine_;
  std::unique_ptr<SdlRenderer> renderer_;
  std::shared_ptr<Sprite> white_;
  Camera camera_{100, 100};
  WorldRenderer world_;
  std::map<float, std::string> names_;
};

TEST_F(WorldRendererTest, SortingGroupsKeepTheirSubtreeTogether) {
  // Each sprite is told apart by its red channel.
  auto tint = [&](const char* name, float r) {
    names_[r] = name;
    return Color{r, 0, 0, 1};
  };
  // The expected lists put the layers, back to front, as Default, Boss, Pet, Effect, Editor. Layer
  // outranks order: boss at 99 stays below effect at -3. Inside the group, the eye's Editor layer
  // only lifts it above the body, while the whole pet sorts as Pet 6. pet6.later ties with that
  // and follows it.
  GameObject* pet = GameObject::create("Pet");
  auto* g = pet->addComponent<SortingGroup>();
  g->sortingLayerName = "Pet";
  g->sortingOrder = 6;
  sprite("pet.body", {}, tint("pet.body", 0.1f), "Default", 0, &pet->transform());
  sprite("pet.eye", {}, tint("pet.eye", 0.2f), "Editor", 50, &pet->transform());
  sprite("boss", {}, tint("boss", 0.3f), "Boss", 99);
  sprite("effect", {}, tint("effect", 0.4f), "Effect", -3);
  sprite("pet7", {}, tint("pet7", 0.5f), "Pet", 7);
  sprite("pet6.later", {}, tint("pet6.later", 0.6f), "Pet", 6);
  EXPECT_EQ(order(), (std::vector<std::string>{"boss", "pet.body", "pet.eye", "pet6.later", "pet7",
                                               "effect"}));

  // Turning the group off lets its members sort on their own.
  g->setEnabled(false);
  EXPECT_EQ(order(), (std::vector<std::string>{"pet.body", "boss", "pet6.later", "pet7", "effect",
                                               "pet.eye"}));

  // Inactive objects and disabled renderers draw nothing.
  pet->setActive(false);
  GameObject::find("boss")->getComponent<SpriteRenderer>()->setEnabled(false);
  EXPECT_EQ(order(), (std::vector<std::string>{"pet6.later", "pet7", "effect"}));
}

TEST_F(WorldRendererTest, TintAlphaAndTransformReachThePixels) {
  GameObject* parent = GameObject::create("Parent");
  parent->transform().setLocalPosition({1, 1, 0});
  parent->transform().setLocalScale({2, 2, 1});
  SpriteRenderer* r = sprite("child", {1, 0}, {1, 0, 0, 0.5f}, "Default", 0, &parent->transform());
  // World centre (3, 1), 2 x 2 units; half-transparent red over black.
  Rgba inside = pixel({3.8f, 1.8f});
  EXPECT_NEAR(inside.r, 128, 3);
  EXPECT_EQ(inside.g, 0);
  // The child spans x from 2 to 4, so 4.2 lies just outside its right edge.
  EXPECT_EQ(pixel({4.2f, 1}).r, 0);
  // The child's offset (1, 0) is doubled to (2, 0), turned to (0, 2), then added to the parent's
  // (1, 1).
  parent->transform().setLocalEulerAngles({0, 0, 90});
  // Rotated about the parent: the child's centre goes to (1, 3).
  EXPECT_NEAR(pixel({1, 3}).r, 128, 3);
  EXPECT_EQ(pixel({3, 1}).r, 0);
  r->color.a = 0;
  EXPECT_EQ(pixel({1, 3}).r, 0);
}

TEST_F(WorldRendererTest, MaskComponentClipsMaskedSprites) {
  SpriteRenderer* bar = sprite("bar", {}, {0, 1, 0, 1});
  // The bar now spans x from -3 to 3, and the mask, 3 wide about -1.5, covers -3 to 0. The points
  // at -0.2 and 0.2 therefore sit on either side of the mask's edge.
  bar->gameObject()->transform().setLocalScale({6, 1, 1});
  bar->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  GameObject* m = GameObject::create("Mask");
  m->transform().setLocalPosition({-1.5f, 0, 0});
  m->addComponent<SpriteMask>()->size = {3, 2};
  EXPECT_EQ(pixel({-2.5f, 0}).g, 255);
  EXPECT_EQ(pixel({-0.2f, 0}).g, 255);
  EXPECT_EQ(pixel({0.2f, 0}).g, 0);
  // Moving the mask moves the visible part.
  m->transform().setLocalPosition({1.5f, 0, 0});
  EXPECT_EQ(pixel({-2.5f, 0}).g, 0);
  EXPECT_EQ(pixel({2.5f, 0}).g, 255);
  m->setActive(false);
  EXPECT_EQ(pixel({2.5f, 0}).g, 0) << "with no mask left, masked sprites are hidden";
}

TEST_F(WorldRendererTest, LineScrollsWithTheClockAndParticlesLiveAndDie) {
  GameObject* g = GameObject::create("Line");
  auto* line = g->addComponent<LineRenderer>();
  line->setPositions({-3, 0, 0}, {3, 0, 0});
  line->texture = white_;
  line->width = 1;
  line->scrollSpeed = 0.5f;
  engine_.runFrames(3, 0.1);
  // Three frames of 0.1 s at speed 0.5 move the offset by 0.15, in the negative direction. The
  // tolerance absorbs float rounding.
  EXPECT_NEAR(line->textureOffset, -0.15f, 1e-4);
  // The texture is plain white, so this pixel shows that the line is drawn, whatever its offset.
  EXPECT_EQ(pixel({0, 0}), (Rgba{255, 255, 255, 255}));

  GameObject* p = GameObject::create("Sparks");
  // Kept inactive while it is configured, so that the settings are in place before activation
  // starts playback.
  p->setActive(false);
  auto* ps = p->addComponent<ParticleSystem>();
  // With no steady rate, the burst of 8 at time 0 is the only source of particles, which makes the
  // count exact.
  ps->settings().rateOverTime = 0;
  ps->settings().bursts = {{0, 8}};
  ps->settings().looping = false;
  // Equal ends of the range give each particle the same 0.5 s life.
  ps->settings().startLifetime = {0.5f, 0.5f};
  p->setActive(true);
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  engine_.runFrame(0.1);  // starts this frame, updates from the next
  engine_.runFrame(0.1);
  EXPECT_EQ(ps->particleCount(), 8);
  // One more second outlasts the 0.5 s lifetime, and without looping no new burst refills the
  // system.
  engine_.runFrames(10, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
}

}  // namespace
}  // namespace qv
