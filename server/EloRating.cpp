/*
 * Computes in double precision and rounds once, when a change becomes whole points.
 */
#include "server/EloRating.h"

#include <algorithm>
#include <cmath>

namespace qv::server {

double EloRating::expected(std::int32_t ratingA, std::int32_t ratingB) {
  // Widened before subtracting, since the difference of two int32 ratings can overflow.
  const double diff = static_cast<double>(ratingB) - static_cast<double>(ratingA);
  return 1.0 / (1.0 + std::pow(10.0, diff / 400.0));
}

std::int32_t EloRating::change(std::int32_t ratingA, std::int32_t ratingB, double scoreA,
                               std::int32_t k) {
  // With k = 32, equal ratings and a win: 32 x (1 - 0.5) = 16.
  return static_cast<std::int32_t>(
      std::lround(static_cast<double>(k) * (scoreA - expected(ratingA, ratingB))));
}

std::int32_t EloRating::apply(std::int32_t rating, std::int32_t change) {
  // Added as 64 bits, then clamped.
  const std::int64_t next = static_cast<std::int64_t>(rating) + change;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(next, 0, INT32_MAX));
}

}  // namespace qv::server
