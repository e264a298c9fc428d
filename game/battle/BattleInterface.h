#pragma once

#include <memory>
#include <string>

namespace qv {
class GameObject;
class SpriteAtlas;
class Transform;
}  // namespace qv
class GameLogicBasic;
class GameManager;
class PlayerController;
class PopUpEndGame;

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
  static void Layout(GameLogicBasic& manager, qv::Transform* top);

  // Pieces the arena's scene makes the same way.
  // The battle's interface canvas under top ("BattleCanvas"; made once).
  static qv::Transform* Canvas(qv::Transform* top);
  // A health bar named `name` on the canvas, its middle at the world height worldY.
  static PlayerController* BuildHealthBar(GameLogicBasic& board, qv::Transform* canvas,
                                          const std::string& name, float worldY);
  // The rewards popup under top (hidden); it becomes the board's popUpEndGame.
  static PopUpEndGame* BuildPopup(GameLogicBasic& board,
                                  const std::shared_ptr<const qv::SpriteAtlas>& mainAtlas,
                                  qv::Transform* top, qv::GameObject* battleUi);

  // Where the board's top edge and the party's feet are, in world units, for the current screen.
  static float BoardTop();
  static float PartyLine();
};
