#pragma once

#include "engine/core/Singleton.h"
#include "game/services/DataPopUp.h"
#include "game/services/PopUpAlert.h"

namespace qv {
class GameObject;
}

// The one alert of the game, kept across scene changes so any scene can raise it.
class PopUpController : public qv::Singleton<PopUpController> {
 public:
  using DataPopUp = ::DataPopUp;

  // Makes the controller with its alert layer (hidden) at the active scene's root.
  static PopUpController* Create();

  void ShowAlert(const DataPopUp& dataPopUp);
  void HidePopUp();
  // True when no alert is open; screens ignore taps while it is false.
  bool CanAction() const;

  // The alert layer (its own canvas, above every screen).
  qv::GameObject* canvasPopup = nullptr;
  ::PopUpAlert* PopUpAlert = nullptr;

  // Above the loading screen: a failed reconnect raises its alert while that screen is up.
  static constexpr int kAlertSortingOrder = 1100;
};
