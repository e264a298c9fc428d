// Rendering throughput with the software renderer off screen (what --headless uses): frames per
// second and milliseconds per frame for sprite counts, and for a battle-sized frame. Prints
// figures; never fails on time.
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/OpacityMap.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SoftwareBlitter.h"
#include "engine/render/SoftwareFrame.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sample/SampleScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every case that runs an AppRunner uses these options, so their figures are all for the same
// 540x960 frame. The frames are driven by measure() calling runFrame() itself.
qv::AppOptions headless() {
  qv::AppOptions o;
  o.headless = true;
  o.width = 540;
  o.height = 960;
  o.frames = -1;
  return o;
}

// The two times are averages over the timed frames. The counts are read once after the last of
// them, so they are not averages.
struct Figures {
  double msPerFrame;
  double fps;
  int triangles;
  int drawCalls;
  int directQuads;
};

// The warm-up frames run first and stay out of the time, so first-use work does not weigh on the
// average. The frame count must be above zero because the total is divided by it: 120 frames in
// 600 ms give 5 ms per frame, and 1000 / 5 gives 200 fps.
Figures measure(qv::AppRunner& app, int warmup, int frames) {
  for (int i = 0; i < warmup; ++i)
    app.runFrame();
  auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i)
    app.runFrame();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
  const auto& st = app.renderer().stats();
  return {ms, 1000.0 / ms, st.triangles, st.drawCalls, st.directQuads};
}

// Creates one object with a sprite renderer, at the top level when parent is null. create() is
// given no scene, and both callers load one first. The scale is the same in x and y, and the
// rotation is about z, in the plane of the screen.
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

// Eight runs: four counts upright, then the same four rotated. Each builds its own AppRunner and
// scene, so no sprites carry over from a smaller count to a larger one.
void spriteCounts() {
  std::printf(
      "sprites per frame, 540x960 software renderer off screen, 58x58-pixel tinted hexagons\n");
  std::printf("  %-8s %-9s %10s %10s %8s %8s\n", "sprites", "kind", "ms/frame", "fps", "direct",
              "via SDL");
  for (bool rotated : {false, true}) {
    for (int count : {350, 1000, 2000, 5000}) {
      qv::AppRunner app(headless());
      // A failed start ends this case without a message, and main goes on to the next one.
      if (!app.init()) return;
      // The scene's builder is empty: the sprites are added after loadScene, below.
      app.engine().scenes().registerScene("B", [](qv::Scene&) {});
      app.engine().scenes().loadScene("B");
      auto atlas = qv::SampleScene::makeAtlas(app.renderer());
      auto hex = atlas->getSprite("hex");
      // The generator restarts from the same seed for each run, so the layout repeats between runs
      // of the bench, and the 350 upright sprites are also the first 350 of the 1000. The rotated
      // runs draw one more number per sprite, so their layout differs from the upright one.
      qv::Random random(11);
      for (int i = 0; i < count; ++i) {
        // Hexagons: a grey fill (the full tint-and-blend path) inside a white rim.
        addSprite(hex, {random.rangeFloat(-2.8f, 2.8f), random.rangeFloat(-5, 5)}, 0.6f,
                  rotated ? random.rangeFloat(0, 360) : 0, i % 3 ? "Default" : "Pet", i % 7,
                  {random.rangeFloat(0.3f, 1), random.rangeFloat(0.3f, 1), 1, 1});
      }
      // Fewer frames at 5000 keep the work near that of the case before: 40 x 5000 is 200,000
      // sprites timed, against 120 x 2000, which is 240,000.
      Figures f = measure(app, 10, count >= 5000 ? 40 : 120);
      // Only the row for 1000 sprites is held against a target, 16.7 ms, which is one frame at 60
      // fps.
      std::printf("  %-8d %-9s %10.3f %10.1f %8d %8d%s\n", count, rotated ? "rotated" : "upright",
                  f.msPerFrame, f.fps, f.directQuads, f.drawCalls,
                  count == 1000 ? (f.msPerFrame < 16.7 ? "   (target < 16.7 ms: met)"
                                                       : "   (target < 16.7 ms: NOT met)")
                                : "");
    }
  }
}

