#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qv {
class GameObject;
class AssetLibrary;
class Scene;
class SceneDescription;
class SceneManager;
class TemplateStore;
}  // namespace qv
class GameManager;

// The campaign battle scene as the client opens it: made from the generated battle scene
// description when its bundle has been fetched, its figures from the content's templates, its
// pictures from the run's asset library; made in code (GameManagerScene) when there is no
// description or it does not build.
class BattleScene {
 public:
  BattleScene() = delete;

  // Registers "CampaignScene" with the scene manager.
  static void Register(qv::SceneManager& scenes);
  // Builds the battle into scene and returns its manager, started on the scene's first frame.
  static GameManager* Build(qv::Scene& scene);
  // The battle's description from the start-up controller's bundles ("CampaignScene", where the
  // scene loader puts it, or "gameplayscene"); null when neither is there or it does not parse.
  static std::shared_ptr<const qv::SceneDescription> FindDescription();
  // Makes the description's objects in scene (inactive until the caller activates the manager's
  // holder) and returns the manager; null, logged, when it does not build or has no manager.
  static GameManager* FromDescription(const qv::SceneDescription& description,
                                      const qv::TemplateStore& store, qv::Scene& scene);
  // What both battle scenes (campaign and arena) do with their description: every root made
  // under one inactive holder named `name` (the roots that declare the pool first, so that the
  // manager's creation finds it filled), the holder returned; null, logged with `what`, when the
  // description does not validate or a root cannot be made.
  static qv::GameObject* InstantiateRoots(const qv::SceneDescription& description,
                                          const qv::TemplateStore& store, qv::Scene& scene,
                                          const std::string& name, const std::string& what);
  // Gives the manager the battle and interface atlases of the library (null: left as they are).
  static void ApplyContent(GameManager& manager, const qv::AssetLibrary* library);

  // Opens the battle of a campaign node as the node popup does: the start-up controller gets
  // the node, its bosses and its move limit, and the scene loader opens "CampaignScene". False,
  // logged, when the node has no record or the controllers are missing.
  static bool OpenNode(int32_t node);
};
