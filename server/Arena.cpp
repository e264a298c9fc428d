/*
 * Carries arena matches from a player's search to the stored result. A pair from the queue goes
 * through start, a store turn that reads levels, and begin; from then on the private messages of
 * the two players are checked by the match and relayed to the opponent. Reports, the server's
 * board or the deadlines checked in tick lead to settle, whose store turn ends in settled. A match
 * goes from Running to Settling to Ended, or back to Running when the store turn fails. A player
 * is found in starting_, then byUser_, then ended_, and the handlers choose their answer by which
 * of these holds the user.
 */
#include "server/Arena.h"

#include <sys/random.h>

#include <random>
#include <utility>

#include "protocol/Commands.h"
#include "server/ArenaRules.h"
#include "server/ReportReferee.h"
#include "server/ServerLog.h"

namespace qv::server {
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;
namespace {

std::uint64_t entropySeed() {
  std::uint64_t seed = 0;
  // Only a full eight-byte read counts; after a short or failed one the seed is built from two
  // 32-bit draws instead.
  if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed)) return seed;
  std::random_device device;  // the same source by another door
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::string matchName(const ArenaMatch& m) {
  return "arena match " + std::to_string(m.id());
}

proto::Object refusal(const std::string& why) {
  proto::Object o;
  o.putInt(key::kStatus, 0).putString(key::kError, why);
  return o;
}

}  // namespace

// A seed source passed in wins over settings.testSeed, and a testSeed of 0 means none is set, so
// entropy is used. With a testSeed every match gets the same seed. rules is kept as a plain
// pointer and copied into store work, so it must outlive every store turn that has yet to run.
Arena::Arena(const ArenaSettings& settings, std::vector<ArenaMonster> monsters, ArenaRules* rules,
             Clock clock, Hooks hooks, SeedSource seeds, RefereeMaker referees)
    : settings_(settings),
      monsters_(std::move(monsters)),
      rules_(rules),
      clock_(std::move(clock)),
      hooks_(std::move(hooks)),
      seeds_(seeds                    ? std::move(seeds)
             : settings.testSeed != 0 ? SeedSource([seed = settings.testSeed] { return seed; })
                                      : SeedSource(entropySeed)),
      referees_(referees ? std::move(referees) : RefereeMaker([](ArenaMatch&) {
        return std::make_unique<ReportReferee>();
      })),
      queue_(settings) {}

Arena::~Arena() = default;

// Must name the same commands as onCommand, which returns without an answer for a name it does not
// know.
bool Arena::isArenaCommand(const std::string& cmd) {
  return cmd == cmd::kSearchArena || cmd == cmd::kGetMoreTypeBoard ||
         cmd == cmd::kUpdateAfterArenaGame;
}

// Finds a match from begin until settled has stored its result, so the match may be Running or
// Settling. Null covers a player who is still in starting_ as well as one with no match.
Arena::MatchPtr Arena::matchOf(std::int64_t userId) const {
  auto it = byUser_.find(userId);
  return it == byUser_.end() ? nullptr : it->second;
}

void Arena::answer(std::int32_t sfsId, const std::string& cmd, proto::Object params) {
  hooks_.send(sfsId, proto::ExtensionResponse{cmd, std::move(params)});
}

// --- connections ---------------------------------------------------------------------------