// Builds the skeleton document as text. Bones, slots, skin entries and animation keys are
// collected in one loop under the same names, b0 to b7, because these lists refer to each other by
// name. A bone renamed in one of them must be renamed in all four.
std::string figureJson() {
  // Eight parts on eight bones swinging about the root, like a monster figure.
  std::string bones = R"({"name": "root"})", slots, skin, keys;
  // The bones stand in three columns and rise by 0.1 each. For i = 5, 5 % 3 - 1 is 1, so x is 0.2
  // and y is 0.5, and the odd index picks the circle.
  for (int i = 0; i < 8; ++i) {
    std::string b = "b" + std::to_string(i);
    // The comma comes first here without a test because the root is already in the list. The other
    // three lists start empty, so they leave it out for i = 0.
    bones += R"(, {"name": ")" + b + R"(", "parent": "root", "x": )" +
             std::to_string((i % 3 - 1) * 0.2) + R"(, "y": )" + std::to_string(i * 0.1) + "}";
    slots += std::string(i ? ", " : "") + R"({"name": ")" + b + R"(", "bone": ")" + b +
             R"(", "attachment": "p"})";
    skin += std::string(i ? ", " : "") + R"(")" + b + R"(": {"p": {"region": ")" +
            (i % 2 ? "circle" : "square") + R"(", "width": 0.5, "height": 0.5}})";
    // The angle is 0 at both ends of the one-second animation, so the loop closes without a jump.
    keys += std::string(i ? ", " : "") + R"(")" + b +
            R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 30},
                              {"time": 1, "angle": 0}]})";
  }
  // The four closing braces end the animation's bones, "idle", "animations" and the document, in
  // that order.
  return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" +
         skin + R"(}}, "animations": {"idle": {"duration": 1, "bones": {)" + keys + "}}}}";
}

// Makes a child of fixed size and position and returns the bare object. The caller adds the
// component that shows something, such as an Image or a Text.
qv::GameObject* uiElement(qv::Transform& parent, qv::Rect r) {
  auto* go = qv::GameObject::create("E", &parent);
  go->addComponent<qv::RectTransform>()->setFixed({0, 0}, {r.w, r.h}, {r.x, r.y});
  return go;
}

