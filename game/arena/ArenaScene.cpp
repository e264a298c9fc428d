/*
 * Sets up an arena match and passes the opponent's steps to its board. Build makes the objects
 * from a scene description when one is found and in code otherwise, sets the atlases, connects the
 * server client, and only then switches the objects on. Complete works on the manager afterwards
 * and fills in just the parts it still lacks, so a described scene and a code-made one end up with
 * the same set. Dispatch and TakeEarlySteps share one queue, which holds steps that arrive while
 * no board manager exists.
 */
#include "game/arena/ArenaScene.h"

#include <algorithm>
#include <memory>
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
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextMesh.h"
#include "game/arena/ArenaGameManager.h"
#include "game/battle/BattleInterface.h"
#include "game/battle/BattleScene.h"
#include "game/battle/PlayerController.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/board/GameLogicBasic.h"
#include "game/services/GameContent.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/ServerCommand.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

namespace {

// Looks at direct children only and returns the first with that name. A null parent gives null.
qv::Transform* findChild(qv::Transform* parent, const char* name) {
  if (!parent) return nullptr;
  for (qv::Transform* c : parent->children())
    if (c->gameObject()->name() == name) return c;
  return nullptr;
}

// The named child of the manager's object when the scene has it, else a new one.
qv::Transform* anchor(qv::Transform*& field, const char* name, qv::Transform* top) {
  // The field is the manager's own pointer, taken by reference. A pointer that is already set wins
  // over the name lookup, so a second call changes nothing.
  if (!field) field = findChild(top, name);
  if (!field) field = &qv::GameObject::create(name, top)->transform();
  return field;
}

// Null from here, whether the main controller, the bundle or the scene is absent, makes Build fall
// back to the scene made in code.
std::shared_ptr<const qv::SceneDescription> findDescription() {
  MainGameController* main = MainGameController::Instance();
  if (!main) return nullptr;
  for (const char* key : {"ArenaScene", "arenascene"}) {
    auto bundle = main->GetAssetBundleByKey(key);
    if (!bundle) continue;
    auto scenes = qv::SceneDescription::fromBundle(*bundle);
    if (!scenes) {
      qv::Log::error("arena scene bundle " + std::string(key) + ": " + scenes.error());
      // A bundle that does not parse is logged and passed over, so the second key still gets its
      // turn.
      continue;
    }
    // A bundle may hold several scenes, so the match is by scene name. A bundle without the arena
    // scene also leads on to the next key. The returned shared pointer keeps the description alive
    // once this list is gone.
    for (const auto& d : *scenes)
      if (d->name() == GameConstant::SCENE_ARENA) return d;
  }
  return nullptr;
}

// The turn banner: a text in the world, moved in from the right at every turn.
void buildBanner(ArenaGameManager& m, qv::Transform* top) {
  qv::Transform* effect = findChild(top, "EffectTurn");
  if (!effect) effect = &qv::GameObject::create("EffectTurn", top)->transform();
  qv::Transform* label = findChild(effect, "txtInfoTurn");
  if (!label) label = &qv::GameObject::create("txtInfoTurn", effect)->transform();
  auto* text = label->gameObject()->getComponent<qv::TextMesh>();
  // Size, outline and sorting are set only on a text made here; one that came with the scene keeps
  // its own look.
  if (!text) {
    text = label->gameObject()->addComponent<qv::TextMesh>();
    text->fontSize = 0.6f;
    text->outline = true;
    text->setSortingLayerName("Popup");
    text->setSortingOrder(30);
  }
  // A dark plate behind the words, from the battle atlas, when it has one.
  if (m.GamePlayAtlas && !findChild(effect, "Plate"))
    if (auto plate = m.GamePlayAtlas->getSprite("turn_banner")) {
      qv::GameObject* go = qv::GameObject::create("Plate", effect);
      auto* r = go->addComponent<qv::SpriteRenderer>();
      r->sprite = plate;
      r->setSortingLayerName("Popup");
      // One below the text's order of 30 on the same layer, which keeps the plate behind the
      // words.
      r->setSortingOrder(29);
    }
  // The banner waits at its starting x, switched off, until a turn shows it.
  effect->setPosition({ArenaGameManager::kBannerX, 0, 0});
  effect->gameObject()->setActive(false);
  m.txtInfoTurn = text;
  m.transformEffectTurn = effect;
}

}  // namespace

void ArenaScene::Register(qv::SceneManager& scenes) {
  scenes.registerScene(GameConstant::SCENE_ARENA, [](qv::Scene& scene) { Build(scene); });
}

void ArenaScene::RegisterComponents(qv::ComponentRegistry& registry) {
  registry.add<ArenaGameManager>("ArenaGameManager");
}

