#include "server/ServerApp.h"

#include <utility>  // before Asio: Boost 1.74's Asio uses std::exchange under C++20

#include <sys/socket.h>

#include <array>
#include <boost/asio.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <optional>
#include <thread>
#include <unordered_map>

#include "protocol/Commands.h"
#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"
#include "server/AddressLimits.h"
#include "server/CommandLimits.h"
#include "server/ContentImport.h"
#include "server/DatabaseLock.h"
#include "server/DescriptorBudget.h"
#include "server/GameRules.h"
#include "server/HttpContentServer.h"
#include "server/ServerLog.h"
#include "server/Sha256.h"
#include "server/Store.h"

namespace qv::server {
namespace asio = boost::asio;
using asio::ip::tcp;
using proto::Bytes;
namespace cmd = proto::cmd;
namespace key = proto::key;
using SharedBytes = std::shared_ptr<const Bytes>;

namespace {

constexpr std::size_t kMaxUserNameBytes = 256;

using SteadyClock = std::chrono::steady_clock;

SteadyClock::duration seconds(double s) {
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

AddressLimits::Key addressKey(const tcp::endpoint& endpoint) {
  asio::ip::address a = endpoint.address();
  if (a.is_v4()) return asio::ip::make_address_v6(asio::ip::v4_mapped, a.to_v4()).to_bytes();
  return a.to_v6().to_bytes();
}

// A flood that keeps being dropped is closed once this many requests were dropped with no
// quiet spell of kForgiveSeconds between them, whatever its rate above the limit.
constexpr double kFloodBursts = 4;
constexpr double kForgiveSeconds = 10;
// At the connection limit, a logged-in connection silent this long (two missed pings; half
// the silence allowed, if that is shorter) makes room for a new one.
constexpr double kEvictSilentSeconds = 10;

struct GameConnection {
  explicit GameConnection(tcp::socket s, std::int32_t id, proto::Limits limits, double burst,
                          AddressLimits::Key from)
      : socket(std::move(s)), decoder(limits), sfsId(id), address(from), tokens(burst) {}

  enum class Roster { None, PreLogin, Active };
  // Why reading stopped: too many of its commands wait for the store, the store's queue is
  // full, or its account has used its store time.
  enum class Block { None, Pending, Queue, Budget };

  tcp::socket socket;
  proto::FrameDecoder decoder;
  std::int32_t sfsId;
  AddressLimits::Key address;
  std::int64_t userId = 0;
  bool loggedIn = false;
  bool loginPending = false;  // sent to the store thread, not answered yet
  bool profileToken = false;  // the pending login holds one of its address's new-profile tokens
  std::string logName = "?";
  // Token bucket of requests, and the requests dropped by it since the last quiet spell.
  double tokens;
  SteadyClock::time_point lastRefill = SteadyClock::now();
  int dropStreak = 0;
  double dropped = 0;
  SteadyClock::time_point lastDrop;
  // Deadlines: pre-login connections by acceptance, logged-in ones by the last whole message.
  Roster roster = Roster::None;
  std::list<std::int32_t>::iterator rosterAt;
  SteadyClock::time_point since = SteadyClock::now();
  // Back-pressure.
  std::size_t storePending = 0;
  bool paused = false;
  bool queuedForStore = false;
  std::shared_ptr<asio::steady_timer> budgetTimer;
  bool bigRead = false;
  // Outgoing frames not yet written.
  std::vector<SharedBytes> outQueue;
  std::size_t outBytes = 0;
  bool writing = false;
  bool closeAfterWrite = false;
  bool closed = false;
  // Until its login, a connection may send frames of a login's size only, so that thousands of
  // connections with no login cannot each hold a megabyte of a frame begun.
  bool fullFrames = false;
};
using ConnectionPtr = std::shared_ptr<GameConnection>;

}  // namespace

// Sockets live on the I/O thread; the store and the rules on the store thread, so that a commit
// waiting for the disk never holds up pings or other players' reads. Work crosses by posting.
struct ServerApp::Impl {
  ServerSettings settings;
  Clock clock;
  asio::io_context io{1};
  asio::io_context storeIo{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  asio::steady_timer sweepTimer{io};
  std::unique_ptr<HttpContentServer> http;
  std::unique_ptr<DatabaseLock> lock;
  std::unique_ptr<Store> store;
  std::unique_ptr<GameRules> rules;
  proto::Limits limits;
  proto::Limits loginLimits;  // before the login: frames of a login's size
  std::optional<CommandLimits> commandLimits;
  DescriptorBudget budget;
  std::size_t maxConnections = 0;  // the setting or the descriptor share, whichever is lower
  std::vector<SharedBytes> configFrames;
  SharedBytes fullFrame;
  SharedBytes addressFullFrame;
  std::unordered_map<std::int32_t, ConnectionPtr> connections;  // I/O thread
  std::int32_t nextSfsId = 1;
  std::array<std::uint8_t, 64 * 1024> readBuffer{};
  std::thread thread;
  std::thread storeThread;
  bool stopped = false;

  // I/O thread: connections by deadline, per-address counts, the store's queue and the
  // accounts' store time.
  std::list<std::int32_t> preLogin;  // by acceptance, oldest first
  std::list<std::int32_t> active;    // logged in, by their last whole message, oldest first
  std::optional<AddressLimits> perAddress;
  std::size_t storeQueued = 0;  // commands and logins sent to the store, not yet answered
  std::deque<std::int32_t> queueWaiters;
  struct StoreBudget {
    double ms = 0;
    SteadyClock::time_point at;
  };
  std::unordered_map<std::int64_t, StoreBudget> storeBudgets;  // by profile
  SteadyClock::time_point lastCleanup = SteadyClock::now();
  // Refusals are counted and logged once a second, not one line each.
  std::size_t refusedFull = 0;
  std::size_t refusedAddress = 0;
  std::size_t evicted = 0;
  ServerApp::Counters counters;

  // Store thread only: who is logged in on which connection, and the work of the open
  // transaction, each run on the I/O thread once the transaction has committed (or failed).
  std::unordered_map<std::int32_t, std::int64_t> userOfConnection;
  std::unordered_map<std::int64_t, std::int32_t> connectionOfUser;
  std::vector<std::function<void(bool committed)>> afterCommit;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> storeWork;

  // --- sending -------------------------------------------------------------------------------
  SharedBytes encode(const proto::Message& message) {
    auto frame = proto::encodeMessage(message, limits);
    if (!frame) {
      ServerLog::error("server: cannot encode a " + std::string(proto::messageTypeName(message)) +
                       " message: " + frame.error().message);
      return nullptr;
    }
    return std::make_shared<const Bytes>(std::move(frame.value()));
  }

  void send(const ConnectionPtr& c, const proto::Message& message) {
    if (SharedBytes bytes = encode(message)) enqueueWrite(c, std::move(bytes));
  }
  ConnectionPtr find(std::int32_t sfsId) {
    auto it = connections.find(sfsId);
    return it == connections.end() ? nullptr : it->second;
  }
  void sendError(const ConnectionPtr& c, const std::string& reason) {
    ServerLog::warning("server: user " + c->logName + " sfs_id=" + std::to_string(c->sfsId) + ": " +
                       reason);
    if (SharedBytes bytes = encode(proto::ServerError{reason, false})) enqueueWrite(c, bytes);
  }
  void kick(const ConnectionPtr& c, const std::string& reason) {
    leaveRoster(*c);  // no deadline applies any more, even when it is already closing
    if (c->closed || c->closeAfterWrite) return;
    ServerLog::warning("server: closing sfs_id=" + std::to_string(c->sfsId) + " (user " +
                       c->logName + "): " + reason);
    if (SharedBytes bytes = encode(proto::ServerError{reason, true})) enqueueWrite(c, bytes);
    c->closeAfterWrite = true;
    if (!c->writing) return closeConnection(c);
    // A peer that does not read its last message is not waited for long.
    auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::seconds(2));
    timer->async_wait([this, c, timer](boost::system::error_code) { closeConnection(c); });
  }