void Arena::onLogin(std::int32_t sfsId, std::int64_t userId, std::int32_t elo) {
  ratings_[userId] = elo;
  // The newest login owns the user. The older connection's onDisconnect may come later and must
  // then leave this entry alone.
  online_[userId] = sfsId;
  // A search belongs to the connection that made it.
  queue_.removeUser(userId);
  if (starting_.count(userId)) return;  // the match begins on this connection
  if (MatchPtr m = matchOf(userId)) {
    const int side = m->sideOf(userId);
    ArenaMatch::Player& me = m->player(side);
    ArenaMatch::Player& opponent = m->player(1 - side);
    // The opponent may go on addressing the old id until it hears of the new one, so
    // onPrivateMessage accepts the past ids too.
    if (me.sfsId != sfsId) me.pastSfsIds.push_back(me.sfsId);
    me.sfsId = sfsId;
    me.present = true;
    ServerLog::info(matchName(*m) + ": profile " + std::to_string(userId) +
                    " is back on sfs_id=" + std::to_string(sfsId) + " after " +
                    std::to_string(m->steps().size()) + " steps");
    hooks_.send(sfsId, proto::ExtensionResponse{cmd::kMatchArena, m->matchPush(side, true)});
    if (opponent.present) {
      proto::Object back;
      back.putInt(key::kSfsId, sfsId);
      hooks_.send(opponent.sfsId, proto::ExtensionResponse{cmd::kArenaOpponentBack, back});
    }
    return;
  }
  // A match that ended while the player was away: the result was not heard yet.
  auto ended = ended_.find(userId);
  if (ended != ended_.end()) {
    ArenaMatch& m = *ended->second.match;
    ArenaMatch::Player& me = m.player(m.sideOf(userId));
    // The result is pushed at one login only; a player who already had it, by push or as the
    // answer to a report, is not told again.
    if (!me.delivered) {
      me.delivered = true;
      hooks_.send(sfsId, proto::ExtensionResponse{cmd::kArenaMatchEnd, me.answer});
    }
  }
}

void Arena::onDisconnect(std::int32_t sfsId, std::int64_t userId) {
  queue_.removeConnection(userId, sfsId);
  // Erases only its own entry: if the user logged in again on 8 before the loss of 5 is handled,
  // online_ still says 8.
  if (auto it = online_.find(userId); it != online_.end() && it->second == sfsId) online_.erase(it);
  MatchPtr m = matchOf(userId);
  if (!m) return;
  const int side = m->sideOf(userId);
  ArenaMatch::Player& me = m->player(side);
  // A connection replaced by a newer login has already handed the match over.
  if (me.sfsId != sfsId || !me.present) return;
  me.present = false;
  // The grace period in checkDeadlines is counted from here.
  me.leftAt = clock_();
  ServerLog::info(matchName(*m) + ": profile " + std::to_string(userId) +
                  " (sfs_id=" + std::to_string(sfsId) + ") lost its connection; waiting " +
                  std::to_string(settings_.graceSeconds) + " s");
  const ArenaMatch::Player& opponent = m->player(1 - side);
  if (opponent.present && m->state != ArenaMatch::State::Ended) {
    proto::Object left;
    left.putInt(key::kSfsId, sfsId).putInt(key::kGraceSeconds, settings_.graceSeconds);
    hooks_.send(opponent.sfsId, proto::ExtensionResponse{cmd::kArenaOpponentLeft, left});
  }
}

// --- commands ------------------------------------------------------------------------------

void Arena::onCommand(std::int32_t sfsId, std::int64_t userId, const std::string& cmd,
                      const proto::Object& params) {
  if (cmd == cmd::kSearchArena) return search(sfsId, userId);
  if (cmd == cmd::kGetMoreTypeBoard) return moreColours(sfsId, userId);
  if (cmd == cmd::kUpdateAfterArenaGame) return report(sfsId, userId, params);
}

void Arena::search(std::int32_t sfsId, std::int64_t userId) {
  if (!open()) {
    return answer(sfsId, cmd::kSearchArena,
                  refusal("SearchArena: the arena needs at least five monster records"));
  }
  // Between pairing and begin the user is in starting_ but not yet in byUser_, so both are asked;
  // otherwise a second search in that gap could put one player into two matches.
  if (matchOf(userId) || starting_.count(userId)) {
    return answer(sfsId, cmd::kSearchArena,
                  refusal("SearchArena: you are playing an arena match already"));
  }
  const bool queued = queue_.add({sfsId, userId, ratings_[userId], clock_()});
  proto::Object ok;
  ok.putInt(key::kStatus, 1).putBool(key::kQueued, queued);
  // The reply goes out before the pairing below, so the device hears that its search was taken
  // before any match push.
  answer(sfsId, cmd::kSearchArena, std::move(ok));
  for (const ArenaQueue::Pair& pair : queue_.matchOne(userId, clock_()))
    start(pair);
}

