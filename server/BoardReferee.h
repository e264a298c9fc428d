#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/ArenaBattle.h"
#include "game/rules/ArenaLinkBuilder.h"
#include "server/ArenaReferee.h"

namespace qv::server {

class ArenaMatch;

// The server's own copy of an arena match on the rules core (the library both devices play on):
// the match's records, team, both sides' levels, seed and first mover, and the colours of the
// match's one sequence without end (the match keeps the sequence; it outlives its referee). Every
// relayed step reaches it in relay order: a press and the cells the drag reaches make the link, an
// eaten release applies it (a link the core refuses is refused at the relay), a cancelled one drops
// it. It keeps its state hash after every move, so each device's hash is compared with the board it
// should have, and its result is the one paid.
class BoardReferee : public ArenaReferee {
 public:
  // The referee of the match, or nothing (logged) when the core cannot start it.
  static std::unique_ptr<BoardReferee> make(ArenaMatch& match);

  std::string onStep(int side, const ArenaStep& step) override;
  std::optional<ArenaOutcome> outcome(
      const std::array<std::optional<ArenaClaim>, 2>& claims) const override;
  std::optional<ArenaOutcome> decided() const override;
  bool hasBoard() const override { return true; }
  std::int32_t moves() const override;
  ArenaHashCheck check(const ArenaHash& hash) const override;
  std::string board() const override;

  const qv::rules::ArenaBattle& battle() const { return battle_; }

 private:
  explicit BoardReferee(qv::rules::ArenaBattle battle) : battle_(std::move(battle)) {}

  qv::rules::ArenaBattle battle_;
  std::array<qv::rules::ArenaLinkBuilder, 2> drag_;
  std::vector<std::uint64_t> hashes_;  // after each move, in order
};

}  // namespace qv::server
