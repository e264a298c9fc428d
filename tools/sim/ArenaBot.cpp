/*
 * Drives one arena match from login to result over a BotConnection, with an ArenaBattle as the
 * local copy of the game. start() must succeed first; after it, repeated step() calls drain the
 * messages through handle() and then let the private play() make at most one link. Links from both
 * sides, live or replayed, end in eaten(), which applies them to the core and records the move.
 * phase_ decides what may still happen, and Done and Failed stop step() from reading or playing.
 * Own steps are also kept in sent_, so that a match rebuilt by onMatch() can catch up with what
 * was still under way.
 */
#include "tools/sim/ArenaBot.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "game/rules/ArenaBattle.h"
#include "game/rules/ArenaLinkBuilder.h"
#include "game/rules/BoardPicture.h"
#include "game/rules/HexGrid.h"
#include "game/rules/LinkFinder.h"
#include "protocol/Commands.h"

namespace qv::sim {
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace rules = qv::rules;
namespace {

// The client asks for more colours when fewer than this many are left as its turn begins.
constexpr int kFewColours = 100;

// Fills the digits from the right and keeps the leading zeros, so the text is always 16
// characters: 255 becomes 00000000000000ff.
std::string hex16(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4)
    out[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return out;
}

// A missing key or a value of another type gives an empty array. Parsing runs with exceptions off,
// so bad text would give a discarded JSON value instead of a throw.
nlohmann::json listOf(const proto::Object& params, const char* listKey) {
  const auto* value = params.find(listKey);
  const auto* list = value ? std::get_if<std::vector<proto::Object>>(value) : nullptr;
  if (!list) return nlohmann::json::array();
  return nlohmann::json::parse(proto::Object::arrayToJson(*list), nullptr, false);
}

// Two neighbouring linkable tiles of one colour (walls respected), the first pair in board order.
std::optional<std::pair<rules::Cell, rules::Cell>> twoTiles(const rules::Board& board) {
  for (int x = 0; x < rules::HexGrid::kColumns; ++x) {
    for (int y = 0; y < rules::HexGrid::height(x); ++y) {
      const rules::Cell a{x, y};
      if (!board.canLink(a)) continue;
      for (rules::Cell b : board.neighbours(a, true)) {
        // The onBoard test comes first so that canLink and tile are not asked about a cell outside
        // the grid.
        if (!rules::HexGrid::onBoard(b) || !board.canLink(b)) continue;
        if (board.tile(b.x, b.y).colour == board.tile(x, y).colour) return std::pair{a, b};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// The seed is read from options_, because the parameter has already been moved from. This relies
// on options_ being declared before rng_ in the class.
ArenaBot::ArenaBot(Options options) : options_(std::move(options)), rng_(options_.seed) {}

ArenaBot::~ArenaBot() = default;

void ArenaBot::log(const std::string& line) {
  if (onLog) onLog(options_.user + ": " + line);
}

// The first failure is kept: later calls return early, so a follow-up error cannot hide the cause.
void ArenaBot::fail(const std::string& why) {
  if (phase_ == Phase::Failed) return;
  failure_ = why;
  phase_ = Phase::Failed;
  log("failed: " + why);
}

// Sets the phase directly instead of through fail(), so nothing is logged and an earlier failure
// text is replaced.
void ArenaBot::drop() {
  connection_.close();
  phase_ = Phase::Failed;
  failure_ = "dropped";
}

bool ArenaBot::start(std::string* error) {
  auto failWith = [&](const std::string& why) {
    fail(why);
    if (error) *error = why;
    return false;
  };
  std::string why;
  if (!connection_.connect(options_.host, options_.port, &why)) return failWith(why);
  sent_.clear();  // a new connection: what the last one sent has reached the server or is lost
  proto::LoginRequest login;
  login.userName = options_.user;
  login.zone = options_.zone;
  login.params.putString(key::kFacebookId, "")
      .putString(key::kGoogleId, "")
      .putString(key::kAppleId, "")
      .putString(key::kDeviceModel, "arena-bot")
      .putString(key::kDeviceName, "arena-bot")
      .putBool(key::kIsGetDataConfig, true);
  if (!connection_.send(login)) return failWith("the server closed the connection");
  std::map<std::string, nlohmann::json> lists;
  // One deadline covers the whole login. Each receive gets only the time left, so a stream of
  // other messages cannot extend the 10 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return failWith("no login answer within 10 s");
    auto m = connection_.receive(static_cast<int>(left));
    // An empty receive can be a plain timeout; it ends the login only if the connection is gone,
    // otherwise the deadline check decides.
    if (!m) {
      if (!connection_.connected()) {
        return failWith("the server closed the connection during the login " + connection_.error());
      }
      continue;
    }
    if (auto* result = std::get_if<proto::LoginResult>(&*m)) {
      if (!result->ok) return failWith("login refused: " + result->error);
      // This gives only the user id. The loop goes on until kLoginOk, which carries the monster
      // levels.
      sfsId_ = result->userId;
      continue;
    }
    if (auto* err = std::get_if<proto::ServerError>(&*m)) {
      return failWith("login refused: " + err->reason);
    }
    auto* ext = std::get_if<proto::ExtensionResponse>(&*m);
    if (!ext) continue;
    if (ext->cmd == cmd::kGetConfigMap) lists["map"] = listOf(ext->params, key::kListConfigMap);
    if (ext->cmd == cmd::kGetConfigBoss) lists["boss"] = listOf(ext->params, key::kListConfigBoss);
    if (ext->cmd == cmd::kGetConfigMonster) {
      lists["monster"] = listOf(ext->params, key::kListConfigMonster);
    }
    if (ext->cmd == cmd::kGetConfigSkill) {
      lists["skill"] = listOf(ext->params, key::kListConfigSkill);
    }
    // kLoginOk ends the loop, so the configuration lists have to arrive before it. A list that did
    // not come is passed to Records::fromJson as a null JSON value.
    if (ext->cmd != cmd::kLoginOk) continue;
    for (const proto::Object& monster : ext->params.getObjectArray(key::kListMonsters)) {
      myLevels_[monster.getInt(key::kId)] = monster.getInt(key::kLevel);
    }
    break;
  }
  records_ = std::make_shared<const rules::Records>(
      rules::Records::fromJson(lists["map"], lists["boss"], lists["monster"], lists["skill"]));
  log("logged in as sfs_id=" + std::to_string(sfsId_));
  // The phase is Searching even with the search option off, so step() still reads and can take a
  // match the server pushes.
  phase_ = Phase::Searching;
  tokensAt_ = pingedAt_ = std::chrono::steady_clock::now();
  // The bucket starts half full: at 40 messages a second, 20 can go out before pacing sets in.
  tokens_ = std::max(1.0, options_.messagesPerSecond) / 2;
  if (options_.search) {
    send(proto::ExtensionRequest{cmd::kSearchArena, proto::Object()});
  }
  return true;
}

ArenaBot::Phase ArenaBot::step(int waitMs) {
  if (phase_ == Phase::Failed || phase_ == Phase::Done || phase_ == Phase::Idle) return phase_;
  // Whatever has arrived, then (when there is nothing to do) wait for more.
  bool any = false;
  // Only the first receive may wait; once something has come, the rest is drained with a wait of
  // 0.
  while (auto m = connection_.receive(any ? 0 : waitMs)) {
    any = true;
    handle(*m);
    if (phase_ == Phase::Failed || phase_ == Phase::Done) return phase_;
  }
  // Checked after the drain, so a result that arrived just before the connection closed still ends
  // in Done rather than Failed.
  if (!connection_.connected()) {
    fail("the server closed the connection " + connection_.error());
    return phase_;
  }
  ping();
  if (phase_ == Phase::Playing) play();
  return phase_;
}

// Runs step() in slices of 20 ms, so the timeout is checked between slices and can be overrun by
// the length of one step.
ArenaBot::Phase ArenaBot::play(double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
  while (phase_ != Phase::Done && phase_ != Phase::Failed) {
    if (std::chrono::steady_clock::now() >= deadline) {
      fail("the match did not end within " + std::to_string(timeoutSeconds) + " s");
      break;
    }
    step(20);
  }
  return phase_;
}

void ArenaBot::handle(const proto::Message& message) {
  if (auto* err = std::get_if<proto::ServerError>(&message)) {
    serverErrors_.push_back(err->reason);
    log("server: " + err->reason);
    // An error that does not close the connection is only recorded, and the match goes on.
    if (err->closing) fail("closed by the server: " + err->reason);
    return;
  }
  if (auto* pm = std::get_if<proto::PrivateMessage>(&message)) {
    // Only the opponent's steps count, as on the device.
    if (!core_ || pm->senderId != opponent_) return;
    onStep(pm->message, pm->data, 1 - mySide_, false);
    return;
  }
  auto* ext = std::get_if<proto::ExtensionResponse>(&message);
  if (!ext) return;
  const proto::Object& p = ext->params;
  if (ext->cmd == cmd::kMatchArena) return onMatch(p);
  if (ext->cmd == cmd::kGetMoreTypeBoard) {
    // Cleared even when the request was refused; otherwise play() would wait for good. The bot
    // then goes on with the colours it has.
    waitingColours_ = false;
    if (p.getInt(key::kStatus) != 1 || !core_) return;
    std::vector<std::int32_t> more =
        rules::ArenaBattle::parseColours(p.getString(key::kBoardGameArena));
    // dealt_ and the core must grow by the same colours, as coloursUsed() is the difference
    // between them.
    dealt_.insert(dealt_.end(), more.begin(), more.end());
    core_->addColours(more);
    return;
  }
  if (ext->cmd == cmd::kArenaOpponentBack) {
    opponent_ = p.getInt(key::kSfsId, opponent_);
    log("the opponent is back as sfs_id=" + std::to_string(opponent_));
    return;
  }
  if (ext->cmd == cmd::kArenaOpponentLeft) {
    log("the opponent lost its connection");
    return;
  }
  if (ext->cmd == cmd::kUpdateAfterArenaGame || ext->cmd == cmd::kArenaMatchEnd) {
    if (ext->cmd == cmd::kUpdateAfterArenaGame && forged_ && !answer_ && phase_ == Phase::Playing) {
      // The answer to the forged report comes only once the match has ended.
      log("answer to the early report: " + p.toJson());
    }
    answer_ = p;
    answeredBy_ = ext->cmd;
    log(std::string(ext->cmd) + ": status_game " + std::to_string(p.getInt(key::kStatusGame)) +
        " elo " + std::to_string(p.getInt(key::kElo)));
    phase_ = Phase::Done;
  }
}

void ArenaBot::onMatch(const proto::Object& push) {
  const bool resume = push.getBool(key::kArenaResume);
  // start() puts the phase back to Searching, so a push after a new login counts as a resume even
  // if an old core_ is still there. In the middle of play it counts as a resync.
  if (resume) (phase_ == Phase::Playing && core_ ? resyncs_ : resumes_) += 1;
  opponent_ = push.getInt(key::kSfsId);
  const std::int32_t firstMover = push.getInt(key::kSfsIdTurn);
  std::vector<std::int32_t> team = push.getIntArray(key::kArenaListMonster);
  // The setup holds levels for five monsters a side, so a longer list is cut before it is used as
  // an index.
  if (team.size() > 5) team.resize(5);
  const std::vector<std::int32_t> theirs = push.getIntArray(key::kOpponentLevels);
  // The device numbers the sides by the move order (the first mover is side 0): the push names
  // the first mover, not the server's numbering, and the core's hash takes the sides in move
  // order, so the hashes agree with the server's all the same.
  mySide_ = firstMover == sfsId_ ? 0 : 1;
  const int firstSide = 0;
  rules::ArenaSetup setup;
  setup.team = team;
  for (std::size_t i = 0; i < team.size() && i < 5; ++i) {
    auto own = myLevels_.find(team[i]);
    // A monster missing from the profile, or past the end of the opponent's list, gets level 0.
    setup.levels[static_cast<std::size_t>(mySide_)][i] = own == myLevels_.end() ? 0 : own->second;
    setup.levels[static_cast<std::size_t>(1 - mySide_)][i] = i < theirs.size() ? theirs[i] : 0;
  }
  dealt_ = rules::ArenaBattle::parseColours(push.getString(key::kBoardGameArena));
  setup.colours = dealt_;
  setup.seed = static_cast<std::uint64_t>(push.getLong(key::kMatchSeed));
  setup.firstSide = firstSide;
  team_ = team;
  opponentLevels_ = theirs;
  auto battle = rules::ArenaBattle::start(*records_, setup);
  if (!battle) return fail("the match cannot start: " + battle.refusal().message);
  core_ = std::make_unique<rules::ArenaBattle>(std::move(battle.value()));
  // Half-drawn drags and recorded moves belong to the old core. A replay builds both again from
  // the first step, so keeping them would count moves twice.
  drag_ = {};
  moves_.clear();
  waitingColours_ = false;
  phase_ = Phase::Playing;
  if (resume) {
    // Counts the own steps in the push, which is also the index in sent_ of the first one the
    // server lacked. With 7 sent and 5 in the push, sent_[5] and sent_[6] are applied below.
    std::size_t mine = 0;
    for (const proto::Object& s : push.getObjectArray(key::kArenaSteps)) {
      const bool own = s.getBool(key::kMine);
      mine += own ? 1 : 0;
      onStep(s.getString(key::kType), s, own ? mySide_ : 1 - mySide_, true);
      if (phase_ != Phase::Playing) return;
    }
    // Ours that the push did not have yet reach the server after it.
    for (std::size_t i = mine; i < sent_.size(); ++i) {
      onStep(sent_[i].first, sent_[i].second, mySide_, true);
    }
    // After a new login sent_ is empty while the push may hold, say, 12 own steps. Growing it to
    // 12 blank entries puts the next step at index 12, so positions keep matching the server's
    // count at a later resync.
    sent_.resize(std::max(mine, sent_.size()));
    log(std::string(resyncs_ && phase_ == Phase::Playing ? "resynchronised" : "resumed") +
        " at move " + std::to_string(core_->moveCount()) + " hash " + hex16(core_->stateHash()));
  } else {
    sent_.clear();
    log("match against sfs_id=" + std::to_string(opponent_) + ", side " + std::to_string(mySide_) +
        (firstSide == mySide_ ? ", moving first" : ", moving second"));
  }
  // After a resume the colours are looked at as at the start of a turn.
  turnBegan_ = resume;
}

// Feeds one step into the drag of its side; a link reaches the core only when the final step
// completes one. Used for the opponent's live steps and for replays of both sides, while the bot's
// own live links go from play() straight to eaten().
void ArenaBot::onStep(const std::string& text, const proto::Object& data, int side,
                      bool replaying) {
  rules::ArenaLinkBuilder& drag = drag_[static_cast<std::size_t>(side)];
  const rules::Cell cell{data.getInt(key::kHexGridX), data.getInt(key::kHexGridY)};
  if (text == cmd::kSendArenaDataStart) {
    drag.start(cell);
  } else if (text == cmd::kSendArenaDataDrag) {
    drag.drag(cell);
  } else if (text == cmd::kSendArenaDataUp) {
    if (std::optional<rules::Link> link = drag.up(data.getBool(key::kBoolActionHex))) {
      eaten(side, *link, replaying);
    }
  }
}

// Returns false and leaves moves_ unchanged when the core refuses the link. While replaying it
// sends nothing and logs no move, since those moves were already played.
bool ArenaBot::eaten(int side, const rules::Link& link, bool replaying) {
  auto outcome = core_->apply(side, link);
  if (!outcome) {
    ++refusedLinks_;
    log("my board refuses the link of side " + std::to_string(side) + ": " +
        outcome.refusal().message);
    return false;
  }
  Move move;
  // Read after apply(), so the first link is move 1 and the hash describes the board with the link
  // already eaten.
  move.number = core_->moveCount();
  move.side = side;
  move.mine = side == mySide_;
  move.hash = core_->stateHash();
  move.cells = static_cast<int>(link.size());
  for (const rules::Event& e : outcome->board.events)
    move.reshuffles += e.type == rules::EventType::Reshuffled ? 1 : 0;
  moves_.push_back(move);
  if (!replaying) {
    log("move " + std::to_string(move.number) + (move.mine ? " mine" : " theirs") + " hash " +
        hex16(move.hash) + (move.reshuffles ? " (reshuffled)" : ""));
  }
  if (!replaying && side != mySide_) {
    // The opponent's link is on this board now: say what the board is.
    std::uint64_t hash = move.hash;
    // Flips the lowest bit, enough to make the hashes differ. Move numbers start at 1, so the
    // default of 0 never matches.
    if (move.number == options_.wrongHashAtMove) hash ^= 1;
    proto::Object o;
    o.putInt(key::kMove, move.number).putString(key::kStateHash, hex16(hash));
    send(proto::PrivateMessageSend{opponent_, cmd::kSendArenaDataHash, o});
  }
  if (side != mySide_) turnBegan_ = true;
  return true;
}

void ArenaBot::sendStep(const char* text, proto::Object data) {
  // Recorded before sending and in the same order, because onMatch() compares positions in sent_
  // with the server's list. The copy must come before data is moved into the message.
  sent_.emplace_back(text, data);
  send(proto::PrivateMessageSend{opponent_, text, std::move(data)});
}

bool ArenaBot::send(const proto::Message& message) {
  using Clock = std::chrono::steady_clock;
  const double rate = std::max(1.0, options_.messagesPerSecond);
  // A token bucket of one second's messages: a whole drag goes out at once, a long run of them
  // waits.
  Clock::time_point now = Clock::now();
  // Time since the last send earns tokens up to one second's worth: at 40 a second, a pause of 0.1
  // s adds 4.
  tokens_ = std::min(rate, tokens_ + rate * std::chrono::duration<double>(now - tokensAt_).count());
  tokensAt_ = now;
  if (tokens_ < 1) {
    // Sleeps just long enough for the missing part of a token: with 0.2 left at 40 a second that
    // is 0.8 / 40, or 20 ms. The calling step() is blocked meanwhile.
    std::this_thread::sleep_for(std::chrono::duration<double>((1 - tokens_) / rate));
    tokens_ = 1;
    // The clock restarts after the sleep, so the time slept is not credited a second time.
    tokensAt_ = Clock::now();
  }
  tokens_ -= 1;
  return connection_.send(message);
}

// Called from step(), so pings go out only while the caller keeps stepping. start() sets
// pingedAt_, which puts the first ping at least 5 seconds after the login.
void ArenaBot::ping() {
  const auto now = std::chrono::steady_clock::now();
  if (now - pingedAt_ < std::chrono::seconds(5)) return;
  pingedAt_ = now;
  proto::Object o;
  o.putInt(key::kIndexPing, ++pings_);
  send(proto::ExtensionRequest{cmd::kPingServer, o});
}

// Sends the result as seen from this bot's side, with fixed values when forged. The phase is left
// to the caller, so a forged report does not stop play.
void ArenaBot::report(bool forged) {
  proto::Object o;
  const std::array<bool, 2> f = forged ? std::array<bool, 2>{false, true} : fell();
  o.putInt(key::kNode, 0)
      .putBool(key::kPlayerDie, f[0])
      .putBool(key::kOpponentDie, f[1])
      .putIntArray(key::kListMonsters, team_);
  send(proto::ExtensionRequest{cmd::kUpdateAfterArenaGame, o});
  log(std::string(forged ? "forged report" : "report") + ": player_die " +
      (f[0] ? "true" : "false") + ", opponent_die " + (f[1] ? "true" : "false"));
}

void ArenaBot::play() {
  if (!core_) return;
  if (core_->over()) {
    // Leaving Playing keeps the next step() from reporting again; handle() moves on to Done when
    // the answer comes.
    phase_ = Phase::Reporting;
    report(false);
    return;
  }
  if (options_.forgeWinAtMove && !forged_ && core_->moveCount() >= options_.forgeWinAtMove) {
    forged_ = true;
    report(true);
  }
  if (options_.quitAtMove && core_->moveCount() >= options_.quitAtMove) {
    log("leaving at move " + std::to_string(core_->moveCount()));
    connection_.close();
    phase_ = Phase::Failed;
    failure_ = "left the match";
    return;
  }
  if (core_->turn() != mySide_ || waitingColours_) return;
  if (turnBegan_) {
    // Cleared before the request, so once the answer is in, the next call goes on to a link
    // instead of asking again. The limit is strict: 99 colours left asks, 100 does not.
    turnBegan_ = false;
    if (core_->coloursLeft() < kFewColours) {
      waitingColours_ = true;
      ++colourRequests_;
      send(proto::ExtensionRequest{cmd::kGetMoreTypeBoard, proto::Object()});
      return;
    }
  }
  ++myTurns_;
  const rules::Board& board = core_->board();
  if (options_.cancelEvery > 0 && myTurns_ % options_.cancelEvery == 0) {
    // Two neighbouring tiles of one colour pressed and let go: a drag too short to eat.
    if (auto pair = twoTiles(board)) {
      proto::Object a, b, up;
      a.putInt(key::kHexGridX, pair->first.x).putInt(key::kHexGridY, pair->first.y);
      b.putInt(key::kHexGridX, pair->second.x).putInt(key::kHexGridY, pair->second.y);
      up.putBool(key::kBoolActionHex, false);
      // The cancelled drag goes through sendStep() too, so it takes its places in sent_ and the
      // count of own steps stays complete.
      sendStep(cmd::kSendArenaDataStart, a);
      sendStep(cmd::kSendArenaDataDrag, b);
      sendStep(cmd::kSendArenaDataUp, up);
      ++cancelledDrags_;
    }
  }
  // Random links draw from rng_, so the seed and the boards met decide the choice.
  rules::Link link = options_.randomLinks ? rules::LinkFinder::random(board, rng_)
                                          : rules::LinkFinder::longest(board);
  if (link.empty()) return fail("no link on my board at move " + std::to_string(moveCount()));
  // A link of 4 cells goes out as one start and three drags, followed by the closing step below.
  for (std::size_t i = 0; i < link.size(); ++i) {
    proto::Object o;
    o.putInt(key::kHexGridX, link[i].x).putInt(key::kHexGridY, link[i].y);
    sendStep(i == 0 ? cmd::kSendArenaDataStart : cmd::kSendArenaDataDrag, o);
  }
  proto::Object up;
  up.putBool(key::kBoolActionHex, true);
  // The link is applied here before the closing step is sent, because that step carries the move
  // number and hash after it. If the core refuses, the drag already sent is closed as cancelled.
  if (!eaten(mySide_, link, false)) {
    up.putBool(key::kBoolActionHex, false);
    sendStep(cmd::kSendArenaDataUp, up);
    return;
  }
  std::uint64_t hash = core_->stateHash();
  if (core_->moveCount() == options_.wrongHashAtMove) hash ^= 1;
  up.putInt(key::kMove, core_->moveCount()).putString(key::kStateHash, hex16(hash));
  sendStep(cmd::kSendArenaDataUp, up);
}

std::uint64_t ArenaBot::stateHash() const {
  return core_ ? core_->stateHash() : 0;
}

int ArenaBot::moveCount() const {
  return core_ ? core_->moveCount() : 0;
}

// With 300 colours dealt and 120 left in the core this gives 180; without a match it is 0.
int ArenaBot::coloursUsed() const {
  return core_ ? coloursDealt() - static_cast<int>(core_->coloursLeft()) : 0;
}

// The core lists the sides in move order, so they are swapped when this bot moves second: with
// mySide_ 1 the result is died[1], died[0].
std::array<bool, 2> ArenaBot::fell() const {
  if (!core_) return {false, false};
  const rules::ArenaResult r = core_->result();
  return {r.died[static_cast<std::size_t>(mySide_)], r.died[static_cast<std::size_t>(1 - mySide_)]};
}

std::string ArenaBot::boardText() const {
  if (!core_) return {};
  return rules::BoardPicture::text(core_->board());
}

}  // namespace qv::sim