void Arena::moreColours(std::int32_t sfsId, std::int64_t userId) {
  MatchPtr m = matchOf(userId);
  if (!m) {
    return answer(sfsId, cmd::kGetMoreTypeBoard,
                  refusal("GetMoreTypeBoard: you are not playing an arena match"));
  }
  // An empty string is how the match says that its limit of colours is used up.
  std::string colours = m->deal(m->sideOf(userId), settings_.moreColours);
  if (colours.empty()) {
    return answer(sfsId, cmd::kGetMoreTypeBoard,
                  refusal("GetMoreTypeBoard: this match has dealt its limit of " +
                          std::to_string(settings_.maxColours) + " colours"));
  }
  proto::Object o;
  o.putInt(key::kStatus, 1).putString(key::kBoardGameArena, std::move(colours));
  answer(sfsId, cmd::kGetMoreTypeBoard, std::move(o));
}

// Handles a player's claim about how the match ended. While the match lives, the claim is recorded
// and the answer usually comes later, from settled, once the result is stored. For a match that
// has ended, the stored answer is repeated, so a device that missed it may ask again without being
// paid twice. With neither, the refusal carries an empty gain list.
void Arena::report(std::int32_t sfsId, std::int64_t userId, const proto::Object& params) {
  const char* cmd = cmd::kUpdateAfterArenaGame;
  auto playerDie = params.tryGetBool(key::kPlayerDie);
  auto opponentDie = params.tryGetBool(key::kOpponentDie);
  if (!playerDie || !opponentDie) {
    return hooks_.refuse(
        sfsId, std::string(cmd) + ": keys \"player_die\" and \"opponent_die\" must be bools");
  }
  // These two are checked for their type and then not used: the team that is settled comes from
  // the match itself.
  if (!params.tryGetInt(key::kNode) || !params.tryGetIntArray(key::kListMonsters)) {
    return hooks_.refuse(sfsId, std::string(cmd) +
                                    ": key \"node\" must be an int and \"listMonsters\" an "
                                    "int array");
  }
  const ArenaClaim claim{*playerDie, *opponentDie};
  if (MatchPtr m = matchOf(userId)) {
    ArenaMatch::Player& me = m->player(m->sideOf(userId));
    // The first claim is kept, so repeating the same report changes nothing.
    if (!me.claim) {
      me.claim = claim;
    } else if (!(*me.claim == claim)) {
      ServerLog::warning(matchName(*m) + ": profile " + std::to_string(userId) +
                         " changed its report; the first one stands");
    }
    // Set before the state is looked at, so that a report arriving while the store turn runs is
    // still answered by settled.
    me.waiting = true;
    if (m->state != ArenaMatch::State::Running) return;  // answered once the result is stored
    const ArenaReferee& referee = m->referee();
    if (referee.hasBoard()) {
      // The server's board decides; a report only asks for the answer. One that says otherwise
      // is logged and waits for the board's own end.
      const std::optional<ArenaOutcome> decided = referee.decided();
      // claimChecked limits the comparison to a player's first report, so repeats do not raise the
      // count or fill the log. claimOf turns the board's outcome into the claim expected from this
      // side.
      if (!me.claimChecked && (!decided || !(claimOf(*decided, m->sideOf(userId)) == claim))) {
        ++stats_.claimsOverruled;
        ServerLog::warning(matchName(*m) + ": profile " + std::to_string(userId) +
                           " reports player_die " + (claim.playerDie ? "true" : "false") +
                           ", opponent_die " + (claim.opponentDie ? "true" : "false") +
                           "; the server's board " +
                           (decided ? std::string("ended: ") + arenaOutcomeName(*decided)
                                    : "goes on after move " + std::to_string(referee.moves())) +
                           "; the board's result stands");
      }
      me.claimChecked = true;
    } else if (m->firstReportAt == 0) {
      // 0 means that nobody has reported yet. The first report starts the wait after which
      // checkDeadlines ends the match as no contest if there is still no outcome.
      m->firstReportAt = clock_();
    }
    // Without an outcome the player is left waiting, and a later report or tick settles the match.
    // The empty reasons mark an end by play, which settled treats differently from one the server
    // imposed.
    if (std::optional<ArenaOutcome> outcome = m->outcome()) settle(m, *outcome, {});
    return;
  }
  auto ended = ended_.find(userId);
  if (ended != ended_.end()) {
    ArenaMatch& m = *ended->second.match;
    ArenaMatch::Player& me = m.player(m.sideOf(userId));
    // Marks the result as heard, so the next login does not push it again.
    me.delivered = true;
    return answer(sfsId, cmd, me.answer);  // a repeat: the first answer
  }
  proto::Object none = refusal("UpdateAfterArenaGame: there is no arena match to report");
  none.putInt(key::kStatusGame, 0).putObjectArray(key::kListExpGain, {});
  answer(sfsId, cmd, std::move(none));
}

