/*
 * Builds a match from its seed and keeps what both players must agree on: the team, the first
 * mover, one shared colour sequence and the ordered list of accepted steps. The constructor draws
 * the team, takes the board's colours from it and makes the referee last. Colours are drawn on
 * demand and handed out through a separate count per player, so both read the same sequence at
 * their own pace. Steps pass the match's own checks, then the referee, and only then are recorded;
 * a resume push replays that record.
 */
#include "server/ArenaMatch.h"

#include <algorithm>
#include <set>
#include <utility>

#include "protocol/Commands.h"

namespace qv::server {
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;
namespace {

// The team and the first mover are drawn from their own stream of the seed, so that the colour
// stream is the seed's stream from its first value.
constexpr std::uint64_t kTeamSalt = 0x5445414D53454544ull;

}  // namespace

// The result depends on the order and size of `monsters` as well as on the seed, so the same seed
// over a changed list can give another team.
bool ArenaMatch::pickTeam(std::uint64_t seed, const std::vector<ArenaMonster>& monsters,
                          std::vector<ArenaMonster>& team, int& firstSide) {
  team.clear();
  firstSide = 0;
  if (monsters.size() < kTeamSize) return false;
  std::vector<ArenaMonster> order = monsters;
  ArenaRandom random(seed ^ kTeamSalt);
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    const std::size_t j = random.below(static_cast<std::uint32_t>(i + 1));
    std::swap(order[i], order[j]);
  }
  // One monster of each colour first, in the drawn order; then the rest in the same order.
  std::set<std::int32_t> seen;
  // If the drawn branches are 3, 3, 1, 2, 3, 1, the first pass takes the 1st, 3rd and 4th
  // monsters, and the 2nd and 5th then fill the team.
  std::vector<ArenaMonster> rest;
  for (const ArenaMonster& m : order) {
    if (team.size() < kTeamSize && seen.insert(m.branch).second) {
      team.push_back(m);
    } else {
      rest.push_back(m);
    }
  }
  for (const ArenaMonster& m : rest) {
    if (team.size() >= kTeamSize) break;
    team.push_back(m);
  }
  // Drawn after the shuffle from the same generator, so another draw above would change who
  // starts.
  firstSide = static_cast<int>(random.below(2));
  return true;
}

ArenaMatch::ArenaMatch(std::int64_t id, std::uint64_t seed,
                       const std::vector<ArenaMonster>& monsters, std::array<Player, 2> players,
                       std::int64_t now, const ArenaSettings& settings, Start start,
                       const RefereeMaker& referee)
    : settings_(settings),
      id_(id),
      seed_(seed),
      startedAt_(now),
      players_(std::move(players)),
      colourStream_(seed),
      start_(std::move(start)) {
  std::vector<ArenaMonster> team;
  pickTeam(seed, monsters, team, firstSide_);
  turnSide_ = firstSide_;
  std::set<std::int32_t> colours;
  for (const ArenaMonster& m : team) {
    teamIds_.push_back(m.id);
    colours.insert(m.branch);
  }
  colours_.assign(colours.begin(), colours.end());
  // The referee receives this match, so team, colours, levels and first mover must be set by now.
  referee_ = referee(*this);
}

int ArenaMatch::sideOf(std::int64_t userId) const {
  if (players_[0].userId == userId) return 0;
  if (players_[1].userId == userId) return 1;
  return -1;
}

// `index` must not be negative. Drawn entries stay put, so asking again gives the same colour;
// with colours 2, 5, 7 a stored 1 means 5.
std::int32_t ArenaMatch::colourAt(std::int32_t index) {
  while (static_cast<std::int32_t>(sequence_.size()) <= index) {
    sequence_.push_back(static_cast<std::int8_t>(colourStream_.below(
        static_cast<std::uint32_t>(std::max<std::size_t>(1, colours_.size())))));
  }
  return colours_.empty() ? 0 : colours_[static_cast<std::size_t>(sequence_[std::size_t(index)])];
}

std::string ArenaMatch::joined(std::int32_t from, std::int32_t to) {
  std::string out;
  out.reserve(static_cast<std::size_t>(std::max(0, to - from)) * 2);
  for (std::int32_t i = from; i < to; ++i) {
    if (i > from) out.push_back('_');
    out += std::to_string(colourAt(i));
  }
  return out;
}

std::string ArenaMatch::deal(int side, std::int32_t count) {
  Player& p = player(side);
  // With 95 dealt, a count of 10 and a limit of 100, this returns entries 95 to 99; the next call
  // returns an empty string.
  const std::int32_t to =
      std::min<std::int64_t>(static_cast<std::int64_t>(p.dealt) + count, settings_.maxColours);
  std::string out = joined(p.dealt, std::max(p.dealt, to));
  p.dealt = std::max(p.dealt, to);
  return out;
}

proto::Object ArenaMatch::matchPush(int side, bool resume) {
  const Player& me = player(side);
  const Player& opponent = player(1 - side);
  proto::Object o;
  // A first push deals colours and advances the player's place, while a resume only repeats those
  // dealt. The turn field names the first mover even on resume, because the steps are sent from
  // the beginning.
  o.putInt(key::kSfsId, opponent.sfsId)
      .putIntArray(key::kArenaListMonster, teamIds_)
      .putString(key::kBoardGameArena,
                 resume ? joined(0, me.dealt) : deal(side, settings_.firstColours))
      .putInt(key::kSfsIdTurn, firstSide_ == side ? me.sfsId : opponent.sfsId)
      .putLong(key::kMatchSeed, static_cast<std::int64_t>(seed_));
  const Levels& theirs = levels(1 - side);
  o.putIntArray(key::kOpponentLevels, std::vector<std::int32_t>(theirs.begin(), theirs.end()));
  if (resume) {
    std::vector<proto::Object> steps;
    steps.reserve(steps_.size());
    for (const RecordedStep& s : steps_) {
      proto::Object step = s.step.data();
      step.putString(key::kType, s.step.text()).putBool(key::kMine, s.side == side);
      steps.push_back(std::move(step));
    }
    o.putBool(key::kArenaResume, true).putObjectArray(key::kArenaSteps, std::move(steps));
  }
  return o;
}

std::string ArenaMatch::step(int side, const ArenaStep& step, bool* byReferee) {
  if (byReferee) *byReferee = false;
  if (state != State::Running) return "the match has ended";
  if (settings_.checkTurns && side != turnSide_) return "it is the opponent's turn";
  bool& dragOpen = dragOpen_[static_cast<std::size_t>(side)];
  if (step.kind != ArenaStep::Kind::Start && !dragOpen) {
    return std::string(step.text()) + " without a drag begun by SendArenaDataStart";
  }
  // The limit counts both sides' steps together.
  if (static_cast<std::int64_t>(steps_.size()) >= settings_.maxSteps) {
    return "the match has had its limit of " + std::to_string(settings_.maxSteps) + " steps";
  }
  // The referee's board may refuse the link (the cells cannot be linked there).
  if (std::string why = referee_->onStep(side, step); !why.empty()) {
    if (byReferee) *byReferee = true;
    return why;
  }
  steps_.push_back({static_cast<std::uint8_t>(side), step});
  dragOpen = step.kind != ArenaStep::Kind::Up;
  // An eaten link strikes the other side, and the strike passes the turn.
  if (step.kind == ArenaStep::Kind::Up && step.eaten) turnSide_ = 1 - turnSide_;
  return "";
}

}  // namespace qv::server
