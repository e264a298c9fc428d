#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace qv {

class Renderer;
class SceneManager;
class SpriteAtlas;

// The engine's sample scene "Sample": sprites on several sorting layers, a sorting group, a
// masked bar, a scrolling textured line, particles and an animated skeleton, all drawn from an
// atlas painted in code; above them an interface canvas with colour-tagged text, a button that
// counts its clicks and a number input field. The screenshot test looks at the points below
// (world points; interface points in canvas units from the bottom-left, for 9:16 outputs).
class SampleScene {
 public:
  static constexpr const char* kName = "Sample";

  // Registers the scene; its textures are made on renderer when the scene loads.
  static void registerScene(SceneManager& scenes, Renderer& renderer);
  // The atlas the scene draws from (a page painted with SDL surfaces).
  static std::shared_ptr<SpriteAtlas> makeAtlas(Renderer& renderer);

  // Colours and world points the screenshot test checks.
  static constexpr Color kBackground = {24 / 255.f, 32 / 255.f, 64 / 255.f, 1};
  static constexpr Color kBoss = {220 / 255.f, 40 / 255.f, 40 / 255.f, 1};
  static constexpr Color kEffect = {250 / 255.f, 210 / 255.f, 40 / 255.f, 1};
  static constexpr Color kPetBody = {60 / 255.f, 190 / 255.f, 90 / 255.f, 1};
  static constexpr Color kPetEye = {1, 1, 1, 1};
  static constexpr Color kBarEmpty = {80 / 255.f, 80 / 255.f, 80 / 255.f, 1};
  static constexpr Color kBarFill = {70 / 255.f, 210 / 255.f, 240 / 255.f, 1};
  static constexpr Color kLineA = {1, 140 / 255.f, 0, 1};
  static constexpr Color kLineB = {1, 1, 1, 1};
  static constexpr Color kParticle = {190 / 255.f, 120 / 255.f, 1, 1};
  static constexpr Color kTiles[5] = {{0.9f, 0.3f, 0.3f, 1},
                                      {0.3f, 0.85f, 0.3f, 1},
                                      {0.3f, 0.5f, 0.95f, 1},
                                      {0.95f, 0.85f, 0.25f, 1},
                                      {0.7f, 0.4f, 0.9f, 1}};

  static constexpr Vec2 kBossCentre = {0, 2.6f};         // radius 1.2, layer "Boss", order 10
  static constexpr Vec2 kEffectOverBoss = {0.7f, 3.1f};  // layer "Effect", order -5: wins by layer
  static constexpr Vec2 kBossOnly = {-0.6f, 2.2f};
  static constexpr Vec2 kPetBodyPoint = {-1.6f, -1.2f};   // a pet's body, in its sorting group
  static constexpr Vec2 kPetEyePoint = {-1.45f, -0.95f};  // its eye (order 1 inside the group)
  static constexpr Vec2 kBarFilled = {-1.2f, 1.0f};       // the masked fill shows here
  static constexpr Vec2 kBarHidden = {1.1f, 1.0f};        // the mask hides the fill here
  static constexpr Vec2 kLinePoint = {0, -3.0f};
  static constexpr Rect kParticleArea = {-1.6f, -4.6f, 3.2f, 1.3f};
  static constexpr Vec2 kTilePoints[5] = {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}};
  static constexpr Vec2 kEmptyPoint = {2.4f, -2.3f};    // only the background
  static constexpr Vec2 kSkeletonBody = {-2.1f, 2.1f};  // the figure's body, whatever its pose
  static constexpr Color kSkeletonBodyColor = {1, 140 / 255.f, 30 / 255.f, 1};

  static constexpr Rect kTitleRect = {100, 2480, 1336, 200};  // canvas units
  static constexpr Rect kButtonRect = {180, 640, 500, 200};
  static constexpr Rect kFieldRect = {860, 640, 440, 200};
  static constexpr Color kButtonColor = {40 / 255.f, 160 / 255.f, 90 / 255.f, 1};
  static constexpr Color kFieldColor = {235 / 255.f, 235 / 255.f, 235 / 255.f, 1};
  static constexpr Color kTitleYellow = {1, 1, 0, 1};
  // The skeleton, as JSON (engine/anim/SKELETON.md), drawn from makeAtlas's frames.
  static const char* skeletonJson();
};

}  // namespace qv
