#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Object.h"

namespace qv {
class ComponentRegistry;
class Scene;
class SceneDescription;
class SceneManager;
class TemplateStore;
class Transform;
}  // namespace qv
class ArenaGameManager;

// The arena's scene: made from the generated scene description ("ArenaScene" in the content's
// scene bundle) when it has been fetched, in code otherwise, like the campaign's battle scene;
// completed with what the description leaves out (anchors, both health bars, the turn banner,
// the rewards popup). The opponent's steps that the game-server client passes on go to the live
// board manager's receive hooks.
class ArenaScene {
 public:
  ArenaScene() = delete;

  // Registers "ArenaScene" with the scene manager.
  static void Register(qv::SceneManager& scenes);
  // "ArenaGameManager", for the scene descriptions that name it.
  static void RegisterComponents(qv::ComponentRegistry& registry);
  // Builds the match into scene and returns its manager, started on the scene's first frame.
  static ArenaGameManager* Build(qv::Scene& scene);
  // Makes the description's objects under a holder in scene; null (logged) when it does not
  // build or has no ArenaGameManager.
  static ArenaGameManager* FromDescription(const qv::SceneDescription& description,
                                           const qv::TemplateStore& store, qv::Scene& scene);
  // The anchors, health bars, banner and popup the manager's object does not have yet; the
  // manager calls it when it starts.
  static void Complete(ArenaGameManager& manager);
  // Hands one of the opponent's steps (the private message's text and object) to the board
  // manager (`GameLogicBasic`); with none alive yet it is logged and kept for the next arena
  // manager, which takes them when it starts (TakeEarlySteps).
  static void Dispatch(const std::string& text, const qv::proto::Object& data);
  static std::vector<std::pair<std::string, qv::proto::Object>> TakeEarlySteps();
  // The banner's text: "Your Turn" in #FFFF00 or "Opponent Turn" in #FF0000.
  static std::string TurnText(bool myTurn);
  // The level a team monster fights at on the player's side (0: the player has none).
  static int32_t MyLevel(int32_t monsterId);
};