ArenaGameManager* ArenaScene::FromDescription(const qv::SceneDescription& description,
                                              const qv::TemplateStore& store, qv::Scene& scene) {
  qv::GameObject* holder = BattleScene::InstantiateRoots(description, store, scene,
                                                         GameConstant::SCENE_ARENA, "arena scene");
  if (!holder) return nullptr;
  ArenaGameManager* manager = nullptr;
  // Only the holder's direct children are searched, and Build relies on this when it takes the
  // manager's parent as the holder. The assignment in the condition leaves manager null when no
  // child has the component.
  for (qv::Transform* child : holder->transform().children())
    if ((manager = child->gameObject()->getComponent<ArenaGameManager>())) break;
  if (!manager) {
    qv::Log::error("arena scene " + description.file() + " has no ArenaGameManager");
    // The objects already made go away with the holder, so the scene Build then makes in code does
    // not stand beside a half-used one.
    qv::destroy(holder);
  }
  return manager;
}

ArenaGameManager* ArenaScene::Build(qv::Scene& scene) {
  qv::AssetLibrary* library = GameContent::LoadContent();
  qv::Log::info("ArenaScene: team " + std::to_string(ArenaGameStatic::ArenaListMonster.size()) +
                " monsters, opponent " + std::to_string(ArenaGameStatic::OpponentSFSId) +
                ", turn " + std::to_string(ArenaGameStatic::SfsIdTurn));
  ArenaGameManager* manager = nullptr;
  // The object to switch on at the end: the holder for a described scene, the manager's own object
  // for one made in code.
  qv::GameObject* activate = nullptr;
  if (auto description = findDescription()) {
    qv::TemplateStore store;
    manager = FromDescription(*description, store, scene);
    if (manager) activate = manager->transform().parent()->gameObject();
  }
  if (!manager) {
    qv::Log::info("arena scene made in code");
    qv::GameObject* root = qv::GameObject::create(GameConstant::SCENE_ARENA, scene);
    // A pool that already exists is reused; a second one is not made beside it.
    if (!BoardPool::Current())
      qv::GameObject::create("PoolManager", &root->transform())->addComponent<CodeBoardPool>();
    // The manager's object stays inactive until its fields are set, so that awake sees them.
    qv::GameObject* holder = qv::GameObject::create("ArenaGameManager", &root->transform());
    holder->setActive(false);
    manager = holder->addComponent<ArenaGameManager>();
    activate = holder;
  }
  // An atlas the library does not have leaves the manager's field as it was, so one set by the
  // description survives. This comes before activation, so awake sees the atlases too.
  if (library) {
    if (auto atlas = library->atlas("GamePlayAtlas")) manager->GamePlayAtlas = atlas;
    if (auto atlas = library->atlas("MainSpriteAtlas")) manager->MainAtlas = atlas;
  }
  // Steps kept from an earlier scene are not this match's; those that came before this scene
  // are handed on now (they reach the manager once it has started).
  TakeEarlySteps();
  // The order matters. The old steps are dropped first, then the receiver is set, then the flush
  // sends the waiting messages through it. Dropping the queue after the flush would lose this
  // match's own first steps, since Dispatch queues them while no board is alive.
  if (auto* client = GameServerClient::Instance()) {
    client->ArenaMessageReceiver = &Dispatch;
    client->FlushArenaMessages();
  }
  activate->setActive(true);
  // In a code-made scene this is the object switched on just above. In a described one the
  // manager's object can be inactive itself under an active holder, so it gets its own call.
  manager->gameObject()->setActive(true);
  return manager;
}

