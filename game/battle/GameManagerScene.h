#pragma once

namespace qv {
class ComponentRegistry;
class Transform;
}  // namespace qv
class GameManager;

// The campaign battle scene's objects made in code, for runs without the generated scene
// (headless tools, tests, a battle opened straight from the command line): the anchors and
// containers the manager and the board use, the player's health, the move counter, the
// bosses-left image, the warning effect, the tutorial hand, the full-screen mask, the reward
// counters and the rewards popup.
class GameManagerScene {
 public:
  GameManagerScene() = delete;
  // Builds everything under root (the active scene's root when null) and returns the manager,
  // not yet started: set its figure maker and the start-up controller's node before the first
  // frame runs.
  static GameManager* Build(qv::Transform* root = nullptr);
  // Fills what a manager from the generated scene lacks: its named children ("Grid",
  // "Blockers", "PetContainer", "OpponentContainer", "TopView", "FullMask") are taken when
  // present, everything else is made in code. The manager calls it when it starts.
  static void Complete(GameManager* manager);
  // "GameManager" and "PopUpEndGame", for scenes and templates that name them.
  static void RegisterComponents(qv::ComponentRegistry& registry);
};
