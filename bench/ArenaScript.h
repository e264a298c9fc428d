#pragma once

// The arena relay benchmark plays real matches: every match has the same seed (the server's
// arena_test_seed), so one match played here on the rules core, two longest-link players taking
// the first three cells of their link, is a script every pair of clients can play through the
// server's own copy of the match. Cancelled two-tile drags between the links stretch the script
// to the steps the run needs, as players who hesitate would.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/ArenaBattle.h"
#include "game/rules/LinkFinder.h"
#include "protocol/Commands.h"
#include "server/ArenaMatch.h"
#include "server/BoardReferee.h"
#include "server/ReportReferee.h"

namespace arenascript {

// One relayed step; `side` counts in move order (0: the first mover).
struct Step {
  int side = 0;
  const char* text = "";
  int x = 0, y = 0;
  bool eaten = false;      // Up
  int move = 0;            // Up eaten: the link's number
  std::uint64_t hash = 0;  // Up eaten: the board's hash after it
};

struct Script {
  std::vector<Step> steps;
  int moves = 0;
  int cancelsPerMove = 0;
};

inline std::unique_ptr<qv::server::ArenaMatch> match(
    std::uint64_t seed, const std::vector<qv::server::ArenaMonster>& monsters,
    std::shared_ptr<const qv::rules::Records> records, const qv::server::ArenaSettings& settings,
    bool referee) {
  qv::server::ArenaMatch::Start start;
  for (auto& side : start.levels)
    side.fill(1);  // a new profile's monsters 1 to 6, at level 1
  start.records = std::move(records);
  std::array<qv::server::ArenaMatch::Player, 2> players;
  return std::make_unique<qv::server::ArenaMatch>(
      1, seed, monsters, players, 0, settings, start,
      [referee](qv::server::ArenaMatch& m) -> std::unique_ptr<qv::server::ArenaReferee> {
        if (referee) {
          if (auto board = qv::server::BoardReferee::make(m)) return board;
        }
        return std::make_unique<qv::server::ReportReferee>();
      });
}

// The match of `seed` played to its end, stretched to at least `stepsWanted` steps.
inline std::optional<Script> build(const qv::rules::Records& records,
                                   const std::vector<qv::server::ArenaMonster>& monsters,
                                   std::uint64_t seed, long stepsWanted) {
  qv::server::ArenaSettings settings;
  auto m = match(seed, monsters, nullptr, settings, false);
  qv::rules::ArenaSetup setup;
  setup.team = m->teamIds();
  for (auto& side : setup.levels)
    side.fill(1);
  setup.colourAt = [&m](std::int64_t i) { return m->colourAt(static_cast<std::int32_t>(i)); };
  setup.seed = seed;
  setup.firstSide = 0;
  auto battle = qv::rules::ArenaBattle::start(records, setup);
  if (!battle) return std::nullopt;
  struct Move {
    int side;
    qv::rules::Link link;
    std::uint64_t hash;
  };
  std::vector<Move> moves;
  while (!battle->over()) {
    qv::rules::Link link = qv::rules::LinkFinder::longest(battle->board());
    if (link.size() > 3) link.resize(3);
    const int side = battle->turn();
    auto moved = battle->apply(side, link);
    if (!moved) return std::nullopt;
    moves.push_back({side, link, moved->stateHash});
  }
  Script s;
  s.moves = static_cast<int>(moves.size());
  const long perMove = (stepsWanted + s.moves - 1) / std::max(1, s.moves);
  s.cancelsPerMove = static_cast<int>(std::max(0L, (perMove - 4 + 2) / 3));
  namespace cmd = qv::proto::cmd;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& mv = moves[i];
    for (int c = 0; c < s.cancelsPerMove; ++c) {
      s.steps.push_back({mv.side, cmd::kSendArenaDataStart, mv.link[0].x, mv.link[0].y});
      s.steps.push_back({mv.side, cmd::kSendArenaDataDrag, mv.link[1].x, mv.link[1].y});
      s.steps.push_back({mv.side, cmd::kSendArenaDataUp, 0, 0, false});
    }
    for (std::size_t c = 0; c < mv.link.size(); ++c) {
      s.steps.push_back({mv.side, c == 0 ? cmd::kSendArenaDataStart : cmd::kSendArenaDataDrag,
                         mv.link[c].x, mv.link[c].y});
    }
    s.steps.push_back(
        {mv.side, cmd::kSendArenaDataUp, 0, 0, true, static_cast<int>(i) + 1, mv.hash});
  }
  return s;
}

// What the server's copy of a match costs: the script's steps through a match with the board
// referee and through one without (the players' reports), on this thread.
struct RefereeCost {
  double usPerMoveWith = 0, usPerMoveWithout = 0;
  double usPerStepWith = 0, usPerStepWithout = 0;
  bool agreed = true;  // every step accepted, every hash as the script's
};

inline RefereeCost refereeCost(const Script& script, std::uint64_t seed,
                               const std::vector<qv::server::ArenaMonster>& monsters,
                               std::shared_ptr<const qv::rules::Records> records, int runs) {
  RefereeCost cost;
  qv::server::ArenaSettings settings;
  for (bool referee : {true, false}) {
    double seconds = 0;
    for (int r = 0; r < runs; ++r) {
      auto m = match(seed, monsters, records, settings, referee);
      const int first = m->firstSide();
      const auto start = std::chrono::steady_clock::now();
      for (const Step& s : script.steps) {
        qv::server::ArenaStep step;
        step.kind = s.text == std::string_view(qv::proto::cmd::kSendArenaDataStart)
                        ? qv::server::ArenaStep::Kind::Start
                    : s.text == std::string_view(qv::proto::cmd::kSendArenaDataDrag)
                        ? qv::server::ArenaStep::Kind::Drag
                        : qv::server::ArenaStep::Kind::Up;
        step.x = static_cast<std::int8_t>(s.x);
        step.y = static_cast<std::int8_t>(s.y);
        step.eaten = s.eaten;
        if (!m->step(s.side == 0 ? first : 1 - first, step).empty()) cost.agreed = false;
        if (referee && s.eaten) {
          const auto check = m->referee().check({s.move, s.hash});
          if (check.verdict != qv::server::ArenaHashCheck::Verdict::Agree) cost.agreed = false;
        }
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double us = 1e6 * seconds / runs;
    (referee ? cost.usPerMoveWith : cost.usPerMoveWithout) = us / std::max(1, script.moves);
    (referee ? cost.usPerStepWith : cost.usPerStepWithout) =
        us / static_cast<double>(std::max<std::size_t>(1, script.steps.size()));
  }
  return cost;
}

}  // namespace arenascript