// A battle frame: a full-screen background, 50 tiles, 10 animated skeletons (8 parts each, in
// sorting groups), 20 particle effects, 5 scrolling link lines, and a battle interface on a
// canvas (top bar, two health bars, 8 colour-tagged texts, 5 portraits, 4 buttons with captions).
void battleFrame() {
  qv::AppRunner app(headless());
  if (!app.init()) return;
  app.engine().scenes().registerScene("Battle", [](qv::Scene&) {});
  app.engine().scenes().loadScene("Battle");
  auto atlas = qv::SampleScene::makeAtlas(app.renderer());
  auto hex = atlas->getSprite("hex"), circle = atlas->getSprite("circle");
  auto square = atlas->getSprite("square"), spark = atlas->getSprite("spark");
  auto bar = atlas->getSprite("bar"), stripes = atlas->getSprite("stripes");
  // A fixed seed gives the tiles the same tints and the effects the same places in each run, so
  // figures from two builds can be compared.
  qv::Random random(5);
  // Order -100 puts the background under the tiles, which share its layer at order 1.
  addSprite(square, {0, 0}, 80, 0, "Default", -100, {0.1f, 0.1f, 0.2f, 1});
  // Five even columns of 6 and four odd columns of 5 make the 50 tiles. Odd columns sit half a row
  // (0.31 of 0.62) lower so that the hexagons interlock: column 3, row 2 lands at x = -0.6, y =
  // -1.6 - 1.24 - 0.31 = -3.15.
  for (int col = 0; col < 9; ++col) {
    int rows = col % 2 ? 5 : 6;
    for (int row = 0; row < rows; ++row) {
      float x = (float(col) - 4) * 0.6f, y = -1.6f - float(row) * 0.62f - (col % 2 ? 0.31f : 0);
      addSprite(hex, {x, y}, 0.62f, 0, "Default", 1, {random.rangeFloat(0.4f, 1), 0.6f, 0.8f, 1});
    }
  }
  std::string error;
  // The figure is parsed once, outside the timing, and handed to all ten skeletons below.
  auto figure = qv::SkeletonData::loadFromJson(figureJson(), &error);
  if (!figure) {
    std::printf("bad skeleton: %s\n", error.c_str());
    return;
  }
  // Two rows of five: the first five stand at y = -0.6 in layer "Pet", the rest at y = 2.2 in
  // "Boss". Figure 7 gets x = 7 % 5 - 2 = 0 in the upper row.
  for (int f = 0; f < 10; ++f) {
    qv::GameObject* fig = qv::GameObject::create("Figure");
    fig->transform().setLocalPosition({float(f % 5) - 2, f < 5 ? -0.6f : 2.2f, 0});
    auto* g = fig->addComponent<qv::SortingGroup>();
    g->sortingLayerName = f < 5 ? "Pet" : "Boss";
    g->sortingOrder = 6;
    auto* anim = fig->addComponent<qv::SkeletonAnimation>();
    anim->atlas = atlas;
    anim->setSkeletonData(figure);
    // The name must match the animation written by figureJson().
    anim->state().setAnimation("idle", true);
  }
  for (int e = 0; e < 20; ++e) {
    qv::GameObject* go = qv::GameObject::create("Effect");
    go->transform().setLocalPosition({random.rangeFloat(-2.5f, 2.5f), random.rangeFloat(-4, 4)});
    auto* ps = go->addComponent<qv::ParticleSystem>();
    ps->sprite = spark;
    ps->setSortingLayerName("Effect");
    // At 20 particles a second living 0.5 to 0.8 s, an effect levels off at about 13 live ones, so
    // the 20 effects come to about 260.
    ps->settings().rateOverTime = 20;
    ps->settings().startLifetime = {0.5f, 0.8f};
    ps->settings().startSize = {0.1f, 0.2f};
    ps->settings().startColor = {1, 0.8f, 0.3f, 1};
    ps->settings().colorOverLifeEnd = {1, 1, 1, 0};
  }
  for (int l = 0; l < 5; ++l) {
    auto* lr = qv::GameObject::create("Link")->addComponent<qv::LineRenderer>();
    lr->setPositions({-2.4f + float(l) * 0.6f, -1.6f, 0}, {-1.8f + float(l) * 0.6f, -2.2f, 0});
    lr->width = 0.2f;
    lr->texture = stripes;
    lr->textureTilesPerUnit = 3;
    lr->scrollSpeed = 8;
    lr->setSortingLayerName("Effect");
  }
  qv::GameObject* root = qv::GameObject::create("Canvas");
  root->addComponent<qv::Canvas>();
  root->addComponent<qv::RectTransform>()->setStretch();
  // The bar spans 2450 to 2730 in y, which takes in the health bars (2480 to 2540) and both rows
  // of texts (2560 to 2710). Moving it means moving those with it.
  auto* top = uiElement(root->transform(), {0, 2450, 1536, 280})->addComponent<qv::Image>();
  top->color = {0, 0, 0, 0.6f};
  for (int i = 0; i < 2; ++i) {
    auto* hp = uiElement(root->transform(), {60.f + float(i) * 760, 2480, 660, 60})
                   ->addComponent<qv::Image>();
    hp->sprite = bar;
    hp->type = qv::Image::Type::Sliced;
    hp->color = i ? qv::Color{0.9f, 0.2f, 0.2f, 1} : qv::Color{0.2f, 0.9f, 0.3f, 1};
  }
  // Four texts to a row, 370 apart: i = 6 goes to column 2 of the second row, at x = 800, y =
  // 2640. The first text is coloured throughout, while the others change colour in mid-line.
  for (int i = 0; i < 8; ++i) {
    auto* t = uiElement(root->transform(),
                        {60.f + float(i % 4) * 370, 2560.f + float(i / 4) * 80, 360, 70})
                  ->addComponent<qv::Text>();
    t->fontSize = 56;
    t->setText(i == 0 ? "<color=#FFFF00>Your Turn</color>"
                      : "Moves <color=#00FF00>" + std::to_string(i) + "</color>");
  }
  for (int i = 0; i < 5; ++i) {
    auto* p = uiElement(root->transform(), {60.f + float(i) * 290, 60, 240, 240})
                  ->addComponent<qv::Image>();
    p->sprite = circle;
  }
  for (int i = 0; i < 4; ++i) {
    auto* b = uiElement(root->transform(), {60.f + float(i) * 370, 330, 330, 120});
    b->addComponent<qv::Image>()->color = {0.2f, 0.5f, 0.8f, 1};
    b->addComponent<qv::Button>();
    // The caption is a child of the button and has the same size, so its position is 0, 0 rather
    // than the button's own.
    auto* caption = uiElement(b->transform(), {0, 0, 330, 120})->addComponent<qv::Text>();
    caption->fontSize = 56;
    caption->align = qv::Text::Align::Center;
    caption->setText("Skill");
  }
  // The 60 untimed frames let the animations and particles get going, so the timing does not begin
  // on effects that have emitted nothing yet.
  Figures f = measure(app, 60, 300);
  std::printf(
      "battle frame (background, 50 tiles, 10 skeletons x 8 parts, 20 particle effects, 5 lines, "
      "interface: bar, 2 health bars, 8 texts, 5 portraits, 4 buttons): %.3f ms/frame, %.1f fps "
      "(target < 4 ms: %s)\n",
      f.msPerFrame, f.fps, f.msPerFrame < 4 ? "met" : "NOT met");
}