// --- the relay -----------------------------------------------------------------------------

void Arena::onPrivateMessage(std::int32_t sfsId, std::int64_t userId,
                             const proto::PrivateMessageSend& message) {
  // Built only for a refusal: the relay's own path stays free of text work.
  auto refuse = [&](const std::string& why) {
    hooks_.refuse(sfsId, "private message refused (to sfs_id=" + std::to_string(message.toUserId) +
                             "): " + why);
  };
  MatchPtr m = matchOf(userId);
  if (!m && message.message == cmd::kSendArenaDataHash) {
    // The last link's hash may come after the mover's report has ended the match.
    auto ended = ended_.find(userId);
    if (ended != ended_.end()) m = ended->second.match;
  }
  // This also covers Settling, when the match is still in byUser_: the hash is compared although
  // no further step is taken.
  const bool hashOfEnded =
      m && m->state != ArenaMatch::State::Running && message.message == cmd::kSendArenaDataHash;
  if (!m || (m->state != ArenaMatch::State::Running && !hashOfEnded)) {
    return refuse("private messages go only to your opponent in a running arena match");
  }
  const int side = m->sideOf(userId);
  // An older connection of the same user may still be sending; its steps must not mix with those
  // of the device that now plays.
  if (m->player(side).sfsId != sfsId) return refuse("this connection no longer plays the match");
  const ArenaMatch::Player& opponent = m->player(1 - side);
  // If the opponent moved from sfs_id 5 to 9, a message addressed to 5 is still accepted, and it
  // is sent on to 9.
  bool addressed = message.toUserId == opponent.sfsId;
  for (std::int32_t past : opponent.pastSfsIds)
    addressed = addressed || message.toUserId == past;
  if (!addressed) return refuse("not your opponent in " + matchName(*m));
  if (message.message == cmd::kSendArenaDataHash) {
    auto hash = ArenaHash::fromData(message.message, message.data, true);
    if (!hash) return refuse(hash.error().message);
    return compare(m, side, **hash);
  }
  auto step = ArenaStep::fromMessage(message.message, message.data);
  if (!step) return refuse(step.error().message);
  bool byReferee = false;
  // An empty string means that the step was taken into the match; otherwise it is the reason for
  // the refusal. byReferee tells a refusal by the server's board from one by the match's other
  // rules. Recording comes before relaying, so a refused step never reaches the opponent.
  std::string why = m->step(side, *step, &byReferee);
  if (!why.empty()) {
    refuse(std::string(step->text()) + ": " + why);
    if (byReferee && step->kind == ArenaStep::Kind::Up && step->eaten) {
      // The device ate a link the server's board cannot: its board is not the server's.
      ++stats_.linksRefused;
      resync(m, side);
    }
    return;
  }
  // Moves made while the opponent is away reach it with the match when it comes back.
  if (opponent.present) {
    // The message is rebuilt from the parsed step, so the opponent gets the server's form of it
    // and not the sender's raw text.
    hooks_.send(opponent.sfsId, proto::PrivateMessage{sfsId, step->text(), step->data()});
  }
  if (step->kind != ArenaStep::Kind::Up || !step->eaten) return;
  // The time is taken once, at the move that decided the board, because checkDeadlines counts the
  // wait for reports from it. The match is not settled here: the players' own reports come first.
  if (m->decidedAt == 0) {
    if (std::optional<ArenaOutcome> decided = m->referee().decided()) {
      m->decidedAt = clock_();
      ServerLog::info(matchName(*m) + ": the server's board ends the match at move " +
                      std::to_string(m->referee().moves()) + ": " + arenaOutcomeName(*decided));
    }
  }
  // The mover's hash describes the board after this link, so it is compared only once the step has
  // been played on the server's board.
  if (step->moverHash) compare(m, side, *step->moverHash);
}

