#pragma once

#include <cstdint>
#include <string>

#include "protocol/Object.h"

namespace qv {
class Scene;
class SceneManager;
}  // namespace qv

// The arena's scene as far as it is built today: the backdrop, both teams (the same five
// monsters: the player's below at the levels of the player's own copies, 0 when not owned; the
// opponent's above at level 1), and the turn banner. The opponent's steps that the game-server
// client passes on go to the live board manager's receive hooks.
class ArenaScene {
 public:
  ArenaScene() = delete;

  // Registers "ArenaScene" with the scene manager.
  static void Register(qv::SceneManager& scenes);
  static void Build(qv::Scene& scene);
  // Hands one of the opponent's steps (the private message's text and object) to the board
  // manager (`GameLogicBasic`); with none alive it is logged and dropped.
  static void Dispatch(const std::string& text, const qv::proto::Object& data);
  // The banner's text: "Your Turn" in #FFFF00 or "Opponent Turn" in #FF0000.
  static std::string TurnText(bool myTurn);
  // The level a team monster fights at on the player's side.
  static int32_t MyLevel(int32_t monsterId);
};
