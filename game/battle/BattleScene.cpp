/*
 * Builds the campaign battle when its scene opens, from a fetched scene description if one builds
 * and from code otherwise. Register ties Build to the scene name; Build finds the description,
 * instantiates its roots under an inactive holder, hands the manager its atlases and only then
 * switches everything on. A failure on the description path yields null and falls through to the
 * code path. OpenNode works from the other side: it fills in the start-up controller and asks for
 * the scene to be loaded.
 */
#include "game/battle/BattleScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/SceneDescription.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerScene.h"
#include "game/services/GameContent.h"
#include "game/services/MainGameController.h"
#include "game/services/PoolManager.h"
#include "game/services/SceneController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameUtilities.h"

namespace {
// Whether a description's root (or anything below it) declares a component of that type.
bool declares(const qv::TemplateNode& node, const std::string& type) {
  // The node itself is tested first, then its children recursively, so a component at any depth
  // counts for its root.
  for (const auto& c : node.components)
    if (c.type == type) return true;
  return std::any_of(node.children.begin(), node.children.end(),
                     [&](const qv::TemplateNode& child) { return declares(child, type); });
}
}  // namespace

void BattleScene::Register(qv::SceneManager& scenes) {
  scenes.registerScene(GameConstant::SCENE_CAMPAIGN, [](qv::Scene& scene) { Build(scene); });
}

std::shared_ptr<const qv::SceneDescription> BattleScene::FindDescription() {
  MainGameController* main = MainGameController::Instance();
  if (!main) return nullptr;
  for (const char* key : {"CampaignScene", "gameplayscene"}) {
    auto bundle = main->GetAssetBundleByKey(key);
    if (!bundle) continue;
    auto scenes = qv::SceneDescription::fromBundle(*bundle);
    if (!scenes) {
      qv::Log::error("battle scene bundle " + std::string(key) + ": " + scenes.error());
      // A bundle that does not parse is logged and the next key still gets its chance.
      continue;
    }
    for (const auto& d : *scenes)
      if (d->name() == GameConstant::SCENE_CAMPAIGN) return d;
  }
  return nullptr;
}

qv::GameObject* BattleScene::InstantiateRoots(const qv::SceneDescription& description,
                                              const qv::TemplateStore& store, qv::Scene& scene,
                                              const std::string& name, const std::string& what) {
  if (auto s = description.validate(store); !s) {
    qv::Log::error(what + " " + description.file() + " not built: " + s.error());
    return nullptr;
  }
  // Everything wakes together once the manager has its content; the pool first, so the
  // manager's creation finds it filled the way it expects.
  qv::GameObject* holder = qv::GameObject::create(name, scene);
  // Held inactive so the parts made below do not wake one by one, before their siblings exist.
  holder->setActive(false);
  std::vector<const qv::TemplateNode*> roots;
  for (const auto& root : description.roots())
    roots.push_back(&root);
  // Stable, so apart from the pool roots moving to the front, the description's own order is kept:
  // A, B, Pool, C becomes Pool, A, B, C.
  std::stable_partition(roots.begin(), roots.end(), [](const qv::TemplateNode* root) {
    return declares(*root, "PoolManager");
  });
  for (const qv::TemplateNode* root : roots) {
    auto made = store.instantiateNode(*root, description.file(), &holder->transform(), nullptr);
    if (!made) {
      qv::Log::error(what + " " + description.file() + ": " + made.error());
      // The holder takes the roots already made down with it, so a failed build does not leave
      // them behind in the scene.
      qv::destroy(holder);
      return nullptr;
    }
  }
  return holder;
}

GameManager* BattleScene::FromDescription(const qv::SceneDescription& description,
                                          const qv::TemplateStore& store, qv::Scene& scene) {
  qv::GameObject* holder =
      InstantiateRoots(description, store, scene, GameConstant::SCENE_CAMPAIGN, "battle scene");
  if (!holder) return nullptr;
  GameManager* manager = nullptr;
  // Looks at the roots themselves, not at what lies below them; Build relies on this when it takes
  // the manager's parent to be the holder.
  for (qv::Transform* child : holder->transform().children())
    if ((manager = child->gameObject()->getComponent<GameManager>())) break;
  if (!manager) {
    qv::Log::error("battle scene " + description.file() + " has no GameManager");
    qv::destroy(holder);
  }
  return manager;
}

void BattleScene::ApplyContent(GameManager& manager, const qv::AssetLibrary* library) {
  if (!library) return;
  if (auto atlas = library->atlas("GamePlayAtlas")) manager.GamePlayAtlas = atlas;
  if (auto atlas = library->atlas("MainSpriteAtlas")) manager.MainAtlas = atlas;
}

GameManager* BattleScene::Build(qv::Scene& scene) {
  qv::AssetLibrary* library = GameContent::LoadContent();
  GameManager* manager = nullptr;
  qv::GameObject* activate = nullptr;
  if (auto description = FindDescription()) {
    qv::TemplateStore store;
    manager = FromDescription(*description, store, scene);
    if (manager) activate = manager->transform().parent()->gameObject();
  }
  if (!manager) {
    qv::Log::info("battle scene made in code");
    manager = GameManagerScene::Build();
    activate = manager->gameObject();
  }
  // Before the activation, because the manager's start already draws on the atlases, for the
  // backdrop and the move counter.
  ApplyContent(*manager, library);
  activate->setActive(true);
  // The holder alone would not wake a manager whose own object was made inactive, so both are
  // switched on.
  manager->gameObject()->setActive(true);
  return manager;
}

bool BattleScene::OpenNode(int32_t node) {
  auto info = GameUtilities::GetInfoNode(node);
  if (!info) {
    qv::Log::error("battle: no campaign node " + std::to_string(node));
    return false;
  }
  MainGameController* main = MainGameController::Instance();
  SceneController* scenes = SceneController::Instance();
  if (!main || !scenes) {
    qv::Log::error("battle: the start-up controllers are missing");
    return false;
  }
  // A node beyond the player's progress is still opened; it gets a warning and nothing more.
  if (node > UserInfo::Node)
    qv::Log::warning("battle: node " + std::to_string(node) + " is not open for this player (" +
                     std::to_string(UserInfo::Node) + "); the server will not take its result");
  // The battle reads these three when it starts, so they are set before the scene is loaded.
  main->CurrentNodeCampaign = node;
  main->CurrentListBoss = info->GetListBossId();
  main->TurnOfGame = info->MaxTurn;
  qv::Log::info("battle: node " + std::to_string(node) + " opened from the command line");
  scenes->LoadScene(GameConstant::SCENE_CAMPAIGN);
  return true;
}