// Sets a device's hash against the server's board for the same move. Unknown gives no ground for a
// judgement and is ignored; a mismatch is counted, logged and answered by sending the match again.
void Arena::compare(const MatchPtr& m, int side, const ArenaHash& hash) {
  const ArenaHashCheck check = m->referee().check(hash);
  if (check.verdict == ArenaHashCheck::Verdict::Unknown) return;
  if (check.verdict == ArenaHashCheck::Verdict::Agree) {
    ++stats_.hashesAgreed;
    return;
  }
  std::int32_t& logged = m->mismatchLogged[static_cast<std::size_t>(side)];
  // After a mismatch at move 7, late hashes for moves up to 7 are ignored, and one for move 8 that
  // differs starts a new resync. Without this, each hash already on its way would cause another
  // full push.
  if (hash.move <= logged) return;  // this device is being resynchronised already
  logged = hash.move;
  ++stats_.hashMismatches;
  const ArenaMatch::Player& p = m->player(side);
  ServerLog::warning(matchName(*m) + ": move " + std::to_string(hash.move) + ": profile " +
                     std::to_string(p.userId) + " (sfs_id=" + std::to_string(p.sfsId) +
                     ") has state_hash " + ArenaHash::hex(hash.hash) + ", the server's board " +
                     ArenaHash::hex(check.expected) +
                     (check.why.empty() ? "" : " (" + check.why + ")") + "; the device was sent " +
                     std::to_string(m->steps().size()) + " steps; the server's board after move " +
                     std::to_string(m->referee().moves()) + ":\n" + m->referee().board() +
                     "the device is sent the match again");
  resync(m, side);
}

void Arena::resync(const MatchPtr& m, int side) {
  const ArenaMatch::Player& p = m->player(side);
  // An absent player gets the match at its next login, and a match that is settling or ended has
  // nothing left to play, so a late hash is logged but sends nothing.
  if (!p.present || m->state != ArenaMatch::State::Running) return;
  ++stats_.resyncs;
  hooks_.send(p.sfsId, proto::ExtensionResponse{cmd::kMatchArena, m->matchPush(side, true)});
}

// --- matches -------------------------------------------------------------------------------

