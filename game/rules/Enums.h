#pragma once

#include <cstdint>

// The game's enumerations. Two of them share member names (Top, Bot, Timer, Move), so each is
// scoped; the values are part of the data files and the wire format and never change.
class Enums {
 public:
  Enums() = delete;

  // Outcome of a battle.
  enum class StatusGame : int32_t { Draw = 0, Win = 1, Lose = 2 };

  // Sides of a board cell, clockwise from the top. Wall blockers number the same sides from 1.
  enum class DirectionHex : int32_t {
    Top = 0,
    TopRight = 1,
    BotRight = 2,
    Bot = 3,
    BotLeft = 4,
    TopLeft = 5,
  };

  // Dominant pointer direction while a link is drawn.
  enum class DirectionDrag : int32_t { Top = 0, Bot = 1, Left = 2, Right = 3 };

  // State of a tile: frozen tiles can be linked (eating breaks the ice), mud tiles cannot.
  enum class TypeHexa : int32_t { Normal = 0, Freeze = 1, Mud = 2 };

  // What makes a boss act.
  enum class TypeConditionTargetPoint : int32_t { Timer = 0, Move = 1 };

  // Play type of a campaign node (carried by node data only).
  enum class TypePlayNode : int32_t { Timer = 0, Move = 1 };

  // State of a campaign node on the map.
  enum class StatusNode : int32_t { Past = 0, Present = 1, Future = 2 };

  // Line cleared by a long link besides its own tiles. "Vertial" is the established name.
  enum class TypeShapeSkill : int32_t {
    None = 0,
    Horizontal = 1,
    Vertial = 2,
    Slash = 3,  // declared, never produced
    HorAndVer = 4,
  };
};
