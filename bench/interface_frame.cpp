// Cost of the figures and the interface in one headless frame: 10 animated skeletons (8 slots
// each) and a full screen of interface (panels, 9-sliced frames, 20 texts with colour tags,
// 10 buttons, an input field), drawn with the software renderer off screen at 540 x 960.
// Prints milliseconds per frame and frames per second; never fails on time.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

constexpr int kSkeletons = 10;
constexpr int kSlots = 8;
// Frames per timed loop; at 1/60 s a step that is 5 seconds of game time.
constexpr int kFrames = 300;

// Builds the skeleton text that main() loads: a root bone and, for each slot, a bone of its own,
// the same "part" attachment and rotation and translation keys. The pieces are gathered in four
// strings in one loop and joined at the end.
std::string skeletonJson() {
  std::string bones = R"({"name": "root"})", slots, skin, keys;
  for (int i = 0; i < kSlots; ++i) {
    std::string b = "b" + std::to_string(i);
    // The comma always comes first here because the root bone is already in the list; the other
    // three lists start empty and leave it out for i = 0. For i = 3 the bone is b3 with x
    // 0.300000.
    bones +=
        R"(, {"name": ")" + b + R"(", "parent": "root", "x": )" + std::to_string(i * 0.1) + "}";
    slots += std::string(i ? ", " : "") + R"({"name": ")" + b + R"(", "bone": ")" + b +
             R"(", "attachment": "part"})";
    skin += std::string(i ? ", " : "") + R"(")" + b +
            R"(": {"part": {"region": "part", "width": 0.5, "height": 0.5}})";
    // The angle goes from 0 to 40 and back to 0 within the second, so the rotation loops without a
    // jump. The line break inside the raw string is plain white space to JSON.
    keys += std::string(i ? ", " : "") + R"(")" + b +
            R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 40}, {"time": 1,
            "angle": 0}], "translate": [{"time": 0, "y": 0}, {"time": 1, "y": 0.3}]})";
  }
  return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" +
         skin +
         R"(}}, "events": {"hit": {}}, "animations": {"attack": {"duration": 1, "bones": {)" +
         keys + R"(}, "events": [{"time": 0.5, "name": "hit"}]}}})";
}

// Creates a child of `parent` with a fixed size and position taken from `r`. Callers add the
// visible component to the returned object.
qv::GameObject* element(qv::GameObject* parent, qv::Rect r) {
  auto* go = qv::GameObject::create("Element", &parent->transform());
  go->addComponent<qv::RectTransform>()->setFixed({0, 0}, {r.w, r.h}, {r.x, r.y});
  return go;
}

}  // namespace

