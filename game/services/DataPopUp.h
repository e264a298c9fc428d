#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

// What one alert says and does. Reached as PopUpController::DataPopUp too.
struct DataPopUp {
  std::string Title;
  std::string Info;
  qv::Color ColorText = qv::Color::white();
  std::string ButtonText;
  // Run by the alert's one button; the button does not close the alert by itself.
  std::function<void()> Callback;
  // A press on the alert outside its button closes it.
  bool CanClose = true;
};
