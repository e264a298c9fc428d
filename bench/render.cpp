// Rendering throughput with the software renderer off screen (what --headless uses): frames per
// second and milliseconds per frame for sprite counts, and for a battle-sized frame. Prints
// figures; never fails on time.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sample/SampleScene.h"

namespace {

using Clock = std::chrono::steady_clock;

qv::AppOptions headless() {
  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 960;
  o.frames = -1;
  return o;
}

struct Figures {
  double msPerFrame;
  double fps;
  int triangles;
  int drawCalls;
};

Figures measure(qv::AppRunner& app, int warmup, int frames) {
  for (int i = 0; i < warmup; ++i)
    app.runFrame();
  auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i)
    app.runFrame();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
  return {ms, 1000.0 / ms, app.renderer().stats().triangles, app.renderer().stats().drawCalls};
}

qv::SpriteRenderer* addSprite(const std::shared_ptr<qv::Sprite>& sprite, qv::Vec2 at, float scale,
                              float rotation, const char* layer, int order, qv::Color tint,
                              qv::Transform* parent = nullptr) {
  qv::GameObject* g = parent ? qv::GameObject::create("S", parent) : qv::GameObject::create("S");
  g->transform().setLocalPosition({at.x, at.y, 0});
  g->transform().setLocalScale({scale, scale, 1});
  g->transform().setLocalEulerAngles({0, 0, rotation});
  auto* r = g->addComponent<qv::SpriteRenderer>();
  r->sprite = sprite;
  r->color = tint;
  r->setSortingLayerName(layer);
  r->setSortingOrder(order);
  return r;
}

void spriteCounts() {
  std::printf("sprites per frame, 540x960 software renderer off screen, 58x58-pixel sprites\n");
  std::printf("  %-8s %-9s %10s %10s %10s\n", "sprites", "kind", "ms/frame", "fps", "batches");
  for (bool rotated : {false, true}) {
    for (int count : {350, 1000, 2000, 5000}) {
      qv::AppRunner app(headless());
      if (!app.init()) return;
      app.engine().scenes().registerScene("B", [](qv::Scene&) {});
      app.engine().scenes().loadScene("B");
      auto atlas = qv::SampleScene::makeAtlas(app.renderer());
      auto hex = atlas->getSprite("hex");
      auto circle = atlas->getSprite("circle");
      qv::Random random(11);
      for (int i = 0; i < count; ++i) {
        addSprite(i % 2 ? hex : circle, {random.rangeFloat(-2.8f, 2.8f), random.rangeFloat(-5, 5)},
                  0.6f, rotated ? random.rangeFloat(0, 360) : 0, i % 3 ? "Default" : "Pet", i % 7,
                  {random.rangeFloat(0.3f, 1), random.rangeFloat(0.3f, 1), 1, 1});
      }
      Figures f = measure(app, 10, count >= 5000 ? 40 : 120);
      std::printf("  %-8d %-9s %10.3f %10.1f %10d%s\n", count, rotated ? "rotated" : "upright",
                  f.msPerFrame, f.fps, f.drawCalls,
                  count == 1000 ? (f.msPerFrame < 16.7 ? "   (target < 16.7 ms: met)"
                                                       : "   (target < 16.7 ms: NOT met)")
                                : "");
    }
  }
}