// Times the sample scene as it registers itself, with nothing added here. The result is printed
// without a target.
void sampleScene() {
  qv::AppRunner app(headless());
  if (!app.init()) return;
  qv::SampleScene::registerScene(app.engine().scenes(), app.renderer());
  app.engine().scenes().loadScene(qv::SampleScene::kName);
  Figures f = measure(app, 30, 300);
  std::printf("sample scene: %.3f ms/frame, %.1f fps\n", f.msPerFrame, f.fps);
}

// Full-screen layers straight through the blitter at a tall phone's size, the shortcuts on and
// off (off is the texel-by-texel loop every quad took before): an opaque picture a little
// enlarged (map pages, backgrounds), a one-colour translucent mask from a small white frame (the
// popup's event mask) and a plain translucent fill.
void fullScreenLayers() {
  constexpr int kW = 1080, kH = 2340, kRepeats = 60;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormat(0, 1000, 2000, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!target || !picture || !white) return;
  // Every pixel has alpha 255, which makes this the opaque case, and the colours vary so that no
  // row is a single colour. The pitch is in bytes, so it is divided by 4 to step in pixels. For x
  // = 300, y = 5 the value is 0xff2c0529.
  for (int y = 0; y < picture->h; ++y)
    for (int x = 0; x < picture->w; ++x)
      static_cast<uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] =
          0xff000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255);
  // With every texel white, the tint alone decides the colour of the mask.
  SDL_FillRect(white, nullptr, 0xffffffffu);
  SDL_FillRect(target, nullptr, 0xff204060u);
  struct Layer {
    const char* name;
    SDL_Surface* texture;
    qv::Color tint;
  };
  const Layer layers[] = {{"opaque picture", picture, {1, 1, 1, 1}},
                          {"translucent mask", white, {0, 0, 0, 0.6f}},
                          {"plain fill", nullptr, {0.2f, 0.3f, 0.4f, 0.5f}}};
  const SDL_Rect clip{0, 0, kW, kH};
  // As the renderer draws them: with each texture's opacity map.
  const qv::OpacityMap pictureMap(picture), whiteMap(white);
  auto map = [&](SDL_Surface* t) -> const qv::OpacityMap* {
    return t == picture ? &pictureMap : t == white ? &whiteMap : nullptr;
  };
  std::printf("full-screen layers through the blitter, %dx%d, ms per layer\n", kW, kH);
  std::printf("  %-18s %12s %12s\n", "", "shortcuts", "general");
  for (const Layer& l : layers) {
    // Corners go round from the top left, and the texture coordinates span the whole picture:
    // 1000x2000 stretched over 1080x2340 is 1.08 times in x and 1.17 times in y.
    const qv::Vertex v[4] = {{{0, 0}, l.tint, {0, 0}},
                             {{float(kW), 0}, l.tint, {1, 0}},
                             {{float(kW), float(kH)}, l.tint, {1, 1}},
                             {{0, float(kH)}, l.tint, {0, 1}}};
    double ms[2];
    // Pass 0 has the shortcuts on and pass 1 has them off, matching the two printed columns. One
    // draw goes untimed before each pass.
    for (int pass = 0; pass < 2; ++pass) {
      qv::SoftwareBlitter::setShortcuts(pass == 0);
      qv::SoftwareBlitter::drawQuad(target, clip, l.texture, v, map(l.texture));
      auto t0 = Clock::now();
      for (int i = 0; i < kRepeats; ++i)
        qv::SoftwareBlitter::drawQuad(target, clip, l.texture, v, map(l.texture));
      ms[pass] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kRepeats;
    }
    // The switch is static and outlives this function, so it is turned back on; otherwise the
    // cases that follow would be timed on the general loop.
    qv::SoftwareBlitter::setShortcuts(true);
    std::printf("  %-18s %10.3fms %10.3fms\n", l.name, ms[0], ms[1]);
  }
  SDL_FreeSurface(white);
  SDL_FreeSurface(picture);
  SDL_FreeSurface(target);
}