  void enqueueWrite(const ConnectionPtr& c, SharedBytes bytes) {
    if (c->closed) return;
    c->outBytes += bytes->size();
    if (c->outBytes > settings.maxOutgoingBytes) {
      ServerLog::warning("server: sfs_id=" + std::to_string(c->sfsId) +
                         " does not read its answers; closing");
      closeConnection(c);
      return;
    }
    c->outQueue.push_back(std::move(bytes));
    if (!c->writing) writeSome(c);
  }

  // Every frame queued so far goes out in one gathered write (TCP_NODELAY is on, so nothing
  // waits for an acknowledgement); frames queued meanwhile follow in the next one.
  void writeSome(const ConnectionPtr& c) {
    auto batch = std::make_shared<std::vector<SharedBytes>>(std::move(c->outQueue));
    c->outQueue.clear();
    std::vector<asio::const_buffer> buffers;
    std::size_t total = 0;
    for (const SharedBytes& b : *batch) {
      buffers.emplace_back(b->data(), b->size());
      total += b->size();
    }
    c->writing = true;
    asio::async_write(c->socket, buffers,
                      [this, c, batch, total](boost::system::error_code ec, std::size_t) {
                        c->writing = false;
                        c->outBytes -= std::min(c->outBytes, total);
                        if (ec) return closeConnection(c);
                        if (!c->outQueue.empty()) return writeSome(c);
                        if (c->closeAfterWrite) closeConnection(c);
                      });
  }

  void closeConnection(const ConnectionPtr& c) {
    if (c->closed) return;
    c->closed = true;
    leaveRoster(*c);
    perAddress->disconnect(c->address);
    if (c->budgetTimer) c->budgetTimer->cancel();
    boost::system::error_code ignored;
    c->socket.shutdown(tcp::socket::shutdown_both, ignored);
    c->socket.close(ignored);
    connections.erase(c->sfsId);
    if (c->loggedIn || c->loginPending) {
      std::int32_t id = c->sfsId;
      asio::post(storeIo, [this, id] { forget(id); });
    }
  }

