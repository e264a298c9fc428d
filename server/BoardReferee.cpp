#include "server/BoardReferee.h"

#include "game/rules/BoardPicture.h"
#include "server/ArenaMatch.h"
#include "server/ServerLog.h"

namespace qv::server {
namespace rules = qv::rules;
namespace {

// A move refills at most the whole board (50 tiles); the core is kept this far ahead.
constexpr std::int32_t kAhead = 64;
constexpr std::int32_t kChunk = 256;

std::vector<std::int32_t> colours(ArenaMatch& match, std::int32_t from, std::int32_t count) {
  std::vector<std::int32_t> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = from; i < from + count; ++i)
    out.push_back(match.colourAt(i));
  return out;
}

}  // namespace

std::unique_ptr<BoardReferee> BoardReferee::make(ArenaMatch& match) {
  if (!match.records()) return nullptr;
  std::array<std::array<std::int32_t, 5>, 2> levels{};
  for (int side = 0; side < 2; ++side)
    levels[static_cast<std::size_t>(side)] = match.levels(side);
  auto battle = rules::ArenaBattle::start(*match.records(), match.teamIds(), levels,
                                          colours(match, 0, kChunk), match.seed(),
                                          match.firstSide());
  if (!battle) {
    ServerLog::error("arena match " + std::to_string(match.id()) +
                     ": the server's board cannot start (" + battle.refusal().message +
                     "); the players' reports decide");
    return nullptr;
  }
  return std::unique_ptr<BoardReferee>(
      new BoardReferee(match, std::move(battle.value()), kChunk));
}

BoardReferee::BoardReferee(ArenaMatch& match, rules::ArenaBattle battle, std::int32_t dealt)
    : match_(match), battle_(std::move(battle)), dealt_(dealt) {}

void BoardReferee::topUp() {
  if (static_cast<std::int32_t>(battle_.coloursLeft()) >= kAhead) return;
  battle_.addColours(colours(match_, dealt_, kChunk));
  dealt_ += kChunk;
}

std::string BoardReferee::onStep(int side, const ArenaStep& step) {
  if (battle_.over()) return "the match is over on the server's board";
  rules::Link& drag = drag_[static_cast<std::size_t>(side)];
  switch (step.kind) {
    case ArenaStep::Kind::Start:
      drag.assign(1, rules::Cell{step.x, step.y});
      return {};
    case ArenaStep::Kind::Drag:
      // A drag wanders back and forth over its cells; each visit is kept, as the core reads it.
      if (drag.size() >= 512) return "the drag is longer than any link";
      drag.push_back(rules::Cell{step.x, step.y});
      return {};
    case ArenaStep::Kind::Up:
      break;
  }
  if (!step.eaten) {
    drag.clear();
    return {};
  }
  topUp();
  auto moved = battle_.apply(side, drag);
  if (!moved) return "the server's board refuses the link: " + moved.refusal().message;
  drag.clear();
  hashes_.push_back(battle_.stateHash());
  return {};
}

std::optional<ArenaOutcome> BoardReferee::decided() const {
  if (!battle_.over()) return std::nullopt;
  const bool side0 = battle_.fell(0);
  const bool side1 = battle_.fell(1);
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
  c.verdict = c.expected == hash.hash ? ArenaHashCheck::Verdict::Agree
                                      : ArenaHashCheck::Verdict::Differ;
  if (hash.move < moves() && c.verdict == ArenaHashCheck::Verdict::Differ) {
    c.why = "after move " + std::to_string(hash.move) + "; the board below is later";
  }
  return c;
}

std::string BoardReferee::board() const {
  return rules::BoardPicture::text(battle_.board());
}

}  // namespace qv::server