int main() {
  std::string error;
  // The size matches the camera below and the figures printed at the end.
  auto renderer = qv::SdlRenderer::createOffscreen(540, 960, &error);
  if (!renderer) {
    std::printf("no software renderer: %s\n", error.c_str());
    return 1;
  }
  qv::Engine engine;
  qv::Camera camera(540, 960);
  qv::Camera::setMain(&camera);

  // One opaque, single-coloured 64 x 64 texture serves both the skeleton parts and the panels, so
  // no asset files are needed.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 120, 80, 255));
  auto page = renderer->createTexture(surface, "bench");
  // The surface is only the source for the texture and is released here, as SDL leaves that to its
  // creator.
  SDL_FreeSurface(surface);
  auto atlas = std::make_shared<qv::SpriteAtlas>("bench", page);
  auto part = qv::Sprite::fromTexture(page);
  // Must match the region name in skeletonJson(), since the figures get this atlas for their
  // attachments.
  part->name = "part";
  // A border of 16 on each side of the 64 leaves a 32 x 32 centre for the sliced panels.
  part->borderLeft = part->borderRight = part->borderTop = part->borderBottom = 16;
  atlas->add(part);

  auto data = qv::SkeletonData::loadFromJson(skeletonJson(), &error);
  if (!data) {
    std::printf("bad skeleton: %s\n", error.c_str());
    return 1;
  }
  for (int i = 0; i < kSkeletons; ++i) {
    auto* go = qv::GameObject::create("Figure");
    // Two rows of five: x runs from -2 to 2, and the integer division i / 5 picks the row. Figure
    // 7 stands at x = 0, y = 1.
    go->transform().setPosition({-2.f + (i % 5), -2.f + (i / 5) * 3.f, 0});
    auto* anim = go->addComponent<qv::SkeletonAnimation>();
    anim->atlas = atlas;
    anim->setSkeletonData(data);
    anim->state().setAnimation("attack", true);
    // Speeds from 1.0 to 1.9 keep the figures from moving in step, so a frame holds many different
    // poses.
    anim->state().setTimeScale(1 + 0.1f * i);
  }

  auto* root = qv::GameObject::create("Canvas");
  root->addComponent<qv::Canvas>();
  for (int i = 0; i < 6; ++i) {
    auto* panel = element(root, {40.f, 40.f + i * 360, 1456, 320});
    auto* img = panel->addComponent<qv::Image>();
    img->sprite = part;
    // Selects 9-slicing, which makes use of the borders set on the sprite above.
    img->type = qv::Image::Type::Sliced;
  }
  for (int i = 0; i < 20; ++i) {
    // Two columns of ten rows: label 7 is at x = 80 + 700 = 780 and y = 60 + 3 * 210 = 690.
    auto* label = element(root, {80.f + (i % 2) * 700, 60.f + (i / 2) * 210, 640, 120});
    auto* text = label->addComponent<qv::Text>();
    text->fontSize = 56;
    // Outlines every third text, 7 of the 20, so that both kinds are in the figures.
    text->outline = i % 3 == 0;
    text->setText("Turn <color=#FFFF00>" + std::to_string(i) + "</color> of 20");
  }
  for (int i = 0; i < 10; ++i) {
    auto* b = element(root, {80.f + (i % 5) * 280, 2000, 240, 140});
    b->addComponent<qv::Image>()->color = qv::Color(0.2f, 0.6f, 0.3f, 1);
    b->addComponent<qv::Button>();
    // The label is a child of the button, so its position is given relative to it and it covers
    // the button's full 240 x 140.
    auto* label = element(b, {0, 0, 240, 140});
    auto* text = label->addComponent<qv::Text>();
    text->fontSize = 48;
    text->setText("OK");
  }
  auto* fieldGo = element(root, {80, 1850, 800, 120});
  fieldGo->addComponent<qv::Image>();
  auto* field = fieldGo->addComponent<qv::InputField>();
  auto* fieldText = element(fieldGo, {0, 0, 800, 120});
  // The field shows its value through a Text on a child element, which is assigned before the
  // value is set.
  field->textComponent = fieldText->addComponent<qv::Text>();
  field->setText("12345");

  qv::WorldRenderer world;
  // One complete frame: update, clear, world, interface. The interface comes last so that it lies
  // over the figures. The fixed step makes the work independent of how fast the machine is.
  auto frame = [&] {
    engine.runFrame(1.0 / 60);
    renderer->beginFrame(qv::Color::black());
    world.render(engine, *renderer, camera);
    qv::Canvas::renderAll(*renderer);
  };
  for (int i = 0; i < 30; ++i)
    frame();  // warm the text cache

  using Clock = std::chrono::steady_clock;
  auto t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i)
    frame();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kFrames;

  // The same frames without drawing: what the skeletons and layout cost on the null path.
  auto t1 = Clock::now();
  for (int i = 0; i < kFrames; ++i)
    engine.runFrame(1.0 / 60);
  double logicMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count() / kFrames;

  // Each part alone.
  auto timeIt = [&](auto&& fn) {
    auto s0 = Clock::now();
    for (int i = 0; i < kFrames; ++i)
      fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - s0).count() / kFrames;
  };
  double clearMs = timeIt([&] { renderer->beginFrame(qv::Color::black()); });
  // Nothing is cleared between these calls; they draw over the previous picture, which keeps the
  // cost of clearing out of this figure.
  double worldMs = timeIt([&] { world.render(engine, *renderer, camera); });
  double uiMs = timeIt([&] { qv::Canvas::renderAll(*renderer); });

  std::printf(
      "interface_frame: %d skeletons x %d slots + interface (20 texts, 10 buttons, field)\n",
      kSkeletons, kSlots);
  std::printf("  software renderer 540x960: %.3f ms/frame, %.0f frames/s\n", ms, 1000.0 / ms);
  std::printf("  animation update only:     %.3f ms/frame\n", logicMs);
  std::printf("  clear %.3f ms, world (skeletons) %.3f ms, interface %.3f ms\n", clearMs, worldMs,
              uiMs);
  // The camera is a local variable, so the global pointer to it is cleared before it goes out of
  // scope.
  qv::Camera::setMain(nullptr);
  return 0;
}
