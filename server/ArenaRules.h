#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/Object.h"
#include "server/ArenaMatch.h"
#include "server/ArenaReferee.h"
#include "server/ArenaSettings.h"
#include "server/Store.h"

namespace qv::server {

// A match's result as the store pays it.
struct ArenaSettlement {
  std::int64_t matchId = 0;
  std::array<std::int64_t, 2> userIds{};
  std::vector<std::int32_t> team;  // the monster ids both sides fielded
  ArenaOutcome outcome = ArenaOutcome::NoContest;
};

// The arena's part of the store: the monsters it can field, and the result of a match paid to
// both profiles (ratings by the Elo rule, experience to the team monsters each player owns).
// Store thread only; the caller owns the transaction.
class ArenaRules {
 public:
  // The records a match starts on (the server's current ones); nothing: the matches keep no
  // board of their own.
  using RecordsNow = std::function<std::shared_ptr<const qv::rules::Records>()>;

  ArenaRules(Store& store, const ArenaSettings& settings, RecordsNow records = {})
      : store_(store), settings_(settings), records_(std::move(records)) {}

  // The monster records with an id and a colour (1 to 8), read as leniently as the game reads
  // them.
  static std::vector<ArenaMonster> monsters(Store& store);

  // Both players' answers to "UpdateAfterArenaGame", in side order, after writing the result:
  // "stts" 1, "status_game" (1: won), "list_exp_gain" ({"id", "before_exp", "exp_gain"} per team
  // monster the player owns), "elo" (the new rating) and "elo_change". No contest changes
  // nothing and gains nothing.
  std::array<proto::Object, 2> settle(const ArenaSettlement& settlement);

  // What a new match needs from the store: both players' levels of the team monsters (0 when
  // the player does not own one) and the records.
  ArenaMatch::Start prepare(const std::array<std::int64_t, 2>& userIds,
                            const std::vector<std::int32_t>& team);

 private:
  Store& store_;
  const ArenaSettings& settings_;
  RecordsNow records_;
};

}  // namespace qv::server
