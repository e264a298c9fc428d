// The arena's moves: the player's drag relayed, the opponent's replayed, both played on the
// rules core first; the board's check against the core; the state hashes; more colours; a
// match taken up again after a re-login.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "game/arena/ArenaGameManager.h"
#include "game/battle/PlayerController.h"
#include "game/board/BoardText.h"
#include "game/board/HexaController.h"
#include "game/rules/BoardPicture.h"
#include "game/rules/StateHash.h"
#include "game/services/GameServerClient.h"
#include "game/services/GameSettings.h"
#include "game/services/ServerCommand.h"
#include "game/services/ServerKey.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "protocol/Commands.h"

namespace rules = qv::rules;
namespace key = qv::proto::key;
using rules::EventType;

bool ArenaGameManager::IsDecision(EventType t) {
  return t == EventType::TileAdded || t == EventType::NoMove || t == EventType::Stuck;
}

std::string ArenaGameManager::StateHashText() const {
  return match_ ? rules::StateHash::hex(match_->stateHash()) : std::string();
}

bool ArenaGameManager::Settled() const {
  return !isMoving && dicPathTween.empty() && !Reshuffling() && !BoardBusy() && !turnPending_ &&
         !turnChanging_ && !verifyPending_;
}

bool ArenaGameManager::BoardBusy() const {
  if (GameLogicBasic::BoardBusy() || isMoving || !dicPathTween.empty()) return true;
  const rules::Event* d = match_ ? script_.next() : nullptr;
  return d && (d->type == EventType::TileAdded || d->type == EventType::NoMove);
}

std::string ArenaGameManager::tilePalette() const {
  return GameSettings::TilePicturePrefix();
}

bool ArenaGameManager::acceptsLocalPress() const {
  // Only on the player's own turn, once the last move has played out and nothing of the
  // opponent's waits to be shown.
  return ArenaGameStatic::AllowTurn && !isEndGame && pending_.empty() && Settled();
}

// ---- the rules core's decisions on the board ----

bool ArenaGameManager::decideHasMove() {
  if (!match_) return GameLogicBasic::decideHasMove();
  const rules::Event* d = script_.next();
  if (d && d->type == EventType::NoMove) return false;
  if (d && d->type == EventType::Stuck) {
    script_.take();
    qv::Log::error("arena: no link after " + std::to_string(rules::ArenaBattle::kMaxReshuffles) +
                   " reshuffles; the match ends with no winner");
    if (!isEndGame) showEndGame(false);
  }
  return true;
}

void ArenaGameManager::chooseReshuffle(std::vector<std::pair<rules::Cell, rules::Cell>>* moves) {
  if (match_ && script_.reshuffle(moves)) return;
  if (match_) qv::Log::error("arena: the board reshuffled where the rules core did not");
  GameLogicBasic::chooseReshuffle(moves);
}

std::optional<rules::RefusalCode> ArenaGameManager::applyLink(int32_t side,
                                                              const rules::Link& link) {
  rules::Result<rules::ArenaMove> move = match_->apply(side, link);
  if (!move) {
    qv::Log::error(std::string("arena: the rules refused the ") +
                   (side == mySide_ ? "player's" : "opponent's") +
                   " link: " + move.refusal().message);
    if (move.refusal().code == rules::RefusalCode::OutOfColours) askMoreColours();
    return move.refusal().code;
  }
  lastMove_ = move.value();
  hashesByMove_[lastMove_->move] = lastMove_->stateHash;
  script_.reset(lastMove_->board);
  verifyPending_ = true;
  turnPending_ = true;
  // The strike deals what the core decided.
  if (side == mySide_)
    MyDamageInTurn = lastMove_->damage;
  else
    OpponentDamageInTurn = lastMove_->damage;
  return std::nullopt;
}

