/*
 * Tells the component registry which service components templates may name and how to fill their
 * fields. Register adds each class under a string name and attaches setters; when a field is
 * filled, its setter receives the component or object and stores the pointer in the matching
 * member. The UI headers are needed here because the casts in the setters require complete types,
 * which the service headers only forward-declare.
 */
#include "game/services/ServiceComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/services/AdvertisingController.h"
#include "game/services/AnalyticsController.h"
#include "game/services/MainGameController.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/PoolManager.h"
#include "game/services/PopUpAlert.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"

namespace {

// A setter for a reference field typed T.
template <class C, class T>
auto refTo(T* C::*member) {
  // The member pointer is captured by value, so the setter stays usable after Register returns. T
  // comes from the field's type: a Button given for a Text field casts to null, which is stored
  // and logged, while an empty reference stores null without a message. A field typed Graphic
  // accepts its subclasses.
  return [member](C& c, const qv::FieldValue& v) {
    c.*member = dynamic_cast<T*>(v.component);
    if (v.component && !(c.*member)) qv::Log::error("template reference of the wrong kind");
  };
}

}  // namespace

// The quoted names are plain strings that the compiler does not check against the members, so
// renaming a member leaves them as they are.
void ServiceComponents::Register(qv::ComponentRegistry& registry) {
  using qv::FieldType;
  registry.add<MainGameController>("MainGameController");
  registry.add<SceneController>("SceneController")
      .field("txtStatus", FieldType::ComponentRef, refTo(&SceneController::txtStatus), "Text")
      // An Image or a RawImage: the template names which.
      .field("rawImageSlider", FieldType::ComponentRef, refTo(&SceneController::rawImageSlider))
      .field("textMemory", FieldType::ComponentRef, refTo(&SceneController::textMemory), "Text")
      .field("canvasGroup", FieldType::ComponentRef, refTo(&SceneController::canvasGroup),
             "CanvasGroup");
  registry.add<PoolManager>("PoolManager");
  registry.add<PopUpController>("PopUpController")
      .field("canvasPopup", FieldType::Object,
             [](PopUpController& c, const qv::FieldValue& v) { c.canvasPopup = v.object; })
      .field(
          "PopUpAlert", FieldType::ComponentRef,
          [](PopUpController& c, const qv::FieldValue& v) {
            // Here PopUpAlert in the cast names the type, since this lambda is outside
            // PopUpController; after "c." it names the member.
            c.PopUpAlert = dynamic_cast<PopUpAlert*>(v.component);
          },
          "PopUpAlert");
  // callBackClose is not registered, so it is set from code, while canClose is bound directly
  // through its member pointer.
  registry.add<PopUpAlert>("PopUpAlert")
      .field("textInfo", FieldType::ComponentRef, refTo(&PopUpAlert::textInfo), "Text")
      .field("textTitle", FieldType::ComponentRef, refTo(&PopUpAlert::textTitle), "Text")
      .field("btnClose", FieldType::ComponentRef, refTo(&PopUpAlert::btnClose), "Button")
      .field("textButton", FieldType::ComponentRef, refTo(&PopUpAlert::textButton), "Text")
      .member("canClose", &PopUpAlert::canClose);
  registry.add<MaskHandleEvent>("MaskHandleEvent")
      .field("SpriteMask", FieldType::ComponentRef, refTo(&MaskHandleEvent::SpriteMask),
             "SpriteRenderer");
  registry.add<AdvertisingController>("AdvertisingController");
  registry.add<AnalyticsController>("AnalyticsController");
}
