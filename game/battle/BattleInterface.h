#pragma once

namespace qv {
class Transform;
}
class GameManager;

// What the battle shows around the board, for scenes that do not bring their own: the move
// counter, the bosses-left number and the player's health bar on an interface canvas; the
// reward counters' panel in the world (it slides with the screen's top edge); the rewards
// popup (a world panel that the monsters stand on, its texts and buttons on a canvas above;
// the upgrade shortcuts stand in the monsters' row as world buttons).
// Also places the battlefield for the screen's shape: backdrop, board panel, boss line, party
// row and figure sizes.
class BattleInterface {
 public:
  BattleInterface() = delete;

  // Makes each piece whose field the manager has not got yet, under top.
  static void Build(GameManager& manager, qv::Transform* top);
  // Places the anchors and the backdrop for the current screen.
  static void Layout(GameManager& manager, qv::Transform* top);

  // Where the board's top edge and the party's feet are, in world units, for the current screen.
  static float BoardTop();
  static float PartyLine();
};
