// The campaign battle on the rules core: the battle is played there, the board shows it.
#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFiles.h"
#include "game/battle/GameManager.h"
#include "game/battle/PetController.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/rules/BoardPicture.h"
#include "game/rules/Replay.h"
#include "game/rules/SkillParameters.h"
#include "game/rules/StateHash.h"
#include "game/services/GameSettings.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"

namespace rules = qv::rules;
using rules::EventType;

// The events the board takes a decision from; the others it plays by its own (equal) rules.
bool GameManager::IsDecision(EventType t) {
  // MudSpread is not listed although the board reads it: chooseMudSpread() fetches it with
  // takeIf() straight after the EndOfTurn it follows.
  switch (t) {
    case EventType::TileAdded:
    case EventType::EndOfTurn:
    case EventType::NoMove:
    case EventType::Stuck:
    case EventType::BossAction:
    case EventType::TileFrozen:
    case EventType::TileMudded:
    case EventType::WallPlaced:
    case EventType::HealTaken:
      return true;
    default:
      return false;
  }
}

namespace {

// Decisions of the board's own turn (the boss's come after them).
bool isBoardDecision(EventType t) {
  return t == EventType::TileAdded || t == EventType::EndOfTurn || t == EventType::NoMove;
}

// An unset list gives an empty vector. The result is a copy, so records_ keeps its own data for
// the whole battle.
template <class T>
std::vector<T> copyOf(const std::optional<std::vector<T>>& list) {
  return list ? *list : std::vector<T>{};
}

}  // namespace

// Starts the battle in the rules core and sets the two hooks the board fills from: newColourSource
// and firstBoardProvider. If the rules refuse the set-up, battle_ stays empty, and the choose and
// decide overrides below hand over to GameLogicBasic.
void GameManager::startRules() {
  battle_.reset();
  script_.reset();
  verifyPending_ = false;
  waitingSince_ = -1;
  action_ = BossAction{};
  records_.nodes = copyOf(GameStatic::ConfigMap);
  records_.bosses = copyOf(GameStatic::ConfigBoss);
  records_.monsters = copyOf(GameStatic::ConfigMonster);
  records_.skills = copyOf(GameStatic::ConfigSkill);
  recordsHash_ = rules::recordsHash(records_);
  MainGameController* main = MainGameController::Instance();
  const bool issued = main && main->BattleSeed;
  seed_ = issued ? *main->BattleSeed : qv::Random::entropySeed();
  // An issued seed serves one battle. Left in place, it would also make awaitBattleSeed() return
  // early for the next battle, without asking the server.
  if (main) main->BattleSeed.reset();
  rules::BattleSetup setup;
  setup.node = node_;
  setup.seed = seed_;
  for (int32_t k = 1; k <= kPartySize; ++k)
    setup.party.push_back({k, PetController::PartyLevelOf(k)});
  // The hook sees the node, seed and party already filled in and may change them. A kept battle
  // then replaces the whole set-up, the hook's changes included, because its journal only replays
  // on the set-up it was played with.
  if (battleSetupHook) battleSetupHook(setup);
  if (resume_) setup = resume_->file.setup;  // a kept battle continues on its own set-up
  // Read back, since the hook or the kept set-up may have brought another seed than the one chosen
  // above.
  seed_ = setup.seed;
  seedIssued_ = issued || (resume_ && resume_->issued);
  qv::Log::info("Battle seed " + std::to_string(seed_) + (seedIssued_ ? " (issued)" : " (local)") +
                ", node " + std::to_string(node_) + ", records " +
                rules::StateHash::hex(recordsHash_));
  rules::Result<rules::Battle> started = rules::Battle::start(records_, setup);
  if (!started) {
    qv::Log::error("Battle: the rules cannot start it (" + started.refusal().message +
                   "); the board plays by itself");
    newColourSource = nullptr;
    firstBoardProvider = nullptr;
    return;
  }
  battle_.emplace(std::move(started).value());
  // The opening is shown like a move: its outcome becomes the script, and the first fill takes its
  // tile colours from there through scriptedColour().
  script_.reset(battle_->startOutcome());
  verifyPending_ = true;
  newColourSource = [this] { return scriptedColour(); };
  // On success resumeRules() has put its own battle, script and first board in place. It replays
  // on a copy, so after a refusal the battle started above is intact and goes on from here.
  if (resume_ && resumeRules()) return;
  if (setup.firstBoard) {
    // Captured by value: the provider runs after this function has returned and setup is gone.
    const rules::Board first = *setup.firstBoard;
    firstBoardProvider = [first](GameLogicBasic& board) {
      // The given tiles drop onto their cells as the first fill lands them; the walls stand.
      for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
        for (int32_t y = 0; y < rules::HexGrid::height(x); ++y) {
          const rules::Blocker& b = first.blocker(x, y);
          if (b.present)
            for (int32_t side = 1; side <= 6; ++side)
              if (b.turns[size_t(side - 1)] > 0) {
                // Sides count from 1 to 6 and index turns from 0, so side 3 reads turns[2]. The
                // turns go in as given, whereas resumeRules() adds one for the end of turn its
                // landing plays.
                board.initBlocker(x, y, side, b.turns[size_t(side - 1)]);
                board.blockerAt(x, y)->UpdateBlockByIndex(side, b.turns[size_t(side - 1)]);
              }
          const rules::Tile& t = first.tile(x, y);
          if (!t.present) continue;
          // The tile is made maxY(x) rows away from its cell and the path tween brings it in: with
          // maxY(x) at 7, the tile for y = 2 starts at row -5.
          HexaController* tile =
              board.initHexa(x, y, UtilitiesBoard::GetCellPosition(x, y - GameLogicBasic::maxY(x)),
                             t.colour, Enums::TypeHexa::Normal);
          board.addPathTween(tile, UtilitiesBoard::GetCellPosition(x, y));
          if (t.state == Enums::TypeHexa::Freeze) tile->FreezeHex();
          if (t.state == Enums::TypeHexa::Mud) tile->MudHex(false);
        }
    };
  } else {
    // Drops a provider left by an earlier start, which would otherwise lay out its old board.
    firstBoardProvider = nullptr;
  }
}