  // --- deadlines ----------------------------------------------------------------------------
  void enterRoster(GameConnection& c, GameConnection::Roster roster) {
    leaveRoster(c);
    auto& list = roster == GameConnection::Roster::PreLogin ? preLogin : active;
    c.rosterAt = list.insert(list.end(), c.sfsId);
    c.roster = roster;
    c.since = SteadyClock::now();
  }
  void leaveRoster(GameConnection& c) {
    if (c.roster == GameConnection::Roster::None) return;
    (c.roster == GameConnection::Roster::PreLogin ? preLogin : active).erase(c.rosterAt);
    c.roster = GameConnection::Roster::None;
  }
  // A whole message arrived: a logged-in connection's silence starts again.
  void heard(GameConnection& c) {
    if (c.roster != GameConnection::Roster::Active) return;
    active.splice(active.end(), active, c.rosterAt);
    c.since = SteadyClock::now();
  }

  SteadyClock::duration sweepInterval() const {
    double shortest = std::min<double>(settings.loginTimeoutSeconds, settings.gameIdleSeconds);
    return seconds(std::clamp(shortest / 8, 0.02, 0.25));
  }

  void startSweeping() {
    sweepTimer.expires_after(sweepInterval());
    sweepTimer.async_wait([this](boost::system::error_code ec) {
      if (ec || stopped) return;
      sweep();
      startSweeping();
    });
  }

  // Closes the connections past their deadline: never logged in, or logged in and silent past
  // the ping allowance. Both lists are in deadline order, so this looks at the expired only.
  void sweep() {
    auto now = SteadyClock::now();
    auto loginTimeout = std::chrono::seconds(settings.loginTimeoutSeconds);
    while (!preLogin.empty()) {
      ConnectionPtr c = find(preLogin.front());
      if (!c) {
        preLogin.pop_front();
        continue;
      }
      if (now - c->since < loginTimeout) break;
      if (c->loginPending) {
        enterRoster(*c, GameConnection::Roster::PreLogin);  // the store has it; give it time
        continue;
      }
      ++counters.loginTimeouts;
      kick(c, "no login within " + std::to_string(settings.loginTimeoutSeconds) + " s");
    }
    auto idle = seconds(settings.gameIdleSeconds);
    while (!active.empty()) {
      ConnectionPtr c = find(active.front());
      if (!c) {
        active.pop_front();
        continue;
      }
      if (now - c->since < idle) break;
      if (c->paused) {
        heard(*c);  // not read because of its own backlog: that is not silence
        continue;
      }
      ++counters.idleTimeouts;
      char text[96];
      std::snprintf(text, sizeof text, "silent for %g s (a client pings every 5 s)",
                    settings.gameIdleSeconds);
      kick(c, text);
    }
    if (refusedFull + refusedAddress + evicted > 0 &&
        now - lastCleanup >= std::chrono::seconds(1)) {
      ServerLog::warning("server: new game connections: " + std::to_string(refusedFull) +
                         " refused (full), " + std::to_string(refusedAddress) +
                         " refused (too many from one address), " + std::to_string(evicted) +
                         " older ones closed to make room");
      refusedFull = refusedAddress = evicted = 0;
    }
    if (now - lastCleanup >= std::chrono::seconds(1)) {
      lastCleanup = now;
      perAddress->sweep();
      for (auto it = storeBudgets.begin(); it != storeBudgets.end();) {
        refillBudget(it->second, now);
        it = it->second.ms >= settings.storeMsBurst ? storeBudgets.erase(it) : std::next(it);
      }
    }
  }

  // --- back-pressure ------------------------------------------------------------------------
  void refillBudget(StoreBudget& b, SteadyClock::time_point now) const {
    double elapsed = std::chrono::duration<double>(now - b.at).count();
    b.ms = std::min(settings.storeMsBurst, b.ms + elapsed * settings.storeMsPerSecond);
    b.at = now;
  }
  StoreBudget& budgetOf(std::int64_t userId) {
    auto [it, added] = storeBudgets.try_emplace(userId);
    if (added) {
      it->second.ms = settings.storeMsBurst;
      it->second.at = SteadyClock::now();
    } else {
      refillBudget(it->second, SteadyClock::now());
    }
    return it->second;
  }

  GameConnection::Block blocked(GameConnection& c) {
    if (c.storePending >= settings.connectionPendingMax) return GameConnection::Block::Pending;
    if (storeQueued >= settings.storeQueueMax) return GameConnection::Block::Queue;
    if (c.userId != 0 && budgetOf(c.userId).ms < 0) return GameConnection::Block::Budget;
    return GameConnection::Block::None;
  }

  // Stops reading `c` until what blocks it has cleared.
  void pause(const ConnectionPtr& c, GameConnection::Block why) {
    if (!c->paused) ++counters.pauses;
    c->paused = true;
    if (why == GameConnection::Block::Queue && !c->queuedForStore) {
      c->queuedForStore = true;
      queueWaiters.push_back(c->sfsId);
    } else if (why == GameConnection::Block::Budget) {
      double wait = -budgetOf(c->userId).ms / settings.storeMsPerSecond;
      if (!c->budgetTimer) c->budgetTimer = std::make_shared<asio::steady_timer>(io);
      c->budgetTimer->expires_after(seconds(wait + 0.001));
      c->budgetTimer->async_wait([this, c](boost::system::error_code ec) {
        if (!ec) resume(c);
      });
    }
  }

