/*
 * Builds the settings popup in code and ties its controls to GameSettings. Build creates the
 * shade, panel and rows and leaves the popup hidden; Open shows it, connects the handlers if that
 * has not happened yet, and loads the current values. A control writes to GameSettings, and the
 * switches then call Refresh, so what they show is read back from the settings instead of being
 * kept here. The file's helper functions give all rows the same layout.
 */
#include "game/screens/SettingsPopup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/HomeArt.h"
#include "game/screens/SettingsSlider.h"
#include "game/services/GameSettings.h"
#include "game/services/MainGameController.h"
#include "game/services/SoundController.h"

namespace {

// Sizes and positions are in canvas units, measured from the panel's middle. Labels span x -540 to
// -40 and controls 60 to 540, which keeps both inside the panel's 650 on each side.
constexpr qv::Vec2 kPanelSize{1300, 1640};
constexpr float kLabelX = -290, kControlX = 300;
constexpr qv::Vec2 kLabelSize{500, 110};
constexpr qv::Vec2 kControlSize{480, 110};
constexpr float kRowTop = 430, kRowStep = 180;
constexpr float kKnobWidth = 64;

const qv::Color kPanelFallback{0.1f, 0.12f, 0.3f, 0.97f};
const qv::Color kTrack{0.05f, 0.06f, 0.12f, 0.9f};
const qv::Color kFill{0.3f, 0.75f, 1.0f, 1};
const qv::Color kOn{0.26f, 0.63f, 0.28f, 1};
const qv::Color kOff{0.45f, 0.47f, 0.5f, 1};
const qv::Color kLabel{1, 1, 1, 1};

qv::GameObject* element(const std::string& name, qv::Transform& parent, qv::Vec2 size,
                        qv::Vec2 position) {
  qv::GameObject* go = qv::GameObject::create(name, &parent);
  // A second RectTransform is not added when the new object already has one.
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->setFixed({0.5f, 0.5f}, size, position);
  return go;
}

// A solid coloured rectangle. It lets presses through unless raycast is set, so fills and knobs do
// not take them from the track beneath.
qv::Image* plain(qv::GameObject* go, qv::Color color, bool raycast = false) {
  auto* image = go->addComponent<qv::Image>();
  image->sprite = HomeArt::Solid();
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

qv::Text* text(const std::string& name, qv::Transform& parent, qv::Vec2 size, qv::Vec2 position,
               float fontSize, qv::Text::Align align = qv::Text::Align::Center) {
  auto* t = element(name, parent, size, position)->addComponent<qv::Text>();
  t->fontSize = fontSize;
  t->align = align;
  t->valign = qv::Text::VAlign::Middle;
  t->outline = true;
  // Text takes no presses, so a caption does not block the button it lies on.
  t->raycastTarget = false;
  t->color = kLabel;
  return t;
}

// Row 0 is at 430 and each further row 180 lower: row 4 is at -290, and row 5, used for the
// version line, at -470.
float rowY(int row) {
  return kRowTop - kRowStep * static_cast<float>(row);
}

void label(qv::Transform& panel, int row, const std::string& caption) {
  text("Label" + caption, panel, kLabelSize, {kLabelX, rowY(row)}, 60, qv::Text::Align::Left)
      ->setText(caption);
}

// The track carries the SettingsSlider and is the only part that takes presses. Fill and knob are
// its children, and the slider moves them from its value. The fill has the track's full size,
// because fillAmount, not its width, shows the value.
SettingsSlider* slider(qv::Transform& panel, int row, const std::string& name) {
  qv::GameObject* track = element(name, panel, {kControlSize.x, 44}, {kControlX, rowY(row)});
  plain(track, kTrack, true);
  auto* s = track->addComponent<SettingsSlider>();
  qv::GameObject* fill = element("Fill", track->transform(), {kControlSize.x, 44}, {0, 0});
  s->fill = plain(fill, kFill);
  s->fill->type = qv::Image::Type::Filled;
  qv::GameObject* knob = element("Knob", track->transform(), {kKnobWidth, 96}, {0, 0});
  plain(knob, qv::Color::white());
  s->knob = knob->getComponent<qv::RectTransform>();
  return s;
}

// Creates the button and stores its caption through the pointer, which must not be null. The grey
// colour and empty caption last until Refresh calls showSwitch.
qv::Button* toggle(qv::Transform& panel, int row, const std::string& name, qv::Text** caption) {
  qv::GameObject* go =
      element(name, panel, {kControlSize.x * 0.6f, kControlSize.y}, {kControlX, rowY(row)});
  plain(go, kOff, true);
  auto* b = go->addComponent<qv::Button>();
  *caption = text("Caption", go->transform(), {kControlSize.x * 0.6f, kControlSize.y}, {0, 0}, 56);
  return b;
}

void showSwitch(qv::Button* button, qv::Text* caption, bool on, const std::string& onText,
                const std::string& offText) {
  if (caption) caption->setText(on ? onText : offText);
  if (button)
    if (auto* image = button->gameObject()->getComponent<qv::Image>())
      image->color = on ? kOn : kOff;
}

}  // namespace

SettingsPopup* SettingsPopup::Build(qv::Transform& canvas) {
  // The shade over the whole screen: it takes every press outside the panel.
  qv::GameObject* root = qv::GameObject::create("SettingsPopup", &canvas);
  auto* rect = root->getComponent<qv::RectTransform>();
  if (!rect) rect = root->addComponent<qv::RectTransform>();
  // Stretched over its parent, unlike the fixed-size elements, so the shade follows the canvas
  // size.
  rect->setStretch();
  plain(root, qv::Color{0, 0, 0, 0.6f}, true);
  auto* popup = root->addComponent<SettingsPopup>();

  qv::GameObject* panelGo = element("Panel", root->transform(), kPanelSize, {0, 0});
  auto* image = panelGo->addComponent<qv::Image>();
  image->raycastTarget = true;
  // Tries two pictures in turn. With neither, the image has no sprite and is tinted with the dark
  // fallback colour; a found picture gets white, which leaves its own colours unchanged.
  image->sprite = HomeArt::Sprite("bgPopupNode");
  if (!image->sprite) image->sprite = HomeArt::Sprite("popup");
  image->color = image->sprite ? qv::Color::white() : kPanelFallback;
  // Slicing keeps the corners unstretched and is of use only for a sprite that defines a border.
  if (image->sprite && image->sprite->hasBorder()) image->type = qv::Image::Type::Sliced;
  qv::Transform& panel = panelGo->transform();
  popup->panel = &panel;

  text("Title", panel, {900, 140}, {0, 620}, 84)->setText("Settings");
  label(panel, 0, "Music");
  popup->sliderMusic = slider(panel, 0, "SliderMusic");
  label(panel, 1, "Effects");
  popup->sliderEffects = slider(panel, 1, "SliderEffects");
  label(panel, 2, "Hint");
  popup->btnHint = toggle(panel, 2, "BtnHint", &popup->txtHint);
  label(panel, 3, "High contrast");
  popup->btnHighContrast = toggle(panel, 3, "BtnHighContrast", &popup->txtHighContrast);
  label(panel, 4, "Battle speed");
  popup->btnSpeed = toggle(panel, 4, "BtnSpeed", &popup->txtSpeed);
  popup->txtVersion = text("Version", panel, {1100, 80}, {0, rowY(5)}, 44);

  qv::GameObject* close = element("BtnClose", panel, {360, 150}, {0, -630});
  auto* closeImage = close->addComponent<qv::Image>();
  closeImage->sprite = HomeArt::Sprite("button_ok");
  // Without the button picture, a green area with an "OK" caption stands in for it.
  closeImage->color = closeImage->sprite ? qv::Color::white() : kOn;
  popup->btnClose = close->addComponent<qv::Button>();
  if (!closeImage->sprite)
    text("Caption", close->transform(), {360, 150}, {0, 0}, 56)->setText("OK");

  root->setActive(false);
  return popup;
}

void SettingsPopup::awake() {
  wire();
}

// Called from both awake and Open, so the controls work whichever runs first. The flag keeps a
// second call from adding the listeners twice; a doubled switch listener would flip the setting
// and flip it straight back.
void SettingsPopup::wire() {
  if (wired_) return;
  wired_ = true;
  // Makes a slider handler around one GameSettings setter, so music and effects share the same
  // steps. The setter is captured by value, as the returned handler outlives this call.
  auto volume = [](void (*set)(int32_t, bool)) {
    return [set](int32_t value, bool final) {
      set(value, final);  // stored at once, sent when the slider is let go
      if (SoundController* sound = SoundController::Instance()) sound->ApplyVolumes();
    };
  };
  if (sliderMusic) sliderMusic->onChanged = volume(&GameSettings::SetMusicVolume);
  if (sliderEffects) sliderEffects->onChanged = volume(&GameSettings::SetEffectsVolume);
  if (btnHint)
    btnHint->onClick().addListener([this] {
      // Flips the stored value, not the caption, and then redraws from it.
      GameSettings::SetHint(!GameSettings::Hint());
      Refresh();
    });
  if (btnHighContrast)
    btnHighContrast->onClick().addListener([this] {
      GameSettings::SetHighContrast(!GameSettings::HighContrast());
      Refresh();
    });
  if (btnSpeed)
    btnSpeed->onClick().addListener([this] {
      // Any speed other than 2 switches to 2, and 2 goes back to 1.
      GameSettings::SetBattleSpeed(GameSettings::BattleSpeed() == 2 ? 1 : 2);
      Refresh();
    });
  if (btnClose) btnClose->onClick().addListener([this] { Close(); });
}

void SettingsPopup::Open() {
  gameObject()->setActive(true);
  // Has to come before the user can press anything; it does nothing when awake has already run it.
  wire();
  Refresh();
}

void SettingsPopup::Close() {
  gameObject()->setActive(false);
}

bool SettingsPopup::IsOpen() const {
  return gameObject()->activeInHierarchy();
}

// SetValue does not call onChanged, so loading the sliders here does not write the volumes back to
// the settings.
void SettingsPopup::Refresh() {
  if (sliderMusic) sliderMusic->SetValue(GameSettings::MusicVolume());
  if (sliderEffects) sliderEffects->SetValue(GameSettings::EffectsVolume());
  showSwitch(btnHint, txtHint, GameSettings::Hint(), "On", "Off");
  showSwitch(btnHighContrast, txtHighContrast, GameSettings::HighContrast(), "On", "Off");
  showSwitch(btnSpeed, txtSpeed, GameSettings::BattleSpeed() == 2, "2x", "1x");
  if (txtVersion) txtVersion->setText(VersionText());
}

std::string SettingsPopup::VersionText() {
  std::string app = MainGameController::AppVersion;
  // The platform's own version is used when the game has not set AppVersion.
  if (app.empty()) app = qv::Application::version();
  const std::string& content = MainGameController::ContentVersion;
  // The escaped bytes are a middle dot in UTF-8. The space after them must stay: a C directly
  // behind \xB7 would be read as another hex digit. substr also accepts a hash shorter than 8
  // characters.
  return "App " + app + "  \xC2\xB7  Content " + (content.empty() ? "-" : content.substr(0, 8));
}