void ArenaGameManager::callActionEatAllHexa(bool arenaOpponent) {
  if (match_) {
    const int32_t side = arenaOpponent ? OpponentSide() : mySide_;
    const rules::Link link = arenaOpponent ? heldLink_.value_or(rules::Link{}) : LinkPath();
    if (std::optional<rules::RefusalCode> refused = applyLink(side, link)) {
      isMoving = false;
      // The opponent's link waits for more colours, shown on the board meanwhile.
      if (arenaOpponent && *refused == rules::RefusalCode::OutOfColours) return;
      heldLink_.reset();
      cancelDrag(true, arenaOpponent, !arenaOpponent);
      if (!arenaOpponent) {
        refusedUp_ = true;
        SetAllowAction(true);
      }
      return;
    }
    if (arenaOpponent) {
      heldLink_.reset();
      // The server compares this device's board with its own and the mover's.
      qv::proto::Object hash;
      hash.putInt(key::kMove, lastMove_->move)
          .putString(key::kStateHash, rules::StateHash::hex(lastMove_->stateHash));
      sendPrivate(ServerCommand::SEND_ARENA_DATA_HASH, hash);
    }
  }
  GameLogicBasic::callActionEatAllHexa(arenaOpponent);
}

void ArenaGameManager::checkHeroAttack(bool arenaOpponent) {
  GameLogicBasic::checkHeroAttack(arenaOpponent);
  if (!lastMove_) return;
  if (lastMove_->hit && getHeroByBranch(lastMove_->strikerColour, arenaOpponent)) return;
  // No figure strikes (the last colour has no monster, or its figure could not be made): the
  // core's health is shown and the turn passes all the same, as the core passed it.
  if (lastMove_->hit)
    if (::PlayerController* bar = arenaOpponent ? PlayerController : OpponentController)
      bar->UpdateHitPoint(match_->hp(arenaOpponent ? mySide_ : OpponentSide()) - bar->Hp);
  qv::ObjRef<ArenaGameManager> self(this);
  qv::tween::delayedCall(0.32f, [self] {
    if (ArenaGameManager* me = self.get()) me->CallNextTurn();
  });
}

void ArenaGameManager::update() {
  GameLogicBasic::update();
  if (verifyPending_ && match_ && !script_.left() && !BoardBusy() && !Reshuffling()) verifyBoard();
  // The opponent's steps are shown once the board has played out the last move and its turn
  // change, so that they land on the board they were drawn on.
  while (!pending_.empty() && !heldLink_ && !isEndGame && Settled() &&
         !ArenaGameStatic::AllowTurn) {
    const Step step = std::move(pending_.front());
    pending_.pop_front();
    playStep(step);
  }
}

void ArenaGameManager::verifyBoard() {
  verifyPending_ = false;
  if (lastMove_ && !match_->over() && match_->turn() == lastMove_->side)
    qv::Log::error("arena: the rules core kept the turn after move " +
                   std::to_string(lastMove_->move));
  if (snapshot() == match_->board()) return;
  ++mismatches_;
  qv::Log::error("arena: after move " + std::to_string(match_->moveCount()) +
                 " the board differs from the rules core's; it is set back to it.\nboard:\n" +
                 rules::BoardPicture::text(snapshot()) + "rules:\n" +
                 rules::BoardPicture::text(match_->board()));
  syncing_ = true;
  showBoardOf(match_->board());
  syncing_ = false;
}

// ---- the player's drag, relayed ----

void ArenaGameManager::sendPrivate(const std::string& text, const qv::proto::Object& data) {
  if (onMessageSent) onMessageSent(text, data);
  if (GameServerClient* client = GameServerClient::Instance())
    client->HandleSendPrivateMessage(text, ArenaGameStatic::OpponentSFSId, data);
}

void ArenaGameManager::sendCommand(const std::string& cmd, const qv::proto::Object& params,
                                   std::function<void(const qv::proto::Object&)> callback) {
  if (onMessageSent) onMessageSent(cmd, params);
  if (GameServerClient* client = GameServerClient::Instance())
    client->HandleClientRequest(cmd, params, std::move(callback));
}