void Arena::start(const ArenaQueue::Pair& pair) {
  std::array<ArenaMatch::Player, 2> players;
  players[0].userId = pair.first.userId;
  players[0].sfsId = pair.first.sfsId;
  players[1].userId = pair.second.userId;
  players[1].sfsId = pair.second.sfsId;
  const std::int64_t id = nextMatchId_++;
  const std::uint64_t seed = seeds_();
  std::vector<ArenaMonster> team;
  int firstSide = 0;
  // The team is drawn here only to learn which monsters' levels the store must read. The match is
  // later built from the same seed and monster list, so neither may change in between.
  ArenaMatch::pickTeam(seed, monsters_, team, firstSide);
  std::vector<std::int32_t> teamIds;
  for (const ArenaMonster& monster : team)
    teamIds.push_back(monster.id);
  // Holds both players until begin or the failure branch below releases them; a path that forgot
  // this would leave them unable to search.
  starting_.insert(pair.first.userId);
  starting_.insert(pair.second.userId);
  ServerLog::info("arena match " + std::to_string(id) + ": profile " +
                  std::to_string(pair.first.userId) + " (elo " + std::to_string(pair.first.elo) +
                  ") against profile " + std::to_string(pair.second.userId) + " (elo " +
                  std::to_string(pair.second.elo) + ")");
  // Both sides' levels come from the store, as they are when the match begins.
  auto prepared = std::make_shared<ArenaMatch::Start>();
  // Copied to a local so that the store work does not capture this. The work touches only rules
  // and its captured values and leaves its result in prepared, which the completion then reads.
  ArenaRules* rules = rules_;
  const std::array<std::int64_t, 2> users{pair.first.userId, pair.second.userId};
  hooks_.storeTurn(
      "arena match",
      [rules, prepared, users, teamIds] {
        *prepared = rules->prepare(users, teamIds);
        return true;
      },
      [this, id, seed, players, prepared, users](bool committed) {
        // Nothing was begun, so both players are freed to search again. One who has gone offline
        // meanwhile is skipped, as there is no connection to tell.
        if (!committed) {
          for (std::int64_t user : users) {
            starting_.erase(user);
            auto online = online_.find(user);
            if (online == online_.end()) continue;
            hooks_.refuse(online->second,
                          std::string(cmd::kSearchArena) +
                              ": the server could not start the match; please search again");
          }
          return;
        }
        begin(id, seed, players, std::move(*prepared));
      });
}

void Arena::begin(std::int64_t id, std::uint64_t seed, std::array<ArenaMatch::Player, 2> players,
                  ArenaMatch::Start start) {
  const std::int64_t now = clock_();
  for (ArenaMatch::Player& p : players) {
    starting_.erase(p.userId);
    // A player may have logged in again, or left, while the store read the levels.
    auto online = online_.find(p.userId);
    if (online != online_.end()) {
      // The opponent's messages may still carry the id from the time of pairing, so it is kept as
      // a past one.
      if (online->second != p.sfsId) p.pastSfsIds.push_back(p.sfsId);
      p.sfsId = online->second;
    } else {
      // onDisconnect found no match while this one was starting and noted no time, so the grace
      // period runs from now.
      p.present = false;
      p.leftAt = now;
    }
  }
  auto m = std::make_shared<ArenaMatch>(id, seed, monsters_, std::move(players), now, settings_,
                                        std::move(start), referees_);
  // matches_ serves tick and byUser_ serves the handlers; settled must take the match out of both.
  matches_[id] = m;
  byUser_[m->player(0).userId] = m;
  byUser_[m->player(1).userId] = m;
  for (int side = 0; side < 2; ++side) {
    const ArenaMatch::Player& p = m->player(side);
    if (!p.present) continue;
    hooks_.send(p.sfsId, proto::ExtensionResponse{cmd::kMatchArena, m->matchPush(side, false)});
    const ArenaMatch::Player& other = m->player(1 - side);
    // onDisconnect had no match through which to tell the opponent, so the notice is sent here,
    // after the match itself.
    if (!other.present) {
      proto::Object left;
      left.putInt(key::kSfsId, other.sfsId).putInt(key::kGraceSeconds, settings_.graceSeconds);
      hooks_.send(p.sfsId, proto::ExtensionResponse{cmd::kArenaOpponentLeft, left});
    }
  }
}