  void resume(const ConnectionPtr& c) {
    if (c->closed || !c->paused || c->queuedForStore) return;
    GameConnection::Block why = blocked(*c);
    if (why != GameConnection::Block::None) return pause(c, why);
    c->paused = false;
    heard(*c);
    processFrames(c);
  }

  // I/O thread, when the store has answered a login or command of connection `sfsId`.
  void storeDone(std::int32_t sfsId, std::int64_t userId, double costMs) {
    --storeQueued;
    if (userId != 0) budgetOf(userId).ms -= costMs;
    ConnectionPtr c = find(sfsId);
    if (c && c->storePending > 0) --c->storePending;
    while (storeQueued < settings.storeQueueMax && !queueWaiters.empty()) {
      ConnectionPtr waiter = find(queueWaiters.front());
      queueWaiters.pop_front();
      if (!waiter) continue;
      waiter->queuedForStore = false;
      resume(waiter);
    }
    if (c) resume(c);
  }

  // Hands work to the store thread, counting it against the queue and the connection.
  void toStore(const ConnectionPtr& c, std::function<void()> work) {
    ++storeQueued;
    ++c->storePending;
    asio::post(storeIo, std::move(work));
  }

  // --- store thread ------------------------------------------------------------------------
  void beginBatch() {
    if (store->inTransaction()) return;
    store->begin();
    asio::post(storeIo, [this] { flush(); });
  }

  // Commits the commands that ran since beginBatch, then lets the I/O thread answer them.
  void flush() {
    if (!store->inTransaction()) return;
    bool committed = true;
    try {
      store->commit();
    } catch (const std::exception& e) {
      committed = false;
      ServerLog::error(std::string("server: commit failed, the last changes are undone: ") +
                       e.what());
    }
    auto work = std::move(afterCommit);
    afterCommit.clear();
    asio::post(io, [work = std::move(work), committed] {
      for (const auto& f : work)
        f(committed);
    });
  }

  void forget(std::int32_t sfsId) {
    auto it = userOfConnection.find(sfsId);
    if (it == userOfConnection.end()) return;
    auto owner = connectionOfUser.find(it->second);
    if (owner != connectionOfUser.end() && owner->second == sfsId) connectionOfUser.erase(owner);
    userOfConnection.erase(it);
  }

  // Runs one command's store work inside the batch's transaction, in a savepoint of its own.
  // `work` returns whether to keep its changes. False when the store failed; nothing is kept.
  // `costMs` gets the store time the work took when it ran (its share of the commit is not
  // counted, nor time spent waiting for a store that failed: that is no account's doing).
  bool inBatch(const std::string& what, const std::function<bool()>& work, double& costMs) {
    auto start = SteadyClock::now();
    costMs = 0;
    try {
      beginBatch();
    } catch (const std::exception& e) {
      ServerLog::error("server: " + what + ": cannot start a transaction: " + e.what());
      return false;
    }
    try {
      store->savepoint();
      if (work()) {
        store->releaseSavepoint();
      } else {
        store->rollbackSavepoint();
      }
      costMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
      return true;
    } catch (const std::exception& e) {
      store->rollbackSavepoint();
      ServerLog::error("server: " + what + " failed: " + e.what());
      return false;
    }
  }

  // Queues the I/O-thread half of a command behind the commit of its transaction.
  void whenCommitted(std::function<void(bool committed)> then) {
    if (store->inTransaction()) {
      afterCommit.push_back(std::move(then));
    } else {
      asio::post(io, [then = std::move(then)] { then(false); });
    }
  }

  void storeLogin(std::int32_t sfsId, const std::string& nameHash, const std::string& logName,
                  bool getConfig, bool mayCreate) {
    auto outcome = std::make_shared<LoginOutcome>();
    bool tooManyProfiles = false;
    double costMs = 0;
    bool ok = inBatch(
        "login",
        [&] {
          // A new profile needs one of its address's tokens for this minute.
          if (!mayCreate && !store->findUser(nameHash)) {
            tooManyProfiles = true;
            return false;
          }
          *outcome = rules->login(nameHash);
          return true;
        },
        costMs);
    ok = ok && !tooManyProfiles;
    std::int32_t replaced = 0;
    if (ok) {
      auto other = connectionOfUser.find(outcome->userId);
      if (other != connectionOfUser.end() && other->second != sfsId) {
        replaced = other->second;
        userOfConnection.erase(replaced);
      }
      userOfConnection[sfsId] = outcome->userId;
      connectionOfUser[outcome->userId] = sfsId;
    }
    whenCommitted([this, sfsId, ok, outcome, replaced, logName, getConfig, tooManyProfiles,
                   costMs](bool committed) {
      storeDone(sfsId, ok ? outcome->userId : 0, costMs);
      loginDone(sfsId, ok && committed, *outcome, replaced, logName, getConfig, tooManyProfiles);
    });
  }