// A battle frame: 50 tiles, 10 figures standing in for skeletons (8 rotated parts each in a
// sorting group), 20 effects (particles), 5 link lines, and an interface of 60 screen quads (bars,
// buttons, icons, digit strips) drawn in the interface pass.
void battleFrame() {
  qv::AppRunner app(headless());
  if (!app.init()) return;
  app.engine().scenes().registerScene("Battle", [](qv::Scene&) {});
  app.engine().scenes().loadScene("Battle");
  auto atlas = qv::SampleScene::makeAtlas(app.renderer());
  auto hex = atlas->getSprite("hex"), circle = atlas->getSprite("circle");
  auto square = atlas->getSprite("square"), spark = atlas->getSprite("spark");
  auto bar = atlas->getSprite("bar"), stripes = atlas->getSprite("stripes");
  qv::Random random(5);
  addSprite(square, {0, 0}, 80, 0, "Default", -100, {0.1f, 0.1f, 0.2f, 1});
  for (int col = 0; col < 9; ++col) {
    int rows = col % 2 ? 5 : 6;
    for (int row = 0; row < rows; ++row) {
      float x = (float(col) - 4) * 0.6f, y = -2.2f - float(row) * 0.62f - (col % 2 ? 0.31f : 0);
      addSprite(hex, {x, y}, 0.62f, 0, "Default", 1, {random.rangeFloat(0.4f, 1), 0.6f, 0.8f, 1});
    }
  }
  for (int f = 0; f < 10; ++f) {
    qv::GameObject* fig = qv::GameObject::create("Figure");
    fig->transform().setLocalPosition({float(f % 5) - 2, f < 5 ? -0.6f : 2.5f, 0});
    auto* g = fig->addComponent<qv::SortingGroup>();
    g->sortingLayerName = f < 5 ? "Pet" : "Boss";
    g->sortingOrder = 6;
    for (int part = 0; part < 8; ++part)
      addSprite(part % 2 ? circle : square,
                {random.rangeFloat(-0.3f, 0.3f), random.rangeFloat(-0.4f, 0.4f)},
                part % 2 ? 0.5f : 1.2f, random.rangeFloat(0, 360), "Default", part, {1, 1, 1, 1},
                &fig->transform());
  }
  for (int e = 0; e < 20; ++e) {
    qv::GameObject* go = qv::GameObject::create("Effect");
    go->transform().setLocalPosition({random.rangeFloat(-2.5f, 2.5f), random.rangeFloat(-4, 4)});
    auto* ps = go->addComponent<qv::ParticleSystem>();
    ps->sprite = spark;
    ps->setSortingLayerName("Effect");
    ps->settings().rateOverTime = 20;
    ps->settings().startLifetime = {0.5f, 0.8f};
    ps->settings().startSize = {0.1f, 0.2f};
    ps->settings().startColor = {1, 0.8f, 0.3f, 1};
    ps->settings().colorOverLifeEnd = {1, 1, 1, 0};
  }
  for (int l = 0; l < 5; ++l) {
    auto* lr = qv::GameObject::create("Link")->addComponent<qv::LineRenderer>();
    lr->setPositions({-2.4f + float(l) * 0.6f, -2.2f, 0}, {-1.8f + float(l) * 0.6f, -2.8f, 0});
    lr->width = 0.2f;
    lr->texture = stripes;
    lr->textureTilesPerUnit = 3;
    lr->scrollSpeed = 8;
    lr->setSortingLayerName("Effect");
  }
  const qv::Texture* page = atlas->page().get();
  app.pipeline().addPass(qv::RenderPipeline::kInterfacePass, "interface",
                         [page, bar, circle](qv::Renderer& r, const qv::Camera& cam) {
                           float w = float(cam.pixelWidth());
                           r.fillRect({0, 0, w, 90}, {0, 0, 0, 0.6f});
                           for (int i = 0; i < 60; ++i) {
                             const qv::Sprite& s = i % 3 ? *bar : *circle;
                             float x = float(i % 10) * w / 10, y = 10 + float(i / 10) * 40;
                             if (i >= 30) y += 700;
                             qv::Vec2 c[4] = {{x, y}, {x + 48, y}, {x + 48, y + 30}, {x, y + 30}};
                             float u0 = float(s.x) / 256, u1 = float(s.x + s.w) / 256;
                             float v0 = float(s.y) / 128, v1 = float(s.y + s.h) / 128;
                             qv::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
                             r.drawQuad(page, c, uv, {1, 1, 1, 1});
                           }
                         });
  Figures f = measure(app, 60, 300);
  std::printf(
      "battle frame (50 tiles, 10 figures x 8 parts, 20 particle effects, 5 lines, 60 interface "
      "quads): %.3f ms/frame, %.1f fps, %d triangles, %d batches (target < 4 ms: %s)\n",
      f.msPerFrame, f.fps, f.triangles, f.drawCalls, f.msPerFrame < 4 ? "met" : "NOT met");
}

void sampleScene() {
  qv::AppRunner app(headless());
  if (!app.init()) return;
  qv::SampleScene::registerScene(app.engine().scenes(), app.renderer());
  app.engine().scenes().loadScene(qv::SampleScene::kName);
  Figures f = measure(app, 30, 300);
  std::printf("sample scene: %.3f ms/frame, %.1f fps\n", f.msPerFrame, f.fps);
}

}  // namespace

int main() {
  qv::Log::setMinLevel(qv::LogLevel::Warning);
  spriteCounts();
  battleFrame();
  sampleScene();
  return 0;
}
