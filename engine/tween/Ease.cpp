/*
 * Maps tween progress to eased progress and converts between eases and their names. easeValue()
 * fixes the two ends and leaves the values between to curve(), which uses outBounce() for the
 * three bounce eases. Names are read without regard to case, outer spaces or an "Ease" prefix, and
 * kNames serves both directions.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Log.h"

namespace qv {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The order must match the Ease enum, because parseEase() casts an index to an Ease and easeName()
// does the reverse.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce"};
// This catches a missing or extra name, but not two swapped ones.
static_assert(static_cast<size_t>(Ease::InOutBounce) + 1 == kNames.size());

// Four parabolas of the same steepness that meet at 1, with low points at 0.75, 0.9375 and
// 0.984375 after the first. For t = 0.5 the second applies: t becomes -0.0455 and the result is
// 0.0156 + 0.75 = 0.7656.
float outBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

float curve(Ease ease, float t) {
  constexpr float c1 = kBackOvershoot;
  constexpr float c2 = c1 * 1.525f;
  // One more than c1, so that InBack ends on c3 - c1 = 1.
  constexpr float c3 = c1 + 1;
  // With t * 10 in the sine, one swing takes 0.3 of the tween; c5 with t * 20 gives 0.225.
  constexpr float c4 = 2 * kPi / 3;
  constexpr float c5 = 2 * kPi / 4.5f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 0.875. The
      // other InOut powers work alike.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5.f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.f) / 2;
    case Ease::InExpo:
      return std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
    case Ease::InElastic:
      return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InBounce:
      // The bounce run backwards and upside down, so the small hops come first.
      return 1 - outBounce(1 - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the enum, which then acts as Linear.
  return t;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower needs a non-negative value, and a plain char may be negative.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// The first test is written as a negation so that NaN also gives 0.
float easeValue(Ease ease, float t) {
  // The ends are exact so that a finished tween sits on its end value, whatever the curve.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  return curve(ease, t);
}

std::optional<Ease> parseEase(std::string_view name) {
  name = trim(name);
  // The longer prefix is tried first, or "Ease.InQuad" would be cut to ".InQuad" and match
  // nothing. A bare "Ease" is not stripped and ends as unknown.
  for (std::string_view prefix : {std::string_view("Ease."), std::string_view("Ease")}) {
    if (name.size() > prefix.size() && equalsNoCase(name.substr(0, prefix.size()), prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (equalsNoCase(name, kNames[i])) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

// An empty or misspelt name gives the fallback and a warning in the log.
Ease parseEaseOr(std::string_view name, Ease fallback) {
  if (auto ease = parseEase(name)) return *ease;
  Log::warning("unknown ease \"" + std::string(name) + "\", using " +
               std::string(easeName(fallback)));
  return fallback;
}

std::string_view easeName(Ease ease) {
  auto i = static_cast<size_t>(ease);
  // An out-of-range value is named "Linear", which matches how curve() treats it.
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

}  // namespace qv