  void storeCommand(std::int32_t sfsId, const std::string& cmd, const proto::Object& params) {
    auto it = userOfConnection.find(sfsId);
    if (it == userOfConnection.end()) {
      asio::post(io, [this, sfsId, cmd] {
        storeDone(sfsId, 0, 0);
        if (auto c = find(sfsId)) sendError(c, cmd + ": log in first");
      });
      return;
    }
    auto outcome = std::make_shared<CommandOutcome>();
    std::int64_t userId = it->second;
    double costMs = 0;
    bool saved = inBatch(
        cmd,
        [&] {
          *outcome = rules->handle(userId, cmd, params);
          return outcome->badRequest.empty();
        },
        costMs);
    // An editor's save: every logged-in client gets the new records, the changed kind first.
    std::shared_ptr<std::vector<std::pair<std::string, proto::Object>>> refreshed;
    if (saved && !outcome->configChanged.empty()) {
      refreshed = std::make_shared<std::vector<std::pair<std::string, proto::Object>>>(
          rules->configAnswersFirst(outcome->configChanged));
    }
    whenCommitted([this, sfsId, cmd, outcome, saved, refreshed, userId, costMs](bool committed) {
      storeDone(sfsId, userId, costMs);
      if (refreshed && !committed) {
        // The save is undone: the rules go back to what the store holds.
        asio::post(storeIo, [this] { rules->reloadConfig(); });
      } else if (refreshed) {
        broadcastConfig(*refreshed);
      }
      ConnectionPtr c = find(sfsId);
      if (!c) return;
      if (!saved || !committed) {
        return sendError(c, cmd + ": the server could not save this; please try again");
      }
      if (!outcome->badRequest.empty()) return sendError(c, outcome->badRequest);
      if (outcome->refused) {
        ServerLog::info("server: user " + c->logName + ": " +
                        outcome->answer.getString(key::kError, "refused"));
      }
      send(c, proto::ExtensionResponse{cmd, std::move(outcome->answer)});
    });
  }

  // I/O thread: the configuration answers of a login from now on, and to everyone logged in.
  void broadcastConfig(const std::vector<std::pair<std::string, proto::Object>>& answers) {
    std::vector<SharedBytes> frames;
    for (const auto& [cmd, params] : answers) {
      SharedBytes frame = encode(proto::ExtensionResponse{cmd, params});
      if (!frame) return;  // logged by encode; the clients keep the records they have
      frames.push_back(std::move(frame));
    }
    // Logins keep the usual order (map, boss, skill, monster).
    configFrames.clear();
    for (const char* name :
         {cmd::kGetConfigMap, cmd::kGetConfigBoss, cmd::kGetConfigSkill, cmd::kGetConfigMonster})
      for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i].first == name) configFrames.push_back(frames[i]);
    for (auto& [id, c] : connections) {
      if (!c->loggedIn || c->closed) continue;
      for (const SharedBytes& frame : frames)
        enqueueWrite(c, frame);
    }
  }

  // --- reading -------------------------------------------------------------------------------
  // Refuses a connection at once with one frame saying why (sent without waiting; the
  // connection is closed either way).
  static void refuse(tcp::socket& socket, const SharedBytes& frame) {
    if (frame) {
      ::send(socket.native_handle(), frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    boost::system::error_code ignored;
    socket.close(ignored);
  }

  // At the limit, the connection that waited longest for its login, or else a logged-in one
  // silent for two pings, makes room. False when every connection is live.
  bool makeRoom() {
    ConnectionPtr victim;
    if (!preLogin.empty()) {
      victim = find(preLogin.front());
    } else if (!active.empty()) {
      ConnectionPtr oldest = find(active.front());
      if (oldest && !oldest->paused &&
          SteadyClock::now() - oldest->since >=
              seconds(std::min(kEvictSilentSeconds, settings.gameIdleSeconds / 2))) {
        victim = oldest;
      }
    }
    if (!victim) return false;
    ++evicted;
    ++counters.evicted;
    // Told why, unless a frame of its own is half written.
    if (fullFrame && !victim->writing) {
      ::send(victim->socket.native_handle(), fullFrame->data(), fullFrame->size(),
             MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    closeConnection(victim);
    return true;
  }

  void accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || stopped) return;
      if (ec) {
        // Out of descriptors despite the shares (something else took them): wait a little
        // instead of spinning.
        ServerLog::warning("server: accept failed: " + ec.message());
        acceptRetry.expires_after(std::chrono::milliseconds(100));
        acceptRetry.async_wait([this](boost::system::error_code e) {
          if (!e && !stopped) accept();
        });
        return;
      }
      boost::system::error_code peerError;
      tcp::endpoint peer = socket.remote_endpoint(peerError);
      if (peerError) {
        boost::system::error_code ignored;
        socket.close(ignored);
      } else if (connections.size() >= maxConnections && !makeRoom()) {
        ++refusedFull;
        ++counters.refusedFull;
        refuse(socket, fullFrame);
      } else if (AddressLimits::Key key = addressKey(peer); !perAddress->tryConnect(key)) {
        ++refusedAddress;
        ++counters.refusedAddress;
        refuse(socket, addressFullFrame);
      } else {
        boost::system::error_code ignored;
        socket.non_blocking(true, ignored);
        socket.set_option(tcp::no_delay(true), ignored);
        std::int32_t id = nextSfsId++;
        if (nextSfsId == INT32_MAX) nextSfsId = 1;
        auto c = std::make_shared<GameConnection>(std::move(socket), id, loginLimits,
                                                  settings.requestBurst, key);
        connections[id] = c;
        // A connection that never logs in does not hold its place for ever.
        enterRoster(*c, GameConnection::Roster::PreLogin);
        waitRead(c);
      }
      accept();
    });
  }

