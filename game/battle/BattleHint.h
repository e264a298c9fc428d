#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjRef.h"
#include "game/rules/Battle.h"

namespace qv {
class GameObject;
class SpriteRenderer;
}  // namespace qv
class GameManager;

// The hint after idle: when the player has not touched the board for kIdleSeconds of their own
// turn, the longest link the rules core's move search finds on the battle's board is shown as a
// soft pulse of the link's colour travelling along its path tile by tile, again every
// kRepeatSeconds until the next touch. Never during the tutorial, while tiles fall or a move
// resolves, during the boss's turn, with a popup open, or with the hint switched off in the
// settings. The path is the rules core's, so following it exactly is always a legal link.
//
// Its times are the player's (unscaled) seconds: a battle played at 2x does not hint sooner,
// and a paused game does not count.
class BattleHint : public qv::Component {
 public:
  static constexpr float kIdleSeconds = 5.0f;
  static constexpr float kRepeatSeconds = 3.0f;
  // The pulse moves on one tile every kStepSeconds (less on links too long to fit a cycle);
  // each tile glows for kGlowSeconds.
  static constexpr float kStepSeconds = 0.12f;
  static constexpr float kGlowSeconds = 0.5f;
  // The glow's brightest alpha and how much it swells while it fades.
  static constexpr float kGlowAlpha = 1.0f;
  static constexpr float kGlowGrowth = 0.3f;
  // Above the tiles at rest, below a focused tile and the link lines.
  static constexpr int kSortingOrder = 9;

  // Makes the hint under the battle's object (GameManagerScene calls it when the battle starts).
  static BattleHint* Create(GameManager* manager);

  // A hint is on show (between pulses too).
  bool Showing() const { return showing_; }
  // The link shown, in the order the pulse travels it, and its colour.
  const qv::rules::Link& Path() const { return path_; }
  int32_t Colour() const { return colour_; }
  // Seconds since the pulse last set off (0 .. kRepeatSeconds).
  float CycleTime() const { return cycle_; }
  // Seconds the player has been idle in a turn where a hint may come.
  float IdleTime() const { return idle_; }
  // How bright the glow over the i-th tile of the path is now (0 when dark).
  float GlowOf(size_t i) const;
  // Whether a hint may count idle time now; `why` says what holds it back.
  bool MayHint(std::string* why = nullptr) const;
  // The atlas picture of a colour's glow ("hint_3"; the high-contrast palette's "hc_hint_3").
  static std::string GlowSprite(int32_t colour);

  qv::ObjRef<GameManager> manager;

 protected:
  void update() override;
  void onDisable() override;

 private:
  void show();
  void hide();
  void draw();
  float stepSeconds() const;

  bool showing_ = false;
  float idle_ = 0;
  float cycle_ = 0;
  int32_t touches_ = 0;
  qv::rules::Link path_;
  int32_t colour_ = 0;
  std::vector<qv::ObjRef<qv::GameObject>> glows_;
};