// Each part is made only where its field is still empty, so whatever the scene brought is kept.
// The anchors come first because the layout and the health bars are placed by them.
void ArenaScene::Complete(ArenaGameManager& m) {
  qv::Transform* top = &m.transform();
  // Needed before the bars: the height of the opponent's bar is limited by this helper's
  // TopWorldPoint.
  if (!CameraHelper::Instance()) {
    auto* helper = qv::GameObject::create("CameraHelper")->addComponent<CameraHelper>();
    helper->Measure();
  }
  if (!m.transformTopView) {
    anchor(m.transformTopView, "TopView", top);
    if (!m.transformTopView->gameObject()->getComponent<qv::SpriteRenderer>())
      m.transformTopView->gameObject()->addComponent<qv::SpriteRenderer>();
  }
  // Also covers a TopView linked by the scene whose renderer has no sprite yet. A sprite already
  // there is not replaced.
  if (auto* r = m.transformTopView->gameObject()->getComponent<qv::SpriteRenderer>())
    if (!r->sprite && m.GamePlayAtlas) r->sprite = m.GamePlayAtlas->getSprite("backdrop");
  anchor(m.transformGrid, "Grid", top);
  anchor(m.transformBlocker, "Blockers", top);
  anchor(m.opponentContainer, "OpponentContainer", top);
  anchor(m.petContainer, "PetContainer", top);
  anchor(m.opponentPosition, "OpponentPosition", top);
  anchor(m.LineCenter, "LineCenter", top);
  // Only a warning found or made here is switched off; one the scene linked keeps its state.
  if (!m.transformEffectWarning) {
    anchor(m.transformEffectWarning, "EffectWarning", top);
    m.transformEffectWarning->gameObject()->setActive(false);
  }
  if (!m.spriteFullMask) {
    qv::Transform* mask = findChild(top, "FullMask");
    if (!mask) mask = &qv::GameObject::create("FullMask", top)->transform();
    m.spriteFullMask = mask->gameObject()->getComponent<qv::SpriteRenderer>();
    if (!m.spriteFullMask)
      m.spriteFullMask = mask->gameObject()->addComponent<qv::SpriteRenderer>();
    mask->gameObject()->setActive(false);
  }
  BattleInterface::Layout(m, top);
  // Both teams are the same size: the opponent's row stands as the party's, mirrored above.
  if (m.opponentContainer && m.petContainer)
    m.opponentContainer->setLocalScale(m.petContainer->localScale());
  qv::Transform* canvas = BattleInterface::Canvas(top);
  if (!m.PlayerController)
    m.PlayerController = BattleInterface::BuildHealthBar(m, canvas, "PlayerHealth",
                                                         BattleInterface::BoardTop() + 0.16f);
  if (!m.OpponentController) {
    CameraHelper* cam = CameraHelper::Instance();
    const float topY = cam ? cam->TopWorldPoint : 5.0f;
    // The bar sits 1.9 above the opponent's row but at least 0.45 below the top edge. With a top
    // of 5.0, a row at 2.0 gives 3.9, while a row at 3.0 would give 4.9 and is held at 4.55.
    const float y = std::min(m.opponentPosition->position().y + 1.9f, topY - 0.45f);
    m.OpponentController = BattleInterface::BuildHealthBar(m, canvas, "OpponentHpBar", y);
    // The opponent's bar in the opponent's colour (a tint where the atlas has no picture for it).
    const bool drawn = m.GamePlayAtlas && m.GamePlayAtlas->getSprite("opponentHp");
    // With the picture in the atlas the bar is only given its name; otherwise the image is tinted,
    // if the bar has one.
    if (drawn)
      m.OpponentController->barSprite = "opponentHp";
    else if (m.OpponentController->imageHpBar)
      m.OpponentController->imageHpBar->color = qv::Color{1.0f, 0.6f, 0.3f, 1.0f};
  }
  if (!m.txtInfoTurn) buildBanner(m, top);
  if (!m.popUp) m.popUp = BattleInterface::BuildPopup(m, m.MainAtlas, top, canvas->gameObject());
}

namespace {
// The opponent's steps that came before the arena manager was there.
std::vector<std::pair<std::string, qv::proto::Object>>& earlySteps() {
  // Made on the first call and kept until the program ends, so steps outlive the scene they
  // arrived in. That is why Build empties it before a new match.
  static std::vector<std::pair<std::string, qv::proto::Object>> steps;
  return steps;
}
}  // namespace

std::vector<std::pair<std::string, qv::proto::Object>> ArenaScene::TakeEarlySteps() {
  std::vector<std::pair<std::string, qv::proto::Object>> out;
  // The swap empties the queue in the same move, so each step is handed out once, in order of
  // arrival.
  out.swap(earlySteps());
  return out;
}

void ArenaScene::Dispatch(const std::string& text, const qv::proto::Object& data) {
  GameLogicBasic* board = GameLogicBasic::Instance();
  if (!board) {
    qv::Log::warning("arena: no board for the opponent's " + text + " yet; it is kept");
    // The step is copied, so it does not depend on the caller's data. At 1024 held steps the queue
    // takes no more, which keeps the earliest ones as an unbroken run.
    if (earlySteps().size() < 1024) earlySteps().emplace_back(text, data);
    return;
  }
  // With a board alive, a text that matches none of these four commands is ignored without a log
  // line.
  if (text == ServerCommand::SEND_ARENA_DATA_START) {
    board->OnReceiveDataStart(data);
  } else if (text == ServerCommand::SEND_ARENA_DATA_DRAG) {
    board->OnReceiveDataDrag(data);
  } else if (text == ServerCommand::SEND_ARENA_DATA_UP) {
    board->OnReceiveDataUp(data);
  } else if (text == ServerCommand::SEND_ARENA_DATA_HASH) {
    board->OnReceiveDataHash(data);
  }
}

std::string ArenaScene::TurnText(bool myTurn) {
  return myTurn ? GameUtilities::AppendColor("Your Turn", "#FFFF00")
                : GameUtilities::AppendColor("Opponent Turn", "#FF0000");
}

int32_t ArenaScene::MyLevel(int32_t monsterId) {
  if (!UserInfo::ListMonster) return 0;
  auto it = UserInfo::ListMonster->find(monsterId);
  // The condition groups as (found and not null) ? level : 0, so an entry holding a null monster
  // counts as level 0, just like a missing one.
  return it != UserInfo::ListMonster->end() && it->second ? it->second->GetLevel() : 0;
}