  void waitRead(const ConnectionPtr& c) {
    c->socket.async_wait(tcp::socket::wait_read, [this, c](boost::system::error_code ec) {
      if (c->closed) return;
      if (ec) return closeConnection(c);
      onReadable(c);
    });
  }

  void onReadable(const ConnectionPtr& c) {
    boost::system::error_code ec;
    std::size_t n = c->socket.read_some(asio::buffer(readBuffer), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) return waitRead(c);
    if (ec) return closeConnection(c);
    if (!c->decoder.feed(std::span<const std::uint8_t>(readBuffer.data(), n))) {
      std::string why = c->decoder.error() ? c->decoder.error()->message : "bad frame";
      return kick(c, "frame refused: " + why);
    }
    if (n > 16 * 1024) c->bigRead = true;
    processFrames(c);
  }

  // Handles the whole frames received, until the connection must wait for the store; reads on
  // once they are done.
  void processFrames(const ConnectionPtr& c) {
    while (!c->closed && !c->closeAfterWrite) {
      if (c->decoder.buffered() > 0) {
        GameConnection::Block why = blocked(*c);
        if (why != GameConnection::Block::None) return pause(c, why);
      }
      auto payload = c->decoder.next();
      if (!payload) break;
      heard(*c);
      handleFrame(c, *payload);
    }
    if (c->closed || c->closeAfterWrite) return;
    // A large frame leaves a large buffer behind; an idle connection should cost little. After
    // the login, frames may be as large as the limit.
    if ((c->bigRead || (c->loggedIn && !c->fullFrames)) && c->decoder.buffered() == 0) {
      c->fullFrames = c->loggedIn;
      c->decoder = proto::FrameDecoder(c->fullFrames ? limits : loginLimits);
      c->bigRead = false;
    }
    waitRead(c);
  }

  // Takes a request token; also counts the requests dropped since the last quiet spell.
  bool takeToken(GameConnection& c) {
    auto now = SteadyClock::now();
    double seconds = std::chrono::duration<double>(now - c.lastRefill).count();
    c.lastRefill = now;
    c.tokens = std::min(settings.requestBurst, c.tokens + seconds * settings.requestsPerSecond);
    if (c.tokens >= 1.0) {
      c.tokens -= 1.0;
      return true;
    }
    if (now - c.lastDrop > std::chrono::duration<double>(kForgiveSeconds)) c.dropped = 0;
    c.lastDrop = now;
    c.dropped += 1;
    return false;
  }

