#include "app/GameComponents.h"

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/EngineComponents.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/net/NetClient.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "game/arena/ArenaScene.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/GameManagerScene.h"
#include "game/board/BoardComponents.h"
#include "game/effects/NumberImage.h"
#include "game/screens/ArenaController.h"
#include "game/screens/BossIcon.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeController.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/services/AdvertisingController.h"
#include "game/services/GameContent.h"
#include "game/services/GameServerClient.h"
#include "game/services/ServiceComponents.h"
#include "game/services/SoundController.h"

namespace {

using qv::FieldType;
using qv::FieldValue;

// Stands for a component the content names but this build has nothing to do with; its fields are
// accepted and ignored, so the rest of the scene or template still builds.
class InertComponent : public qv::Component {};

// The scene's camera: the engine has one camera, so a scene only sets its view height. The
// backdrop colour is the app's; scenes draw their own backgrounds.
class SceneCamera : public qv::Component {
 public:
  float halfHeight = qv::Camera::kDefaultOrthographicSize;

 protected:
  void awake() override {
    if (qv::Camera* camera = qv::Camera::main(); camera && halfHeight > 0)
      camera->setOrthographicSize(halfHeight);
  }
};

template <class M>
void setRef(M*& member, const FieldValue& v) {
  member = dynamic_cast<M*>(v.component);
  if (v.component && !member) qv::Log::error("template reference of the wrong kind");
}

template <class T>
auto ignore() {
  return [](T&, const FieldValue&) {};
}

}  // namespace

void GameComponents::RegisterGameComponents(qv::ComponentRegistry& registry,
                                            const qv::AssetLibrary& library) {
  qv::registerEngineComponents(registry, library);
  ServiceComponents::Register(registry);
  RegisterBoardComponents(registry);
  BattleFigures::RegisterComponents(registry);
  GameManagerScene::RegisterComponents(registry);

  registry.add<SceneCamera>("Camera")
      .member("halfHeight", &SceneCamera::halfHeight)
      .field("background", FieldType::Color, ignore<SceneCamera>());
  // The start scene's long-lived controllers.
  registry.add<GameServerClient>("GameServerClient");
  registry.add<SoundController>("SoundController");
  // The start scene names the advertising controller by its short name.
  registry.add<AdvertisingController>("AdsController");

  // The home screen and its pages.
  registry.add<HomeController>("HomeController");
  registry.add<CampaignController>("MapController");
  registry.add<MonstersController>("MonstersController");
  registry.add<ArenaController>("ArenaView");
  registry.add<NumberImage>("NumberImage")
      .member("distance", &NumberImage::distance)
      .field(
          "rawImages", FieldType::ComponentList,
          [](NumberImage& c, const FieldValue& v) {
            c.rawImages.clear();
            for (qv::Component* comp : v.components)
              c.rawImages.push_back(dynamic_cast<qv::Image*>(comp));
          },
          "Image");
  registry.add<MonsterIcon>("MonsterIcon")
      .field(
          "numberImage", FieldType::ComponentRef,
          [](MonsterIcon& c, const FieldValue& v) { setRef(c.numberImage, v); }, "NumberImage")
      .field(
          "imageIcon", FieldType::ComponentRef,
          [](MonsterIcon& c, const FieldValue& v) { setRef(c.imageIcon, v); }, "RawImage")
      .field(
          "imageFrame", FieldType::ComponentRef,
          [](MonsterIcon& c, const FieldValue& v) { setRef(c.imageFrame, v); }, "Image")
      // The bar's fill moves as a whole; an Image is kept, any other picture leaves the bar still.
      .field("rawImageFill", FieldType::ComponentRef,
             [](MonsterIcon& c, const FieldValue& v) {
               c.rawImageFill = dynamic_cast<qv::Image*>(v.component);
             })
      .member("deltaWidthBar", &MonsterIcon::deltaWidthBar);
  registry.add<BossIcon>("BossIcon")
      .field(
          "imageIcon", FieldType::ComponentRef,
          [](BossIcon& c, const FieldValue& v) { setRef(c.imageIcon, v); }, "RawImage")
      .field(
          "imageFrame", FieldType::ComponentRef,
          [](BossIcon& c, const FieldValue& v) { setRef(c.imageFrame, v); }, "Image")
      .field(
          "numberImage", FieldType::ComponentRef,
          [](BossIcon& c, const FieldValue& v) { setRef(c.numberImage, v); }, "NumberImage");

  // Our renderer has no per-material shaders to re-bind after a bundle load.
  registry.add<InertComponent>("ReApplyShaders")
      .field("IsFocusBoss", FieldType::Bool, ignore<InertComponent>())
      .field("rawImage", FieldType::ComponentRef, ignore<InertComponent>());
  // The arena's battle is not built yet; its scene still loads, without a manager.
  ArenaScene::RegisterComponents(registry);
}

void GameComponents::SetContent(qv::AssetLibrary* library, qv::Renderer* renderer) {
  GameContent::SetContent(library, renderer);
}
