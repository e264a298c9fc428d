#include "game/arena/ArenaScene.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/assets/AssetLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/HeroController.h"
#include "game/board/GameLogicBasic.h"
#include "game/services/GameContent.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameUtilities.h"

namespace tween = qv::tween;

namespace {

constexpr int kTeamSize = 5;
constexpr float kFigureSpacing = 1.05f;
constexpr float kMyRowY = -2.6f;
constexpr float kOpponentRowY = 1.6f;
constexpr float kBannerStartX = 10.0f;

void buildTeams(qv::Transform& root) {
  auto factory = std::make_shared<TemplatePoolFactory>();
  MainGameController* main = MainGameController::Instance();
  std::shared_ptr<qv::ContentBundle> bundle = main ? main->MainAssetBundle : nullptr;
  const std::vector<int32_t>& ids = ArenaGameStatic::ArenaListMonster;
  for (int side = 0; side < 2; ++side) {
    const bool mine = side == 0;
    qv::GameObject* row = qv::GameObject::create(mine ? "PetContainer" : "OpponentContainer",
                                                 &root.gameObject()->transform());
    for (int i = 0; i < kTeamSize && i < static_cast<int>(ids.size()); ++i) {
      const std::string name = "Hero" + std::to_string(ids[std::size_t(i)]);
      std::shared_ptr<const qv::ObjectTemplate> tmpl =
          bundle ? factory->LoadFromBundle(*bundle, name) : nullptr;
      HeroController* figure =
          BattleFigures::CreateFigure(factory->Store(), tmpl.get(), name, &row->transform());
      if (!figure) continue;
      figure->ForceInitAnimation(nullptr, nullptr, "Pet",
                                 mine ? ArenaScene::MyLevel(ids[std::size_t(i)]) : 1);
      const float x = (static_cast<float>(i) - 2.0f) * kFigureSpacing;
      figure->transform().setPosition({x, mine ? kMyRowY : kOpponentRowY, 0});
      // The opponent's side faces the player's.
      figure->transform().setLocalScale({mine ? 1.0f : -1.0f, 1.0f, 1.0f});
    }
  }
}

void showBanner(qv::Transform& root) {
  qv::GameObject* effect = qv::GameObject::create("EffectTurn", &root.gameObject()->transform());
  qv::GameObject* label = qv::GameObject::create("txtInfoTurn", &effect->transform());
  auto* text = label->addComponent<qv::TextMesh>();
  text->fontSize = 0.55f;
  text->outline = true;
  text->setSortingLayerName("Popup");
  ArenaGameStatic::AllowTurn = ArenaGameStatic::SfsIdTurn == UserInfo::MySfsId;
  text->setText(ArenaScene::TurnText(ArenaGameStatic::AllowTurn));
  effect->transform().setPosition({kBannerStartX, 0, 0});
  qv::ObjRef<qv::GameObject> banner(effect);
  tween::moveX(effect->transform(), 0, 1.0f).setEase(qv::Ease::InOutBack).onComplete([banner] {
    tween::delayedCall(1.0f, [banner] {
      if (qv::GameObject* b = banner.get()) b->setActive(false);
    });
  });
}

}  // namespace

void ArenaScene::Register(qv::SceneManager& scenes) {
  scenes.registerScene(GameConstant::SCENE_ARENA, [](qv::Scene& scene) { Build(scene); });
}

void ArenaScene::Build(qv::Scene& scene) {
  qv::AssetLibrary* library = GameContent::LoadContent();
  qv::GameObject* root = qv::GameObject::create(GameConstant::SCENE_ARENA, scene);
  qv::Log::info("ArenaScene: team " + std::to_string(ArenaGameStatic::ArenaListMonster.size()) +
                " monsters, opponent " + std::to_string(ArenaGameStatic::OpponentSFSId) +
                ", turn " + std::to_string(ArenaGameStatic::SfsIdTurn));
  if (library) {
    if (auto atlas = library->atlas("GamePlayAtlas")) {
      if (auto backdrop = atlas->getSprite("backdrop")) {
        qv::GameObject* back = qv::GameObject::create("TopView", &root->transform());
        auto* sprite = back->addComponent<qv::SpriteRenderer>();
        sprite->sprite = backdrop;
        sprite->setSortingOrder(-100);
        back->transform().setPosition({0, 1.0f, 0});
      }
    }
  }
  buildTeams(root->transform());
  showBanner(root->transform());
  if (auto* client = GameServerClient::Instance()) client->ArenaMessageReceiver = &Dispatch;
}

void ArenaScene::Dispatch(const std::string& text, const qv::proto::Object& data) {
  GameLogicBasic* board = GameLogicBasic::Instance();
  if (!board) {
    qv::Log::warning("arena: no board for the opponent's " + text);
    return;
  }
  if (text == ServerCommand::SEND_ARENA_DATA_START) {
    board->OnReceiveDataStart(data);
  } else if (text == ServerCommand::SEND_ARENA_DATA_DRAG) {
    board->OnReceiveDataDrag(data);
  } else if (text == ServerCommand::SEND_ARENA_DATA_UP) {
    board->OnReceiveDataUp(data);
  }
}

std::string ArenaScene::TurnText(bool myTurn) {
  return myTurn ? GameUtilities::AppendColor("Your Turn", "#FFFF00")
                : GameUtilities::AppendColor("Opponent Turn", "#FF0000");
}

int32_t ArenaScene::MyLevel(int32_t monsterId) {
  if (!UserInfo::ListMonster) return 0;
  auto it = UserInfo::ListMonster->find(monsterId);
  return it != UserInfo::ListMonster->end() && it->second ? it->second->GetLevel() : 0;
}
