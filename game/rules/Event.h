#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rules/Enums.h"
#include "game/rules/HexGrid.h"

namespace qv::rules {

// What happened in a battle, step by step, in the canonical order (game/rules/README.md). The
// fields a type does not name keep their defaults.
enum class EventType : uint8_t {
  TutorialStep,  // value: the guided step now (2 after the first, 0 when done; 1 at the start)
  LinkEaten,     // cell, colour, state before: Normal leaves, Freeze loses its ice and stays,
                 // Mud loses its cover and leaves before the settle (MudGone)
  MudWashed,     // cell: a mud tile beside an eaten link tile starts losing its cover
  ShapeLights,   // cell: the link's last tile; value: the TypeShapeSkill
  ShapeEaten,    // cell, colour, state before (as LinkEaten)
  MudGone,       // cell: a tile whose mud was washed off leaves the board
  MoveSpent,     // value: the move's damage; extra: moves left
  Attack,        // colour; value: its counted tiles; extra: 1 for the figure that deals the damage
  BossHit,       // boss; value: damage; extra: its HP after
  BossCounter,   // boss; value: its action counter; extra: the threshold
  BossDied,      // boss
  Reward,        // boss; value: stored experience gained; extra: gold gained
  TileFell,      // cell: where it was; colour; path: the cells it passed, the last is where it lies
  TileAdded,     // cell: (column, -1); colour; path from row 0 of its column down
  EndOfTurn,     // value: 1 after the first fill
  MudSpread,     // cell: a normal tile now under mud
  WallTurn,      // cell; value: side (DirectionHex); extra: turns left (0: the wall fell)
  NoMove,        // no link of three can be drawn: the board is reshuffled
  Reshuffled,    // path: (from, to) pairs, one per tile
  Stuck,         // still no link after many reshuffles: the battle ends
  BossEntered,   // boss: the next boss walks in
  BossAction,    // boss; value: skill id (0 = its normal attack); extra: 1 when the skill's chance
                 // roll took effect
  TileFrozen,    // cell
  TileMudded,    // cell
  WallPlaced,    // cell; value: side 1..6; extra: turns left on it
  HealTaken,     // cell, colour: a tile the boss eats
  BossHealed,    // boss; value: HP healed; extra: HP after
  PlayerHit,     // value: damage; extra: the player's HP after
  BattleEnded,   // value: BattleStatus; extra: EndReason
};

const char* eventTypeName(EventType type);

struct Event {
  EventType type = EventType::EndOfTurn;
  Cell cell;
  int32_t colour = 0;
  Enums::TypeHexa state = Enums::TypeHexa::Normal;
  int32_t boss = 0;  // 1-based position of the boss in the node
  int32_t value = 0;
  int32_t extra = 0;
  uint32_t pathBegin = 0;  // into the outcome's cells
  uint32_t pathSize = 0;
};

// Everything one move (or the battle's start) did, and the state it left.
struct MoveOutcome {
  int32_t move = 0;  // 1 for the first move; 0 for the start
  std::vector<Event> events;
  std::vector<Cell> cells;  // the events' paths
  int32_t damage = 0;
  int32_t tilesRemoved = 0;
  uint64_t stateHash = 0;

  // The cells of an event's path.
  std::vector<Cell> path(const Event& e) const;
  nlohmann::json toJson() const;
};

}  // namespace qv::rules