// A home-screen-like stack at a tall phone's size: the clear, two opaque full-screen pages (the
// second over the first), a translucent mask over both and an opaque panel in the middle, drawn
// quad by quad as they come and collected (covered layers left out; one thread and the default).
void stackedLayers() {
  constexpr int kW = 1080, kH = 2340, kRepeats = 60;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 540, 1170, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!target || !picture) return;
  for (int y = 0; y < picture->h; ++y)
    for (int x = 0; x < picture->w; ++x)
      static_cast<uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] =
          0xff000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255);
  const qv::OpacityMap opacity(picture);
  // Fills the four corners from a rectangle in target pixels, in the same order as in
  // fullScreenLayers().
  auto quad = [](float x, float y, float w, float h, qv::Color tint, std::array<qv::Vertex, 4>& v) {
    v = {qv::Vertex{{x, y}, tint, {0, 0}}, qv::Vertex{{x + w, y}, tint, {1, 0}},
         qv::Vertex{{x + w, y + h}, tint, {1, 1}}, qv::Vertex{{x, y + h}, tint, {0, 1}}};
  };
  struct Layer {
    SDL_Surface* texture;
    std::array<qv::Vertex, 4> v;
  };
  // Back to front. The first two pages reach past the target on all sides (the first from -20, -30
  // to 1100, 2370), so the clip cuts them and each covers the whole screen. Both have alpha 1,
  // which is what allows the lower page to be left out when the layers are collected.
  std::vector<Layer> layers(4);
  quad(-20, -30, kW + 40.f, kH + 60.f, {1, 1, 1, 1}, layers[0].v);
  quad(-10, -15, kW + 20.f, kH + 30.f, {0.9f, 1, 0.9f, 1}, layers[1].v);
  quad(0, 0, kW, kH, {0, 0, 0, 0.6f}, layers[2].v);
  quad(90, 600, 900, 1100, {1, 1, 1, 1}, layers[3].v);
  layers[0].texture = layers[1].texture = layers[3].texture = picture;
  layers[2].texture = nullptr;
  const SDL_Rect clip{0, 0, kW, kH};
  auto atOnce = [&] {
    SDL_FillRect(target, nullptr, 0xff000000u);
    for (const Layer& l : layers)
      qv::SoftwareBlitter::drawQuad(target, clip, l.texture, l.v.data(), &opacity);
  };
  // Runs the drawing once untimed, then returns the average over 60 runs. Both ways of drawing go
  // through it, so their figures compare.
  auto timed = [&](const std::function<void()>& draw) {
    draw();
    auto t0 = Clock::now();
    for (int i = 0; i < kRepeats; ++i)
      draw();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kRepeats;
  };
  std::printf("stacked full-screen layers, %dx%d (clear, 2 opaque pages, a mask, a panel), ms\n",
              kW, kH);
  std::printf("  drawn at once %.3f\n", timed(atOnce));
  // The frame is built outside the timed function, so setting it up is not in the figure. The
  // printed count comes from the frame because the 0 asked for is not the number it uses.
  for (int threads : {1, 0}) {
    qv::SoftwareFrame frame(threads);
    // Clears to the same colour as atOnce, so both ways produce the same stack. finish() has to be
    // inside the timing, or drawing put off until then would go uncounted.
    const double ms = timed([&] {
      frame.begin(target, 0xff000000u);
      for (const Layer& l : layers)
        frame.add(clip, l.texture, l.v.data(), &opacity);
      frame.finish();
    });
    std::printf("  collected, %d thread%s %.3f\n", frame.threads(), frame.threads() == 1 ? "" : "s",
                ms);
  }
  SDL_FreeSurface(picture);
  SDL_FreeSurface(target);
}

}  // namespace

int main(int argc, char** argv) {
  // Keeps messages below warnings from mixing with the printed figures.
  qv::Log::setMinLevel(qv::LogLevel::Warning);
  // "battle" runs only the battle frame (for profiling).
  bool battleOnly = argc > 1 && std::string(argv[1]) == "battle";
  if (!battleOnly) fullScreenLayers();
  if (!battleOnly) stackedLayers();
  if (!battleOnly) spriteCounts();
  battleFrame();
  if (battleOnly) return 0;
  sampleScene();
  return 0;
}