  void handleFrame(const ConnectionPtr& c, const Bytes& payload) {
    if (!takeToken(*c)) {
      if (c->dropStreak++ == 0) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", settings.requestsPerSecond);
        sendError(c, std::string("too many requests (limit ") + limit +
                         " per second); requests are dropped");
      }
      // A fast flood is closed within its first few hundred requests; a flood at any rate
      // above the limit is closed once it has been dropped that often without a pause.
      if (c->dropStreak > kFloodBursts * settings.requestBurst ||
          c->dropped > kFloodBursts * settings.requestBurst) {
        ++counters.floodKicks;
        kick(c, "flooding");
      }
      return;
    }
    c->dropStreak = 0;
    auto message = proto::decodeMessage(payload, limits);
    if (!message) return sendError(c, "undecodable message: " + message.error().message);
    if (auto* login = std::get_if<proto::LoginRequest>(&message.value())) {
      return onLogin(c, *login, payload.size());
    }
    if (auto* ext = std::get_if<proto::ExtensionRequest>(&message.value())) {
      return onCommand(c, *ext, payload.size());
    }
    if (std::holds_alternative<proto::PrivateMessageSend>(message.value())) {
      return sendError(c, "private messages go to an arena opponent, and there is no match");
    }
    if (std::holds_alternative<proto::Logout>(message.value())) {
      leaveRoster(*c);
      c->closeAfterWrite = true;
      if (!c->writing) closeConnection(c);
      return;
    }
    sendError(c, "a client does not send \"" +
                     std::string(proto::messageTypeName(message.value())) + "\" messages");
  }

  void onLogin(const ConnectionPtr& c, const proto::LoginRequest& request, std::size_t bytes) {
    if (c->loggedIn || c->loginPending) return sendError(c, "already logged in");
    auto refuse = [&](const std::string& why) {
      ServerLog::warning("server: login refused for " + shortName(request.userName) + ": " + why);
      send(c, proto::LoginResult{false, 0, why});
    };
    if (request.zone != settings.zone) return refuse("unknown zone \"" + request.zone + "\"");
    if (request.userName.empty() || request.userName.size() > kMaxUserNameBytes) {
      return refuse("the user name must have 1 to 256 bytes");
    }
    if (std::string why = commandLimits->checkLogin(request.params, bytes); !why.empty()) {
      return refuse(why);
    }
    bool getConfig = false;
    if (request.params.has(key::kIsGetDataConfig)) {
      auto flag = request.params.tryGetBool(key::kIsGetDataConfig);
      if (!flag) return refuse("\"is_get_data_config\" must be a bool");
      getConfig = *flag;
    }
    c->loginPending = true;
    c->profileToken = perAddress->takeProfileToken(c->address);
    std::string hash = Sha256::hex(request.userName);
    std::string logName = shortName(request.userName);
    toStore(c, [this, id = c->sfsId, hash, logName, getConfig, mayCreate = c->profileToken] {
      storeLogin(id, hash, logName, getConfig, mayCreate);
    });
  }

  // I/O thread, once the login's profile is committed.
  void loginDone(std::int32_t sfsId, bool ok, LoginOutcome& outcome, std::int32_t replaced,
                 const std::string& logName, bool getConfig, bool tooManyProfiles) {
    if (replaced != 0) {
      if (ConnectionPtr old = find(replaced)) {
        old->loggedIn = false;  // the store has already moved the user to the new connection
        kick(old, "logged in from another connection");
      }
    }
    ConnectionPtr c = find(sfsId);
    if (!c) return;
    c->loginPending = false;
    // A login that found its profile did not use its address's new-profile token.
    if (c->profileToken && !(ok && outcome.created)) perAddress->returnProfileToken(c->address);
    c->profileToken = false;
    if (c->closeAfterWrite) {  // kicked meanwhile: the store forgets it here, not at the close
      asio::post(storeIo, [this, sfsId] { forget(sfsId); });
      return;
    }
    if (tooManyProfiles) {
      ++counters.profilesRefused;
      ServerLog::warning("server: login refused for " + logName +
                         ": too many new profiles from one address");
      return send(c, proto::LoginResult{false, 0,
                                        "too many new profiles from your address; "
                                        "please try again in a minute"});
    }
    if (!ok) {
      asio::post(storeIo, [this, sfsId] { forget(sfsId); });
      ServerLog::warning("server: login failed for " + logName);
      return send(c, proto::LoginResult{false, 0,
                                        "the server could not load the profile; "
                                        "please try again"});
    }
    c->loggedIn = true;
    c->userId = outcome.userId;
    c->logName = logName;
    if (c->decoder.buffered() == 0) {  // else once what came with the login is read
      c->decoder = proto::FrameDecoder(limits);
      c->fullFrames = true;
    }
    enterRoster(*c, GameConnection::Roster::Active);
    ServerLog::info("server: login " + c->logName + " sfs_id=" + std::to_string(c->sfsId) +
                    (outcome.created ? " (new profile)" : ""));
    send(c, proto::LoginResult{true, c->sfsId, ""});
    if (getConfig) {
      for (const SharedBytes& frame : configFrames)
        enqueueWrite(c, frame);
    }
    outcome.profile.putInt(key::kSfsId, c->sfsId);
    send(c, proto::ExtensionResponse{cmd::kLoginOk, std::move(outcome.profile)});
  }

  void onCommand(const ConnectionPtr& c, const proto::ExtensionRequest& request,
                 std::size_t bytes) {
    if (!c->loggedIn && !c->loginPending) return sendError(c, request.cmd + ": log in first");
    if (std::string why = commandLimits->check(request.cmd, request.params, bytes); !why.empty()) {
      ++counters.oversized;
      return sendError(c, why);
    }
    if (request.cmd == cmd::kPingServer) return onPing(c, request.params);
    toStore(c, [this, id = c->sfsId, cmd = request.cmd, params = request.params] {
      storeCommand(id, cmd, params);
    });
  }

  void onPing(const ConnectionPtr& c, const proto::Object& params) {
    auto index = params.tryGetInt(key::kIndexPing);
    if (!index) return sendError(c, "PingServer: key \"indexPing\" must be an int");
    if (settings.pingSilent) return;
    proto::Object answer;
    answer.putInt(key::kIndexPing, *index);
    // A ping says nothing about stored state, so it never waits for a commit.
    if (settings.pingDelayMs <= 0) {
      if (SharedBytes bytes =
              encode(proto::ExtensionResponse{cmd::kPingServer, std::move(answer)})) {
        enqueueWrite(c, bytes);
      }
      return;
    }
    auto timer =
        std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(settings.pingDelayMs));
    timer->async_wait([this, c, timer, answer](boost::system::error_code ec) {
      if (ec || c->closed) return;
      if (SharedBytes bytes = encode(proto::ExtensionResponse{cmd::kPingServer, answer})) {
        enqueueWrite(c, bytes);
      }
    });
  }

  void shutdown() {
    if (stopped) return;
    stopped = true;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    sweepTimer.cancel();
    if (http) http->close();
    auto all = connections;
    for (auto& [id, c] : all)
      closeConnection(c);
    io.stop();
  }
};

ServerApp::ServerApp(ServerSettings settings, Clock clock) : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
  impl_->clock = clock ? std::move(clock) : [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  };
  impl_->limits.maxFrameBytes = impl_->settings.maxFrameBytes;
  impl_->loginLimits = impl_->limits;
  impl_->loginLimits.maxFrameBytes =
      std::min(impl_->settings.maxFrameBytes, CommandLimits::kMaxLoginFrameBytes);
}

ServerApp::~ServerApp() {
  if (impl_->thread.joinable()) {
    stop();
    impl_->thread.join();
  }
}