std::vector<rules::Link> GameManager::Journal() const {
  return battle_ ? battle_->journal() : std::vector<rules::Link>{};
}

rules::BattleResult GameManager::RulesResult() const {
  return battle_ ? battle_->result() : rules::BattleResult{};
}

// Only looks at the next decision; it stays on the script until take(). Callers copy what they
// need from the event before taking it.
const rules::Event* GameManager::nextDecision() const {
  return script_.next();
}

void GameManager::take() {
  script_.take();
}

void GameManager::offScript(const std::string& what) {
  // The board asked for a decision the rules did not take at this point: it goes on by its own
  // rules, and the check after the move sets it back to the rules' board.
  qv::Log::error("Battle: the board " + what + " where the rules core did not");
}

std::optional<int32_t> GameManager::scriptedColour() {
  if (!battle_) return std::nullopt;
  std::optional<int32_t> colour = script_.colour();
  if (!colour) offScript("made a new tile");
  return colour;
}

// NoMove is left on the script, so asking again gives the same answer until the reshuffle is
// played.
bool GameManager::decideHasMove() {
  if (!battle_) return GameLogicBasic::decideHasMove();
  const rules::Event* d = nextDecision();
  if (d && d->type == EventType::NoMove) return false;
  if (d && d->type == EventType::Stuck) {
    take();
    qv::Log::error("Battle: no link after " + std::to_string(rules::Battle::kMaxReshuffles) +
                   " reshuffles; the battle is lost");
    // Stuck ends the battle here. It still answers true, so that the board does not go on to yet
    // another reshuffle.
    isLogicEndGame = true;
    if (!isEndGame) showEndGame(false);
    return true;
  }
  return true;
}

// Besides choosing the spread, this is where the script's EndOfTurn is taken, so it has to be
// called at the end of a turn even when there is no mud. A default cell means nothing spreads.
rules::Cell GameManager::chooseMudSpread() {
  if (!battle_) return GameLogicBasic::chooseMudSpread();
  const rules::Event* d = nextDecision();
  if (!d || d->type != EventType::EndOfTurn) {
    offScript("ended a turn");
    return GameLogicBasic::chooseMudSpread();
  }
  take();
  // The spread, if any, follows the end of turn at once.
  if (const rules::Event* spread = script_.takeIf(EventType::MudSpread)) return spread->cell;
  return {};
}

// The script fills in the moves when a reshuffle is next. Otherwise the board shuffles by its own
// rules, which is logged only when there is a rules battle to disagree with.
void GameManager::chooseReshuffle(std::vector<std::pair<rules::Cell, rules::Cell>>* moves) {
  if (battle_ && script_.reshuffle(moves)) return;
  if (battle_) offScript("reshuffled");
  GameLogicBasic::chooseReshuffle(moves);
}