void Arena::tick() {
  const std::int64_t now = clock_();
  for (const ArenaQueue::Pair& pair : queue_.match(now))
    start(pair);
  // Works on a copy because a deadline can settle a match, and settled erases it from matches_; if
  // the store turn completes at once, that would happen in the middle of the loop.
  std::vector<MatchPtr> all;
  all.reserve(matches_.size());
  for (const auto& [id, m] : matches_)
    all.push_back(m);
  for (const MatchPtr& m : all)
    checkDeadlines(m, now);
  for (auto it = ended_.begin(); it != ended_.end();) {
    it = it->second.until <= now ? ended_.erase(it) : std::next(it);
  }
}

// With side 0 staying, no claim or one with playerDie false gives Side0Won, playerDie alone gives
// Side1Won, and both flags give a draw.
ArenaOutcome Arena::forfeit(int stayed, const std::optional<ArenaClaim>& claim) {
  const ArenaOutcome stayedWins = stayed == 0 ? ArenaOutcome::Side0Won : ArenaOutcome::Side1Won;
  const ArenaOutcome awayWins = stayed == 0 ? ArenaOutcome::Side1Won : ArenaOutcome::Side0Won;
  // The one who stayed wins, unless its own report, made before, said otherwise: a report
  // against its sender's interest is believed.
  if (claim && claim->playerDie) return claim->opponentDie ? ArenaOutcome::Draw : awayWins;
  return stayedWins;
}

// Ends matches that no message will end. The order matters: a known outcome comes first, then the
// board's decision, then absence, and last the time limits, which apply only while both players
// are connected.
void Arena::checkDeadlines(const MatchPtr& m, std::int64_t now) {
  // A match that is Settling already has its store turn under way, and a second one would pay the
  // result twice.
  if (m->state != ArenaMatch::State::Running) return;
  // A result known but not stored (its store turn failed) is paid again.
  if (std::optional<ArenaOutcome> outcome = m->outcome()) return settle(m, *outcome, {});
  const ArenaMatch::Player& p0 = m->player(0);
  const ArenaMatch::Player& p1 = m->player(1);
  // With 30 seconds of grace, a player who left at 100 counts as gone from 130 on.
  auto gone = [&](const ArenaMatch::Player& p) {
    return !p.present && now - p.leftAt >= settings_.graceSeconds;
  };
  // The server's board has ended the match: its result stands, reported or not.
  if (std::optional<ArenaOutcome> decided = m->referee().decided()) {
    // The wait gives both devices time to send their own reports; a player gone for good cuts it
    // short.
    if (now - m->decidedAt >= settings_.reportWaitSeconds || gone(p0) || gone(p1)) {
      settle(m, *decided, {});
    }
    return;
  }
  if (!p0.present && !p1.present) {
    // With both away, the match waits for the later grace period to run out, so the one who left
    // first does not lose while the other is away too.
    if (gone(p0) && gone(p1)) {
      settle(m, ArenaOutcome::NoContest, {reason::kLeft, reason::kLeft});
    }
    return;
  }
  // At least one player is present here, so at most one can be gone and the order of the sides
  // does not matter.
  for (int away = 0; away < 2; ++away) {
    if (!gone(m->player(away))) continue;
    const int stayed = 1 - away;
    std::array<std::string, 2> reasons;
    reasons[static_cast<std::size_t>(away)] = reason::kLeft;
    reasons[static_cast<std::size_t>(stayed)] = reason::kOpponentLeft;
    return settle(m, forfeit(stayed, m->player(stayed).claim), reasons);
  }
  if (!p0.present || !p1.present) return;  // within the grace period
  const bool reportMissing =
      m->firstReportAt != 0 && now - m->firstReportAt >= settings_.reportWaitSeconds;
  if (reportMissing || now - m->startedAt() >= settings_.matchMaxSeconds) {
    settle(m, ArenaOutcome::NoContest, {reason::kNoContest, reason::kNoContest});
  }
}

