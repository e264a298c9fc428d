#pragma once

#include <cstdint>

namespace qv::server {

// The standard Elo rule. A's expected score against B is E = 1 / (1 + 10^((Rb - Ra) / 400)); after
// a match A's rating changes by K x (S - E), S being 1 for a win, 0.5 for a draw and 0 for a loss,
// rounded to the nearest whole point (halves away from zero). B changes by the opposite amount,
// so a match moves points between the two and makes none; a rating never goes below 0.
class EloRating {
 public:
  EloRating() = delete;

  static double expected(std::int32_t ratingA, std::int32_t ratingB);
  // A's change; B's is its negative.
  static std::int32_t change(std::int32_t ratingA, std::int32_t ratingB, double scoreA,
                             std::int32_t k);
  // A rating after a change, never below 0.
  static std::int32_t apply(std::int32_t rating, std::int32_t change);
};

}  // namespace qv::server