// Opens the boss's cast and must run before GetDataSkillGamePlay() is asked for its numbers.
// action_ is cleared first, so an action that is off the script leaves nothing pending and the
// skill comes out inactive.
void GameManager::beginBossAction(int32_t skillId) {
  action_ = BossAction{};
  if (!battle_) return;
  const rules::Event* d = nextDecision();
  if (!d || d->type != EventType::BossAction) {
    offScript("let the boss act");
    return;
  }
  // On a mismatch the rules' id is kept. If the board casts 3 and the rules say 5, a lookup of 3
  // does not match the pending action and returns an inactive skill.
  if (d->value != skillId)
    qv::Log::error("Battle: the boss casts " + std::to_string(skillId) + ", the rules say " +
                   std::to_string(d->value));
  action_ = {true, d->value, d->extra != 0, d->boss};
  take();
}

// Answers two kinds of question: the pending cast gets the numbers and the roll the rules used,
// and a lookup of another skill gets numbers resolved from the records with IsActive false.
DataSkill GameManager::GetDataSkillGamePlay(int32_t skillId) {
  if (!battle_) return GameLogicBasic::GetDataSkillGamePlay(skillId);
  const CampaignConfig* node = records_.findNode(node_);
  DataSkill skill;
  if (action_.pending && action_.skillId == skillId) {
    // The cast: its numbers and its chance roll as the rules drew them.
    const rules::SkillParameters& p = battle_->boss(action_.boss).cast;
    skill.IsActive = action_.active;
    skill.Damage = p.damage;
    skill.Turn = p.turn;
    skill.TurnRemain = p.turnRemain;
    return skill;
  }
  // Set-up (the bosses' move thresholds): the numbers only; the rules spent the roll.
  const rules::SkillParameters p =
      rules::SkillParameters::resolve(records_.findSkill(skillId), node, getCurrentBossIndex());
  skill.IsActive = false;
  skill.Damage = p.damage;
  skill.Turn = p.turn;
  skill.TurnRemain = p.turnRemain;
  return skill;
}

// A default cell means the rules froze or muddied no further tile. The event in the way stays on
// the script for whoever it belongs to.
rules::Cell GameManager::chooseFreeTile() {
  if (!battle_) return GameLogicBasic::chooseFreeTile();
  const rules::Event* d = nextDecision();
  if (d && (d->type == EventType::TileFrozen || d->type == EventType::TileMudded)) {
    const rules::Cell c = d->cell;
    take();
    return c;
  }
  return {};
}

// Returns false with cell and side untouched when no wall is next. The rules number sides from 1
// and DirectionHex from 0, so a value of 4 becomes DirectionHex(3).
bool GameManager::chooseWallPosition(rules::Cell* cell, Enums::DirectionHex* side) {
  if (!battle_) return GameLogicBasic::chooseWallPosition(cell, side);
  const rules::Event* d = nextDecision();
  if (!d || d->type != EventType::WallPlaced) return false;
  *cell = d->cell;
  *side = Enums::DirectionHex(d->value - 1);
  take();
  return true;
}

// Takes the unbroken run of HealTaken events: two of them followed by a TileFrozen give two cells
// and leave the TileFrozen waiting. The list is empty when none is next.
rules::CellList GameManager::chooseHealTiles() {
  if (!battle_) return GameLogicBasic::chooseHealTiles();
  rules::CellList cells;
  while (const rules::Event* d = nextDecision()) {
    if (d->type != EventType::HealTaken) break;
    cells.push(d->cell);
    take();
  }
  return cells;
}

bool GameManager::BoardBusy() const {
  if (GameLogicBasic::BoardBusy() || isMoving || !dicPathTween.empty()) return true;
  // A waiting TileAdded, EndOfTurn or NoMove counts as busy even if nothing moves on screen, which
  // holds back verifyBoard(). The boss's events do not count here; MoveStillShowing() covers them
  // through decisionsLeft().
  const rules::Event* d = battle_ ? nextDecision() : nullptr;
  return d && isBoardDecision(d->type);
}

std::string GameManager::tilePalette() const {
  return GameSettings::TilePicturePrefix();
}

bool GameManager::MoveStillShowing() const {
  // A boss's skill in flight (the clod lands on a tile a link could start from) counts too.
  return battle_ && (decisionsLeft() || BoardBusy());
}

// Gives up showing the rest of the move. The rules battle is unaffected, as apply() had already
// played the move in full; the pending check then brings the board to that result.
void GameManager::dropScript() {
  script_.skipAll();
  action_ = BossAction{};
  verifyPending_ = true;
}