// The state changes before the store turn is asked for, so that neither tick nor another report
// can settle the match again. The settlement is copied into the work, and the answers travel to
// settled through a shared array. An empty reason marks a side whose match ended by play.
void Arena::settle(const MatchPtr& m, ArenaOutcome outcome, std::array<std::string, 2> reasons) {
  m->state = ArenaMatch::State::Settling;
  ArenaSettlement s;
  s.matchId = m->id();
  s.userIds = {m->player(0).userId, m->player(1).userId};
  s.team = m->teamIds();
  s.outcome = outcome;
  auto answers = std::make_shared<std::array<proto::Object, 2>>();
  ArenaRules* rules = rules_;
  hooks_.storeTurn(
      cmd::kUpdateAfterArenaGame,
      [rules, s, answers] {
        *answers = rules->settle(s);
        return true;
      },
      [this, m, answers, reasons](bool committed) { settled(m, committed, *answers, reasons); });
}

void Arena::settled(const MatchPtr& m, bool committed, const std::array<proto::Object, 2>& answers,
                    const std::array<std::string, 2>& reasons) {
  if (!committed) {
    // Nothing was kept: the next report or tick settles again.
    m->state = ArenaMatch::State::Running;
    for (int side = 0; side < 2; ++side) {
      ArenaMatch::Player& p = m->player(side);
      if (p.waiting && p.present) {
        hooks_.refuse(p.sfsId, std::string(cmd::kUpdateAfterArenaGame) +
                                   ": the server could not save this; please try again");
      }
      // The request has been refused, so a later success must not answer it as well. The claim
      // stays, which lets the next tick settle again without a new report.
      p.waiting = false;
    }
    return;
  }
  m->state = ArenaMatch::State::Ended;
  const std::int64_t now = clock_();
  std::string summary;
  for (int side = 0; side < 2; ++side) {
    ArenaMatch::Player& p = m->player(side);
    p.answer = answers[static_cast<std::size_t>(side)];
    if (!reasons[static_cast<std::size_t>(side)].empty()) {
      p.answer.putString(key::kReason, reasons[static_cast<std::size_t>(side)]);
    }
    // The next search is paired by the new rating without another login; an answer without one
    // keeps the old value.
    ratings_[p.userId] = p.answer.getInt(key::kElo, ratings_[p.userId]);
    summary += " profile " + std::to_string(p.userId) + " status_game " +
               std::to_string(p.answer.getInt(key::kStatusGame)) + " elo " +
               std::to_string(p.answer.getInt(key::kElo));
    if (p.present && p.waiting) {
      answer(p.sfsId, cmd::kUpdateAfterArenaGame, p.answer);
      p.delivered = true;
    } else if (p.present && !reasons[static_cast<std::size_t>(side)].empty()) {
      // The server ended the match for a reason of its own (a player gone, no result): told at
      // once. A board that ended by play is left to this player's own report, which its board
      // sends once it has shown the last strike; a push now would end its match mid-strike.
      // Had it gone for good, it hears the result at its next login.
      hooks_.send(p.sfsId, proto::ExtensionResponse{cmd::kArenaMatchEnd, p.answer});
      p.delivered = true;
    }
    p.waiting = false;
    // From here on the user may search again, while a repeated report, a late hash or the next
    // login finds the result in ended_. A newer match replaces the entry when it ends.
    byUser_.erase(p.userId);
    ended_[p.userId] = Ended{m, now + settings_.keepAnswersSeconds};
  }
  // The completion holds its own pointer to the match, so m is still valid for the log line below.
  matches_.erase(m->id());
  ServerLog::info(matchName(*m) + " ended after " + std::to_string(m->steps().size()) +
                  " steps:" + summary);
}

}  // namespace qv::server
