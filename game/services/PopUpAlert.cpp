/*
 * Fills the alert from a DataPopUp and wires its button to the stored callback; a press on the
 * popup itself hides it through PopUpController when canClose allows. Widgets left null are
 * skipped.
 */
#include "game/services/PopUpAlert.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/PopUpController.h"

void PopUpAlert::InitPopUp(const DataPopUp& data) {
  callBackClose = data.Callback;
  if (textTitle) textTitle->setText(data.Title);
  if (textInfo) {
    textInfo->setText(data.Info);
    textInfo->color = data.ColorText;
  }
  if (textButton) textButton->setText(data.ButtonText);
  canClose = data.CanClose;
  if (btnClose) {
    // The popup can be filled repeatedly; without this, one click would run the callback once per
    // earlier fill.
    btnClose->onClick().removeAllListeners();
    btnClose->onClick().addListener([this] {
      // Copied first: the callback may show another alert, which replaces callBackClose.
      if (auto callback = callBackClose) callback();
    });
  }
}

void PopUpAlert::onPointerDown(const qv::PointerEventData&) {
  if (!canClose) return;
  qv::Log::info("OnPointerDown HidePopUp");
  if (PopUpController* controller = PopUpController::Instance()) controller->HidePopUp();
}