std::string ServerApp::open() {
  Impl& m = *impl_;
  m.budget = DescriptorBudget::take();
  m.maxConnections = std::min(m.settings.maxConnections, m.budget.gameConnections);
  std::size_t maxHttp = std::min(m.settings.maxHttpConnections, m.budget.httpConnections);
  ServerLog::info("server: " + m.budget.describe() + "; serving up to " +
                  std::to_string(m.maxConnections) + " game and " + std::to_string(maxHttp) +
                  " content connections, " + std::to_string(m.settings.maxConnectionsPerAddress) +
                  " and " + std::to_string(m.settings.maxHttpConnectionsPerAddress) +
                  " per address");
  m.perAddress.emplace(m.settings.maxConnectionsPerAddress, m.settings.newProfilesPerMinute);
  m.commandLimits.emplace(m.settings.maxUserConfigBytes);
  m.fullFrame = m.encode(proto::ServerError{"the server is full; please try again later", true});
  m.addressFullFrame = m.encode(proto::ServerError{"too many connections from your address", true});

  std::string error;
  m.lock = DatabaseLock::acquire(m.settings.dbPath, error);
  if (!m.lock) return error;
  std::optional<ContentConfig> content = ContentImport::read(m.settings.contentDir, error);
  if (!content) return error;
  m.store = Store::open(m.settings.dbPath, error);
  if (!m.store) return error;
  try {
    ContentImport::import(*m.store, *content, m.settings.reimportConfig, m.clock());
    m.rules = std::make_unique<GameRules>(*m.store, m.clock, m.settings.maxUserConfigBytes);
  } catch (const StoreError& e) {
    return std::string("cannot read the configuration records: ") + e.what();
  }
  m.rules->setEditors(EditorRules(m.settings.editors));
  m.rules->setTrustUnverifiedReports(m.settings.trustUnverifiedReports);
  for (const auto& [cmd, params] : m.rules->configAnswers()) {
    SharedBytes frame = m.encode(proto::ExtensionResponse{cmd, params});
    if (!frame) return "the " + cmd + " answer does not fit in one frame";
    m.configFrames.push_back(frame);
  }

  boost::system::error_code ec;
  auto address = asio::ip::make_address(m.settings.host, ec);
  if (ec) return "bad host address " + m.settings.host;
  tcp::endpoint endpoint(address, m.settings.port);
  m.acceptor.open(endpoint.protocol(), ec);
  if (!ec) m.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) m.acceptor.bind(endpoint, ec);
  if (!ec) m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    return "cannot listen on " + m.settings.host + ":" + std::to_string(m.settings.port) + ": " +
           ec.message();
  }
  m.http = std::make_unique<HttpContentServer>(m.io, m.settings, maxHttp);
  error = m.http->listen(m.settings.host, m.settings.httpPort);
  if (!error.empty()) return error;
  // The served configuration names where clients find the game server.
  std::string publicHost = m.settings.publicHost;
  if (publicHost.empty() && !address.is_unspecified()) publicHost = m.settings.host;
  std::uint16_t publicPort = m.settings.publicPort ? m.settings.publicPort : gamePort();
  m.http->setGameAddress(publicHost, publicPort);
  ServerLog::info("server: configs/gameconfig names the game server as " +
                  (publicHost.empty() ? std::string("(the file's ip)") : publicHost) + ":" +
                  std::to_string(publicPort));
  m.accept();
  m.startSweeping();
  return "";
}

std::uint16_t ServerApp::gamePort() const {
  boost::system::error_code ec;
  auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

std::uint16_t ServerApp::httpPort() const {
  return impl_->http ? impl_->http->port() : 0;
}

std::size_t ServerApp::maxGameConnections() const {
  return impl_->maxConnections;
}

ServerApp::Counters ServerApp::counters() {
  // The I/O thread owns the figures; ask it, unless it is not running.
  if (!impl_->thread.joinable()) return impl_->counters;
  std::promise<Counters> answer;
  auto future = answer.get_future();
  asio::post(impl_->io, [this, &answer] {
    Counters c = impl_->counters;
    c.open = impl_->connections.size();
    c.storeQueued = impl_->storeQueued;
    answer.set_value(c);
  });
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return {};
  return future.get();
}

void ServerApp::run(bool handleSignals) {
  Impl& m = *impl_;
  m.storeWork.emplace(m.storeIo.get_executor());
  m.storeThread = std::thread([&m] { m.storeIo.run(); });
  std::unique_ptr<asio::signal_set> signals;
  if (handleSignals) {
    signals = std::make_unique<asio::signal_set>(impl_->io, SIGINT, SIGTERM);
    signals->async_wait([this](boost::system::error_code ec, int) {
      if (!ec) impl_->shutdown();
    });
  }
  m.io.run();
  // Commit what is left, then let the store thread end.
  asio::post(m.storeIo, [&m] {
    m.flush();
    m.storeWork.reset();
  });
  m.storeThread.join();
}

void ServerApp::start() {
  impl_->thread = std::thread([this] { run(false); });
}

void ServerApp::stop() {
  asio::post(impl_->io, [this] { impl_->shutdown(); });
}

}  // namespace qv::server
