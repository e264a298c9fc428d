#pragma once

#include <optional>
#include <string_view>

namespace qv {

// The standard easing curves. Every curve maps 0 to 0 and 1 to 1 exactly; Back and Elastic
// overshoot in between. OutQuad is the default for tweens made without an explicit ease.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the Back curves (about 10 % past the end).
inline constexpr float kBackOvershoot = 1.70158f;

// The eased value of t; t is clamped to 0..1 and the ends are returned exactly.
float easeValue(Ease ease, float t);

// "OutBack", "InOutSine", ... as written in templates and scenes. Case-insensitive; an optional
// "Ease." or "Ease" prefix is accepted. Unknown names give nullopt.
std::optional<Ease> parseEase(std::string_view name);
// Like parseEase, but logs a warning naming the text and falls back to `fallback`.
Ease parseEaseOr(std::string_view name, Ease fallback = kDefaultEase);
// The name of an ease exactly as parseEase reads it ("InOutBack").
std::string_view easeName(Ease ease);

}  // namespace qv
