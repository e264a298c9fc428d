#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "game/rules/Battle.h"
#include "game/rules/Board.h"
#include "game/rules/Event.h"
#include "game/rules/LinkRule.h"
#include "game/rules/Records.h"
#include "game/rules/Result.h"
#include "game/rules/Rng.h"

namespace qv::rules {

// Everything an arena match starts from besides the records. Sides are 0 and 1 (the server's
// player indices); a device maps "me" and "the opponent" onto them.
struct ArenaSetup {
  // The match's monster ids; the first five are the team both sides field, in team order.
  std::vector<int32_t> team;
  // Each side's level of every team monster, in team order (0: not owned, which still fights).
  std::array<std::array<int32_t, 5>, 2> levels{};
  // The colours dealt to new tiles, in order: the first fill takes 50, every refill as many as
  // it makes. More arrive through addColours.
  std::vector<int32_t> colours;
  // Instead of the list: the colour at each index of the match's one sequence, without end (the
  // server's copy of the match).
  std::function<int32_t(int64_t index)> colourAt;
  // Everything random that is not dealt (a reshuffle) comes from this seed.
  uint64_t seed = 0;
  int32_t firstSide = 0;
};

// One team monster of one side as the match holds it.
struct ArenaMember {
  int32_t monsterId = 0;
  int32_t level = 1;
  int32_t branch = 0;       // its colour
  int32_t hp = 0;           // the record's HP (a side's health is the sum, whatever the levels)
  float damageByLevel = 0;  // the record's damage times the level bonus
};

// What one eaten link did. The board's events are the campaign's types, in this order:
// LinkEaten (link order), ShapeLights and ShapeEaten, Attack (one per counted colour that has a
// figure on the moving side; extra 1 for the figure that carries the damage), TileFell,
// TileAdded, then NoMove / Reshuffled pairs until a link exists (Stuck when none is found).
struct ArenaMove {
  int32_t move = 0;  // 1 for the match's first eaten link
  int32_t side = 0;  // who drew it
  MoveOutcome board;
  int32_t damage = 0;           // the move's damage with the mover's level bonuses
  int32_t strikerColour = 0;    // the colour whose figure carries the damage; 0: none strikes
  bool hit = false;             // the strike landed on the other side
  std::array<int32_t, 2> hp{};  // both sides' health after the move
  int32_t nextTurn = 0;         // whose turn it is now
  bool over = false;
  int32_t coloursUsed = 0;  // colours the refill took
  uint64_t stateHash = 0;
};

struct ArenaResult {
  bool over = false;
  std::array<bool, 2> died{};  // whose health ran out (both at once is possible)
  bool stuck = false;          // no link after kMaxReshuffles reshuffles: no winner
  // The side that won; -1 while playing, for a draw (both died) and for a stuck board.
  int32_t winner = -1;
};

// An arena match as plain data: the same records, team, levels, colours, seed and links give
// the same boards, health and state hashes on both devices and on the server.
class ArenaBattle {
 public:
  static constexpr int32_t kTeamSize = 5;
  static constexpr int32_t kMaxReshuffles = Battle::kMaxReshuffles;

  // The colours of "board_game_arena": decimal whole numbers joined by "_", each read as the
  // records' whole numbers are (ConfigValue::ParseInt: a piece that is not one gives 0). An
  // empty text gives no colours.
  static std::vector<int32_t> parseColours(std::string_view text);

  // Sets the match up and deals the first 50 colours onto the board in board order.
  static Result<ArenaBattle> start(const Records& records, const ArenaSetup& setup);

  // One eaten link of `side`: the cells the head visited. A link by the side whose turn it is
  // not, after the end, not legal, shorter than three tiles, or whose refill would need more
  // colours than are left, is refused and changes nothing.
  Result<ArenaMove> apply(int32_t side, const Link& link);
  // What the link would do now for `side` (its damage with that side's levels).
  Result<LinkPreview> preview(int32_t side, const Link& link) const;

  void addColours(const std::vector<int32_t>& colours);
  // Colours not dealt yet (always plenty with an endless supply).
  int64_t coloursLeft() const;
  int64_t coloursDealt() const { return dealt_; }

  const MoveOutcome& startOutcome() const { return start_; }
  uint64_t startHash() const { return start_.stateHash; }
  // FNV-1a 64 over the board, both sides' health, the turn, the move count, the colours dealt,
  // the end and the random stream. Sides enter it in move order (the first mover first), so two
  // copies that number the sides differently get the same hash.
  uint64_t stateHash() const;
  const std::vector<uint64_t>& moveHashes() const { return moveHashes_; }
  int32_t moveCount() const { return int32_t(moveHashes_.size()); }
  int32_t turn() const { return turn_; }
  int32_t firstSide() const { return firstSide_; }
  bool over() const { return over_; }
  ArenaResult result() const;

  int32_t hp(int32_t side) const { return hp_[size_t(side & 1)]; }
  int32_t maxHp(int32_t side) const { return maxHp_[size_t(side & 1)]; }
  const std::vector<ArenaMember>& team(int32_t side) const { return team_[size_t(side & 1)]; }
  // The figure of `colour` on `side` (the first of the team with that colour), or null.
  const ArenaMember* memberOfColour(int32_t side, int32_t colour) const;
  const Board& board() const { return board_; }

 private:
  ArenaBattle() = default;
  class Colours;
  struct Counted;

  Result<bool> check(int32_t side, const Link& link, CellList* order) const;
  LinkPreview previewOf(int32_t side, const CellList& order, Counted* counted) const;
  int32_t takeColour();
  void moveCheck(MoveOutcome& out);

  Board board_;
  Rng rng_;
  std::array<std::vector<ArenaMember>, 2> team_;
  std::array<int32_t, 2> hp_{};
  std::array<int32_t, 2> maxHp_{};
  std::vector<int32_t> colours_;
  std::function<int32_t(int64_t)> colourAt_;
  int64_t dealt_ = 0;
  int32_t turn_ = 0;
  int32_t firstSide_ = 0;
  bool over_ = false;
  bool stuck_ = false;
  std::vector<uint64_t> moveHashes_;
  MoveOutcome start_;
};

}  // namespace qv::rules
