// The board's steps after a move (settle, refill, end of turn, move check) and the boss's turn.
#include <algorithm>

#include "game/rules/Battle.h"

namespace qv::rules {
namespace {

// Carries a battle from the eaten link to the next move. Battle::apply calls settleAndRefill,
// endOfTurn and moveCheck in that order, then bossAction if the boss was hit and lives. bossAction
// picks a plain hit or a skill, applies the damage, and closes with its own moveCheck and the test
// for spent turns. Each step changes the battle at once and appends events to the shared
// MoveOutcome, whose order is the order things happened.
int32_t floorToInt(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  int32_t t = int32_t(v);
  // The cast cuts toward zero, so -2.5 becomes -2 and needs one more step down to -3; 2.5 stays 2.
  if (float(t) > v) --t;
  return t;
}

void addPath(MoveOutcome& out, Event& e, const Cell* cells, int32_t count) {
  // Taken before the insert, so it indexes the first cell added: with 4 cells stored and 3 new
  // ones, begin is 4 and size 3. An index stays good when the vector reallocates.
  e.pathBegin = uint32_t(out.cells.size());
  e.pathSize = uint32_t(count);
  out.cells.insert(out.cells.end(), cells, cells + count);
}

}  // namespace

void Battle::settleAndRefill(MoveOutcome& out) {
  std::vector<TilePath> falls;
  falls.reserve(HexGrid::kCells);
  board_.settle(&falls);
  for (const TilePath& p : falls) {
    Event e{EventType::TileFell, p.from, p.colour, board_.tile(p.to()).state};
    addPath(out, e, p.path.data(), p.steps);
    addEvent(out, e);
  }
  refill(out);
}

void Battle::endOfTurn(bool first, MoveOutcome& out) {
  Event e{EventType::EndOfTurn};
  e.value = first ? 1 : 0;
  addEvent(out, e);
  const Cell mud = board_.spreadMud(rng_);
  if (mud.valid()) addEvent(out, Event{EventType::MudSpread, mud, board_.tile(mud).colour});
  std::vector<WallCount> walls;
  board_.countDownWalls(&walls);
  for (const WallCount& w : walls) {
    Event t{EventType::WallTurn, w.cell};
    // The zero-based side, unlike WallPlaced, which carries 1 to 6.
    t.value = int32_t(w.side);
    t.extra = w.turns;
    addEvent(out, t);
  }
  if (first && tutorial_) {
    tutorialStep_ = 1;
    Event s{EventType::TutorialStep};
    s.value = 1;
    addEvent(out, s);
  }
}

void Battle::moveCheck(MoveOutcome& out) {
  // A decided or ended battle keeps its board as it is.
  for (int32_t shuffles = 0;; ++shuffles) {
    if (decided_ || status_ != BattleStatus::Playing || board_.hasMove()) return;
    if (shuffles >= kMaxReshuffles) {
      addEvent(out, Event{EventType::Stuck});
      end(BattleStatus::Lost, EndReason::NoMoveLeft, out);
      return;
    }
    addEvent(out, Event{EventType::NoMove});
    std::vector<std::pair<Cell, Cell>> moves;
    moves.reserve(HexGrid::kCells);
    board_.reshuffle(rng_, &moves);
    Event r{EventType::Reshuffled};
    r.pathBegin = uint32_t(out.cells.size());
    // Counts cells, not pairs: 40 moved tiles give 80, as from, to, from, to.
    r.pathSize = uint32_t(moves.size() * 2);
    for (const auto& [from, to] : moves) {
      out.cells.push_back(from);
      out.cells.push_back(to);
    }
    addEvent(out, r);
    // A reshuffle costs an end of turn but no move: walls count down and mud may spread, which can
    // take away the only link, so the loop tests the board again.
    endOfTurn(false, out);
  }
}

void Battle::hitPlayer(int32_t damage, MoveOutcome& out) {
  if (damage <= 0) return;
  // The event reports the full damage even when less health was left: 30 health hit for 50 gives
  // value 50, extra 0.
  playerHp_ = int32_t(std::max<int64_t>(0, int64_t(playerHp_) - damage));
  Event e{EventType::PlayerHit};
  e.value = damage;
  e.extra = playerHp_;
  addEvent(out, e);
}

void Battle::bossAction(bool skill, MoveOutcome& out) {
  BossState& boss = bosses_[size_t(bossIndex_ - 1)];
  const int32_t id = skill ? boss.skillId : 0;
  Event action{EventType::BossAction};
  action.boss = bossIndex_;
  action.value = id;
  int32_t damage = 0;
  switch (id) {
    case 0:
      action.extra = 1;
      addEvent(out, action);
      damage = floorToInt(boss.damage);
      break;
    case 1:
    case 2:
    case 3:
    case 4: {
      // The roll decides only the effect on the board; the cast's damage below lands either way.
      const bool active = boss.cast.takesEffect(rng_.rangeInclusive(1, 100));
      action.extra = active ? 1 : 0;
      addEvent(out, action);
      if (active && (id == 1 || id == 2)) {
        const Cell c = board_.drawFreeTile(rng_);
        if (c.valid()) {
          board_.setState(c, id == 1 ? Enums::TypeHexa::Freeze : Enums::TypeHexa::Mud);
          addEvent(out, Event{id == 1 ? EventType::TileFrozen : EventType::TileMudded, c,
                              board_.tile(c).colour});
        }
      }
      if (active && id == 4) {
        // A free position always exists in practice; the draws stop after a thousand.
        for (int32_t i = 0; i < 1000; ++i) {
          Cell c;
          Enums::DirectionHex side;
          if (!board_.drawWallPosition(rng_, &c, &side)) continue;
          const int32_t number = int32_t(side) + 1;
          board_.putWall(c, number, boss.cast.turnRemain);
          Event w{EventType::WallPlaced, c};
          w.value = number;
          // Read back from the board, because a cell's first wall gets 2 turns whatever turnRemain
          // says.
          w.extra = board_.blocker(c).turns[size_t(side)];
          addEvent(out, w);
          break;
        }
      }
      damage = boss.cast.damage;
      break;
    }
    case 10000: {
      action.extra = 1;
      addEvent(out, action);
      const CellList picked = board_.drawHealTiles(rng_);
      for (const Cell c : picked) {
        // The event must come before the removal, which resets the tile's colour.
        addEvent(out, Event{EventType::HealTaken, c, board_.tile(c).colour});
        board_.remove(c);
        ++totalRemoved_;
      }
      for (int32_t i = 0; i < picked.size; ++i) {
        boss.hp = std::clamp(boss.hp + kHealPerTile, 0, std::max(0, boss.maxHp));
        Event h{EventType::BossHealed};
        h.boss = bossIndex_;
        h.value = kHealPerTile;
        h.extra = boss.hp;
        addEvent(out, h);
      }
      // The eaten tiles leave holes, so this skill settles the board itself and runs a second end
      // of turn within the same move.
      settleAndRefill(out);
      endOfTurn(false, out);
      break;
    }
    default:
      // A skill the board does not know casts nothing; the turn goes on.
      addEvent(out, action);
      break;
  }
  // The skill fires only when the counter equals the threshold, so without this reset the counter
  // would climb past it and the skill would not come again.
  if (skill) boss.counter = 0;
  hitPlayer(damage, out);
  // Tested before the move check, so a dead player's board is not reshuffled and the loss is
  // recorded as PlayerDied.
  if (playerHp_ == 0) {
    end(BattleStatus::Lost, EndReason::PlayerDied, out);
    return;
  }
  // The one move check after the boss's action, on the settled board.
  moveCheck(out);
  if (status_ == BattleStatus::Playing && turnsLeft_ <= 0)
    end(BattleStatus::Lost, EndReason::OutOfMoves, out);
}

}  // namespace qv::rules
