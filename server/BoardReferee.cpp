#include "server/BoardReferee.h"

#include "game/rules/BoardPicture.h"
#include "server/ArenaMatch.h"
#include "server/ServerLog.h"

namespace qv::server {
namespace rules = qv::rules;

// The journal's bound on one link: the cells a drag visits, going back over them included.
constexpr std::size_t kMaxDragCells = 512;

std::unique_ptr<BoardReferee> BoardReferee::make(ArenaMatch& match) {
  if (!match.records()) return nullptr;
  rules::ArenaSetup setup;
  setup.team = match.teamIds();
  for (int side = 0; side < 2; ++side)
    setup.levels[static_cast<std::size_t>(side)] = match.levels(side);
  setup.colourAt = [&match](std::int64_t index) {
    return match.colourAt(static_cast<std::int32_t>(index));
  };
  setup.seed = match.seed();
  setup.firstSide = match.firstSide();
  auto battle = rules::ArenaBattle::start(*match.records(), setup);
  if (!battle) {
    ServerLog::error("arena match " + std::to_string(match.id()) +
                     ": the server's board cannot start (" + battle.refusal().message +
                     "); the players' reports decide");
    return nullptr;
  }
  return std::unique_ptr<BoardReferee>(new BoardReferee(std::move(battle.value())));
}

std::string BoardReferee::onStep(int side, const ArenaStep& step) {
  if (battle_.over()) return "the match is over on the server's board";
  rules::ArenaLinkBuilder& drag = drag_[static_cast<std::size_t>(side)];
  switch (step.kind) {
    case ArenaStep::Kind::Start:
      drag.start(rules::Cell{step.x, step.y});
      return {};
    case ArenaStep::Kind::Drag:
      // A drag wanders back and forth over its cells; every visit is kept, as the core reads
      // it, up to what a drag on the board can visit.
      if (drag.link().size() >= kMaxDragCells) return "the drag is longer than any link";
      drag.drag(rules::Cell{step.x, step.y});
      return {};
    case ArenaStep::Kind::Up:
      break;
  }
  if (!step.eaten) {
    drag.up(false);
    return {};
  }
  // Checked before the link is given up: a refused release leaves the drag as it was.
  auto moved = battle_.apply(side, drag.link());
  if (!moved) return "the server's board refuses the link: " + moved.refusal().message;
  drag.up(true);
  hashes_.push_back(moved->stateHash);
  return {};
}

std::optional<ArenaOutcome> BoardReferee::decided() const {
  const rules::ArenaResult r = battle_.result();
  if (!r.over || r.stuck) return r.over ? std::optional(ArenaOutcome::NoContest) : std::nullopt;
  const bool side0 = r.died[0];
  const bool side1 = r.died[1];
  if (side0 && side1) return ArenaOutcome::Draw;
  if (side1) return ArenaOutcome::Side0Won;
  if (side0) return ArenaOutcome::Side1Won;
  return ArenaOutcome::NoContest;
}

std::optional<ArenaOutcome> BoardReferee::outcome(
    const std::array<std::optional<ArenaClaim>, 2>& claims) const {
  // Paid once the board has ended and a player has asked for the result.
  if (!claims[0] && !claims[1]) return std::nullopt;
  return decided();
}

std::int32_t BoardReferee::moves() const {
  return static_cast<std::int32_t>(hashes_.size());
}

ArenaHashCheck BoardReferee::check(const ArenaHash& hash) const {
  ArenaHashCheck c;
  if (hash.move > moves()) {
    c.verdict = ArenaHashCheck::Verdict::Differ;
    c.expected = hashes_.empty() ? battle_.stateHash() : hashes_.back();
    c.why = "the server's board has had " + std::to_string(moves()) + " links";
    return c;
  }
  c.expected = hashes_[static_cast<std::size_t>(hash.move - 1)];
  c.verdict =
      c.expected == hash.hash ? ArenaHashCheck::Verdict::Agree : ArenaHashCheck::Verdict::Differ;
  if (hash.move < moves() && c.verdict == ArenaHashCheck::Verdict::Differ) {
    c.why = "after move " + std::to_string(hash.move) + "; the board below is later";
  }
  return c;
}

std::string BoardReferee::board() const {
  return rules::BoardPicture::text(battle_.board());
}

}  // namespace qv::server