namespace {
qv::proto::Object cellData(rules::Cell c) {
  qv::proto::Object o;
  o.putInt(key::kHexGridX, c.x).putInt(key::kHexGridY, c.y);
  return o;
}
}  // namespace

void ArenaGameManager::sendServerMouseDown(HexaController* hexa) {
  // The cells sent are the ones the link records, so every copy of the match applies the same.
  const rules::Cell c =
      LinkPath().empty() ? rules::Cell{hexa->GridX, hexa->GridY} : LinkPath().back();
  sent_.start(c);
  sendPrivate(ServerCommand::SEND_ARENA_DATA_START, cellData(c));
}

void ArenaGameManager::sendServerMouseDrag(HexaController* hexa) {
  const rules::Cell c =
      LinkPath().empty() ? rules::Cell{hexa->GridX, hexa->GridY} : LinkPath().back();
  sent_.drag(c);
  sendPrivate(ServerCommand::SEND_ARENA_DATA_DRAG, cellData(c));
}

void ArenaGameManager::sendServerMouseUp(bool isActionHex) {
  // A release the core refused is no move: the others are told the drag was cancelled.
  const bool eaten = isActionHex && !refusedUp_;
  refusedUp_ = false;
  sent_.up(eaten);
  qv::proto::Object data;
  data.putBool(key::kBoolActionHex, eaten);
  if (eaten && lastMove_ && lastMove_->side == mySide_)
    data.putString(key::kStateHash, rules::StateHash::hex(lastMove_->stateHash))
        .putInt(key::kMove, lastMove_->move);
  sendPrivate(ServerCommand::SEND_ARENA_DATA_UP, data);
}

// ---- the opponent's drag, replayed ----

void ArenaGameManager::OnReceiveDataStart(const qv::proto::Object& param) {
  pending_.push_back({ServerCommand::SEND_ARENA_DATA_START, param});
}

void ArenaGameManager::OnReceiveDataDrag(const qv::proto::Object& param) {
  pending_.push_back({ServerCommand::SEND_ARENA_DATA_DRAG, param});
}

void ArenaGameManager::OnReceiveDataUp(const qv::proto::Object& param) {
  pending_.push_back({ServerCommand::SEND_ARENA_DATA_UP, param});
}

void ArenaGameManager::OnReceiveDataHash(const qv::proto::Object& param) {
  const int32_t move = param.getInt(key::kMove);
  uint64_t theirs = 0;
  auto it = hashesByMove_.find(move);
  if (it == hashesByMove_.end() ||
      !rules::StateHash::parseHex(param.getString(key::kStateHash), &theirs))
    return;
  if (theirs == it->second) return;
  ++hashMismatches_;
  qv::Log::error("arena: after move " + std::to_string(move) + " the opponent's board hash " +
                 param.getString(key::kStateHash) + " differs from this board's " +
                 rules::StateHash::hex(it->second));
}

void ArenaGameManager::playStep(const Step& step) {
  const rules::Cell c{step.data.getInt(key::kHexGridX), step.data.getInt(key::kHexGridY)};
  if (step.text == ServerCommand::SEND_ARENA_DATA_START) {
    received_.start(c);
    HexaController* hexaStart = rules::HexGrid::onBoard(c) ? at(c.x, c.y) : nullptr;
    qv::Log::info("hexaStart " +
                  (hexaStart ? hexaStart->gameObject()->name() : std::string("null")));
    HandleMouseDown(hexaStart, true);
  } else if (step.text == ServerCommand::SEND_ARENA_DATA_DRAG) {
    received_.drag(c);
    drawLinkCell(rules::HexGrid::onBoard(c) ? at(c.x, c.y) : nullptr, true);
  } else if (step.text == ServerCommand::SEND_ARENA_DATA_UP) {
    const bool isActionHex = step.data.getBool(key::kBoolActionHex);
    qv::Log::info("isActionHex " + BoardText::Bool(isActionHex));
    std::optional<rules::Link> link = received_.up(isActionHex);
    if (isActionHex && link) {
      heldLink_ = std::move(link);
      HandleMouseUp(nullptr, true);
      // The mover's hash for the move, when it sent one, against this board's.
      uint64_t theirs = 0;
      if (lastMove_ && lastMove_->side == OpponentSide() &&
          rules::StateHash::parseHex(step.data.getString(key::kStateHash), &theirs) &&
          step.data.getInt(key::kMove) == lastMove_->move && theirs != lastMove_->stateHash) {
        ++hashMismatches_;
        qv::Log::error("arena: after move " + std::to_string(lastMove_->move) +
                       " the mover's board hash " + step.data.getString(key::kStateHash) +
                       " differs from this board's " + StateHashText());
      }
    } else {
      cancelDrag(true, true, false);
    }
  }
}

