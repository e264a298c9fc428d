#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"
#include "game/services/DataPopUp.h"

namespace qv {
class Button;
class Text;
}  // namespace qv

// The alert itself: a full-screen backdrop with a panel of title, text and one button. Presses
// on the button go to the button; a press anywhere else on the alert reaches this component.
class PopUpAlert : public qv::Component, public qv::IPointerDownHandler {
 public:
  void InitPopUp(const DataPopUp& data);

  void onPointerDown(const qv::PointerEventData& data) override;

  qv::Text* textInfo = nullptr;
  qv::Text* textTitle = nullptr;
  qv::Button* btnClose = nullptr;
  qv::Text* textButton = nullptr;
  std::function<void()> callBackClose;
  bool canClose = true;
};
