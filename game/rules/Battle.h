#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/BattleSetup.h"
#include "game/rules/Board.h"
#include "game/rules/Event.h"
#include "game/rules/Records.h"
#include "game/rules/Result.h"
#include "game/rules/Rng.h"
#include "game/rules/SkillParameters.h"

namespace qv::rules {

// A link as it was drawn: the cells the head visited, in order (a cell visited again moves to
// the end of the link, as the game's drag does).
using Link = std::vector<Cell>;

enum class BattleStatus : int32_t { Playing = 0, Won = 1, Lost = 2 };
enum class EndReason : int32_t {
  None = 0,
  LastBossDied = 1,
  PlayerDied = 2,
  OutOfMoves = 3,  // a boss's turn ended with no moves left
  NoMoveLeft = 4,  // the board found no link after kMaxReshuffles reshuffles
};
const char* battleStatusName(BattleStatus status);
const char* endReasonName(EndReason reason);

struct BattleResult {
  BattleStatus status = BattleStatus::Playing;
  EndReason reason = EndReason::None;
  int32_t bossesKilled = 0;
  int64_t expStorage = 0;  // stored experience earned ("exp_storage" of the gift, every boss)
  int64_t gold = 0;        // gold earned ("gold" of the gift, at the last boss)
  int32_t movesPlayed = 0;
  int32_t turnsUsed = 0;     // the move limit minus the moves left, as the report says it
  int32_t totalRemoved = 0;  // tiles removed in the battle (broken ice and the boss's heal too)
};

// What a link would do if released now: the shape it adds, the tiles counted per colour and
// the damage (the boss's gauge previews it).
struct LinkPreview {
  Enums::TypeShapeSkill shape = Enums::TypeShapeSkill::None;
  CellList shapeCells;
  std::vector<std::pair<int32_t, int32_t>> counted;  // colour, tiles, in first-counted order
  int32_t damage = 0;
};

// One boss of the node as the battle holds it.
struct BossState {
  int32_t id = 0;
  int32_t position = 0;  // 1-based in the node
  int32_t branch = 0;
  int32_t hp = 0;
  int32_t maxHp = 0;
  float damage = 0;
  int32_t level = 1;
  int32_t skillId = 0;
  int32_t threshold = 0;  // moves between two skills ("turn")
  int32_t counter = 0;
  SkillParameters cast;  // its skill's numbers at its own position
};

// One party monster as the battle holds it.
struct PartyState {
  int32_t monsterId = 0;
  int32_t level = 1;
  int32_t branch = 0;
  int32_t hpByLevel = 0;
  float damageByLevel = 0;
};

// A campaign battle as plain data: the records, the seed and the links drawn decide everything
// (the board, the bosses' answers, HP, rewards, the result) and the state hash after every move.
class Battle {
 public:
  // Reshuffles in a row that may find no link before the battle gives up as lost.
  static constexpr int32_t kMaxReshuffles = 30;
  static constexpr int32_t kHealPerTile = 50;

  // Node 1's colours of new tiles, in order.
  static const std::array<int32_t, 50>& tutorialColours();

  // Sets the battle up and fills the first board (startOutcome says how).
  static Result<Battle> start(const Records& records, const BattleSetup& setup);

  // Plays one link. A refused link changes nothing and says why.
  Result<MoveOutcome> apply(const Link& link);
  // What the link would do now, or why it would be refused.
  Result<LinkPreview> preview(const Link& link) const;

  const MoveOutcome& startOutcome() const { return start_; }
  uint64_t stateHash() const;
  uint64_t startHash() const { return start_.stateHash; }
  const std::vector<Link>& journal() const { return journal_; }
  const std::vector<uint64_t>& moveHashes() const { return moveHashes_; }
  BattleResult result() const;
  bool over() const { return status_ != BattleStatus::Playing; }

  const Board& board() const { return board_; }
  const BattleSetup& setup() const { return setup_; }
  int32_t node() const { return setup_.node; }
  int32_t moveLimit() const { return moveLimit_; }
  int32_t turnsLeft() const { return turnsLeft_; }
  int32_t playerHp() const { return playerHp_; }
  int32_t playerMaxHp() const { return playerMaxHp_; }
  // 1-based; one past the last boss once the battle is won.
  int32_t bossIndex() const { return bossIndex_; }
  int32_t bossCount() const { return int32_t(bosses_.size()); }
  const BossState& boss(int32_t position) const { return bosses_[size_t(position - 1)]; }
  // The boss being fought (the last one once the battle is won).
  const BossState& currentBoss() const { return boss(std::min(bossIndex_, bossCount())); }
  const std::vector<PartyState>& party() const { return party_; }
  int32_t tutorialStep() const { return tutorialStep_; }
  // The battle's outcome is decided (the last boss died); the board stays locked.
  bool decided() const { return decided_; }
  // How many of the set-up's scripted colours new tiles have taken.
  size_t scriptedColoursUsed() const { return scriptedUsed_; }

 private:
  Battle() = default;
  struct Counted;
  class Colours;

  Result<bool> check(const Link& link, CellList* order) const;
  LinkPreview previewOf(const CellList& order, Counted* counted) const;
  const PartyState* memberOfColour(int32_t colour) const;

  // The steps of a move and of a boss's action.
  void eat(const CellList& order, const LinkPreview& preview, Counted& counted, MoveOutcome& out);
  void settleAndRefill(MoveOutcome& out);
  void endOfTurn(bool first, MoveOutcome& out);
  void moveCheck(MoveOutcome& out);
  void bossAction(bool skill, MoveOutcome& out);
  void hitPlayer(int32_t damage, MoveOutcome& out);
  void end(BattleStatus status, EndReason reason, MoveOutcome& out);
  void addEvent(MoveOutcome& out, Event e) { out.events.push_back(e); }
  void refill(MoveOutcome& out);

  BattleSetup setup_;
  Board board_;
  Rng rng_;
  std::vector<BossState> bosses_;
  std::vector<PartyState> party_;
  int32_t bossIndex_ = 1;
  int32_t moveLimit_ = 0;
  int32_t turnsLeft_ = 0;
  int32_t playerHp_ = 0;
  int32_t playerMaxHp_ = 0;
  int32_t tutorialStep_ = 0;
  bool tutorial_ = false;
  int32_t totalRemoved_ = 0;
  int32_t bossesKilled_ = 0;
  int64_t expStorage_ = 0;
  int64_t gold_ = 0;
  int32_t giftExpStorage_ = 0;
  bool hasGiftExpStorage_ = false;
  int32_t giftGold_ = 0;
  bool decided_ = false;
  BattleStatus status_ = BattleStatus::Playing;
  EndReason reason_ = EndReason::None;
  size_t scriptedUsed_ = 0;
  std::vector<Link> journal_;
  std::vector<uint64_t> moveHashes_;
  MoveOutcome start_;
};

}  // namespace qv::rules
