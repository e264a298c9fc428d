#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace qv {
class Button;
class Text;
class Transform;
}  // namespace qv
class SettingsSlider;

// The settings screen, opened by the gear on the home screen's counters bar: music and effects
// volumes, the hint after idle, the high-contrast tile palette, the battle speed (1x / 2x), and
// the app's and the content's versions. Every choice is kept in the profile's user
// configuration on the game server (GameSettings); a slider sends once it is let go, a switch at
// once. A full-screen shade under the panel takes the presses meant for the screen below.
class SettingsPopup : public qv::Component {
 public:
  // Builds the popup (hidden) over everything else on the home canvas.
  static SettingsPopup* Build(qv::Transform& canvas);

  SettingsSlider* sliderMusic = nullptr;
  SettingsSlider* sliderEffects = nullptr;
  qv::Button* btnHint = nullptr;
  qv::Button* btnHighContrast = nullptr;
  qv::Button* btnSpeed = nullptr;
  qv::Button* btnClose = nullptr;
  qv::Text* txtHint = nullptr;
  qv::Text* txtHighContrast = nullptr;
  qv::Text* txtSpeed = nullptr;
  qv::Text* txtVersion = nullptr;
  // The panel (the layout test checks everything stays inside it and on the screen).
  qv::Transform* panel = nullptr;

  void Open();
  void Close();
  bool IsOpen() const;
  // Shows the settings as they stand.
  void Refresh();
  // "App 1.0.0 · Content 1a2b3c4d": the app's version and the start of the main bundle's hash
  // (what the content server gave this run; "-" before any was loaded).
  static std::string VersionText();

 protected:
  void awake() override;

 private:
  void wire();
  bool wired_ = false;
};
