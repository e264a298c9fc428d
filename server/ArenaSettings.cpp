/*
 * Reads the arena's settings one key at a time, then checks them as a whole. `applyArenaSetting`
 * judges each value alone; limits between two settings belong to `checkArenaSettings`, as the
 * other key may not have been read yet.
 */
#include "server/ArenaSettings.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace qv::server {

std::string applyArenaSetting(const std::string& key, const nlohmann::json& value, ArenaSettings& s,
                              bool& known) {
  // Stays true on a bad value, so the caller can tell a wrong value of an arena key from a key
  // that is not the arena's.
  known = true;
  const std::pair<const char*, std::int32_t*> numbers[] = {
      {"arena_rating_window", &s.ratingWindow},
      {"arena_rating_window_growth", &s.ratingWindowGrowth},
      {"arena_rating_window_max", &s.ratingWindowMax},
      {"arena_tick_ms", &s.tickMs},
      {"arena_grace_s", &s.graceSeconds},
      {"arena_report_wait_s", &s.reportWaitSeconds},
      {"arena_match_max_s", &s.matchMaxSeconds},
      {"arena_keep_answers_s", &s.keepAnswersSeconds},
      {"arena_elo_k", &s.eloK},
      {"arena_win_exp", &s.winExp},
      {"arena_lose_exp", &s.loseExp},
      {"arena_first_colours", &s.firstColours},
      {"arena_more_colours", &s.moreColours},
      {"arena_max_colours", &s.maxColours},
      {"arena_max_steps", &s.maxSteps},
  };
  for (const auto& [name, field] : numbers) {
    if (key != name) continue;
    // Refused values leave the field as it was: -1, 2147483648 and 5.0 all fail. An unsigned value
    // too large for 64 signed bits turns negative here and fails too.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > INT32_MAX) {
      return "setting \"" + key + "\" must be a whole number from 0";
    }
    *field = value.get<std::int32_t>();
    return "";
  }
  if (key == "arena_check_turns" || key == "arena_referee") {
    if (!value.is_boolean()) return "setting \"" + key + "\" must be true or false";
    (key == "arena_referee" ? s.referee : s.checkTurns) = value.get<bool>();
    return "";
  }
  if (key == "arena_test_seed") {
    // The JSON parser stores non-negative integers as unsigned, so this refuses negatives yet
    // accepts the full 64-bit range.
    if (!value.is_number_unsigned()) return "setting \"" + key + "\" must be a whole number from 0";
    s.testSeed = value.get<std::uint64_t>();
    return "";
  }
  known = false;
  return "";
}

std::string checkArenaSettings(const ArenaSettings& s) {
  if (s.tickMs < 1) return "arena_tick_ms must be at least 1";
  if (s.ratingWindowMax < s.ratingWindow) {
    return "arena_rating_window_max must not be below arena_rating_window";
  }
  // The first board takes 50 colours.
  if (s.firstColours < 50) return "arena_first_colours must be at least 50";
  if (s.moreColours < 1) return "arena_more_colours must be at least 1";
  // Equal values pass: a player then gets the first colours and no more.
  if (s.maxColours < s.firstColours) {
    return "arena_max_colours must not be below arena_first_colours";
  }
  return "";
}

}  // namespace qv::server