// ---- colours ----

void ArenaGameManager::askMoreColours() {
  if (moreAsked_) return;
  moreAsked_ = true;
  if (onMessageSent) onMessageSent(ServerCommand::GET_MORE_TYPE_BOARD, qv::proto::Object());
  GameServerClient* client = GameServerClient::Instance();
  if (!client) return;
  qv::ObjRef<ArenaGameManager> self(this);
  client->GetMoreTypeBoard([self](std::vector<int32_t> colours) {
    if (ArenaGameManager* me = self.get()) me->addColours(colours);
  });
}

void ArenaGameManager::addColours(const std::vector<int32_t>& colours) {
  moreAsked_ = false;
  listTypeServer.insert(listTypeServer.end(), colours.begin(), colours.end());
  if (match_) match_->addColours(colours);
  // An opponent's link that waited for colours is eaten now.
  if (heldLink_ && !isMoving) HandleMouseUp(nullptr, true);
}

// ---- a match taken up again ----

void ArenaGameManager::applyResumed(int32_t side, const rules::Link& link) {
  rules::Result<rules::ArenaMove> move = match_->apply(side, link);
  if (!move) {
    qv::Log::error("arena: a step of the match so far does not apply: " + move.refusal().message);
    return;
  }
  lastMove_ = move.value();
  hashesByMove_[lastMove_->move] = lastMove_->stateHash;
}

void ArenaGameManager::replayResume() {
  // The steps so far, on the core: the board, the health and the turn they lead to.
  rules::ArenaLinkBuilder mine, theirs;
  for (const qv::proto::Object& s : ArenaGameStatic::ResumeSteps) {
    rules::ArenaLinkBuilder& b = s.getBool(key::kMine) ? mine : theirs;
    const int32_t side = s.getBool(key::kMine) ? mySide_ : OpponentSide();
    const std::string type = s.getString(key::kType);
    const rules::Cell c{s.getInt(key::kHexGridX), s.getInt(key::kHexGridY)};
    if (type == ServerCommand::SEND_ARENA_DATA_START) {
      b.start(c);
    } else if (type == ServerCommand::SEND_ARENA_DATA_DRAG) {
      b.drag(c);
    } else if (type == ServerCommand::SEND_ARENA_DATA_UP) {
      if (std::optional<rules::Link> link = b.up(s.getBool(key::kBoolActionHex)))
        applyResumed(side, *link);
    }
  }
  // The colours this device had been dealt that the board has taken.
  for (int64_t i = 0; i < match_->coloursDealt() && !listTypeServer.empty(); ++i)
    listTypeServer.pop_front();
  ArenaGameStatic::SfsIdTurn =
      match_->turn() == mySide_ ? UserInfo::MySfsId : ArenaGameStatic::OpponentSFSId;
  received_ = theirs;
  if (mine.dragging()) {
    // A drag of this device's that the restart cut off is closed as cancelled.
    qv::proto::Object up;
    up.putBool(key::kBoolActionHex, false);
    sendPrivate(ServerCommand::SEND_ARENA_DATA_UP, up);
  }
  qv::Log::info("arena: the match taken up again after " +
                std::to_string(ArenaGameStatic::ResumeSteps.size()) + " steps, move " +
                std::to_string(match_->moveCount()) + ", hash " + StateHashText());
}