// The rules play the whole move before the board shows any of it, and the base class then animates
// it by reading the script. The arena opponent's links bypass the rules.
void GameManager::callActionEatAllHexa(bool arenaOpponent) {
  if (battle_ && !arenaOpponent) {
    // Leftover decisions are only reported: the reset or drop of the script below discards them.
    if (const rules::Event* left = nextDecision())
      qv::Log::error(std::string("Battle: a move began with the last one's decisions left (") +
                     rules::eventTypeName(left->type) + ")");
    rules::Result<rules::MoveOutcome> move = battle_->apply(LinkPath());
    if (!move) {
      // The board let a link through that the rules do not: it is not made, and the board
      // takes the rules' board (once it is still) so that the next link is drawn on it.
      qv::Log::error("Battle: the rules refused the link: " + move.refusal().message);
      dropScript();
      // isMoving makes BoardBusy() true, so it has to be cleared or the check that resets the
      // board would not run.
      isMoving = false;
      cancelDrag(true, false, true);
      SetAllowAction(true);
      return;
    }
    script_.reset(std::move(move).value());
    verifyPending_ = true;
    action_ = BossAction{};
    MyDamageInTurn = script_.outcome().damage;
    // Saved before the move is shown, so an app closed during the animation resumes with this move
    // already made.
    saveResume();
  }
  GameLogicBasic::callActionEatAllHexa(arenaOpponent);
}

void GameManager::update() {
  GameLogicBasic::update();
  if (!battle_) return;
  // Input waits on the move's steps (MoveStillShowing); a step the board never shows would hold
  // it for ever.
  const bool waiting =
      decisionsLeft() && AllowAction && !isMoving && !isEndGame && !BoardBusy() && !Reshuffling();
  if (!waiting) {
    // Any break in the wait restarts the clock, so the limit measures one unbroken wait; -1 means
    // the clock is not running.
    waitingSince_ = -1;
  } else if (waitingSince_ < 0) {
    waitingSince_ = qv::Time::time();
  } else if (qv::Time::time() - waitingSince_ > kShowWaitLimit) {
    qv::Log::error(std::string("Battle: the board never showed the move's ") +
                   rules::eventTypeName(nextDecision()->type) + "; it takes the rules' board");
    waitingSince_ = -1;
    // With the script dropped and the board already known to be still, the check below can run in
    // this same frame.
    dropScript();
  }
  // Compared only once the board is at rest, since a snapshot taken mid-fall would differ from the
  // rules' final board.
  if (!verifyPending_ || decisionsLeft() || BoardBusy() || Reshuffling()) return;
  verifyBoard();
}

void GameManager::verifyBoard() {
  // Cleared first, so each request gives one comparison and a board that was just set back is not
  // checked again every frame.
  verifyPending_ = false;
  if (snapshot() == battle_->board()) return;
  ++mismatches_;
  qv::Log::error("Battle: after move " + std::to_string(battle_->journal().size()) +
                 " the board differs from the rules core's; it is set back to it.\nboard:\n" +
                 rules::BoardPicture::text(snapshot()) + "rules:\n" +
                 rules::BoardPicture::text(battle_->board()));
  syncBoardFromRules();
}

void GameManager::syncBoardFromRules() {
  showBoardOf(battle_->board());
}

void GameManager::saveReplay() {
  if (!battle_) return;
  rules::ReplayFile file = rules::ReplayFile::of(*battle_, recordsHash_);
  file.client = QV_VERSION_TEXT;
  // battle-000001.json, battle-000002.json, ...: the next number after the highest kept; the
  // oldest go beyond the last kReplaysKept.
  std::vector<std::string> names;
  for (const std::string& n : qv::DataFiles::list(kReplayFolder))
    if (n.size() == 18 && n.rfind("battle-", 0) == 0 && n.substr(13) == ".json") names.push_back(n);
  int next = 1;
  // Takes the last listed name as the highest, so it relies on list() giving names in order:
  // battle-000042.json yields 42, and the next is 43.
  if (!names.empty()) next = std::atoi(names.back().substr(7, 6).c_str()) + 1;
  char name[32];
  std::snprintf(name, sizeof name, "battle-%06d.json", next % 1000000);
  const std::string path = std::string(kReplayFolder) + "/" + name;
  // A failed write returns before the pruning, so no older replay is lost for one that was not
  // saved.
  if (!qv::DataFiles::write(path, file.toJson().dump(1) + "\n")) return;
  qv::Log::info("Battle replay saved: " + path);
  names.push_back(name);
  // Zero padding makes text order equal number order, which puts the oldest replay at the front
  // for removal.
  std::sort(names.begin(), names.end());
  while (int32_t(names.size()) > kReplaysKept) {
    qv::DataFiles::remove(std::string(kReplayFolder) + "/" + names.front());
    names.erase(names.begin());
  }
}
