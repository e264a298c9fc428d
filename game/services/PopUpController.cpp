/*
 * Builds the alert's object tree in code and opens or closes it. Create nests a canvas layer, a
 * full-screen alert with a dimmed backdrop, a centred panel, and the texts and button, and stores
 * the pointers that the other methods use. ShowAlert fills the alert and then activates it,
 * HidePopUp deactivates it, and CanAction derives its answer from the active state, so there is no
 * separate "open" flag to keep in step.
 */
#include "game/services/PopUpController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Reuses a RectTransform the object already has, so it can be called after other components were
// added.
qv::RectTransform* rectOf(qv::GameObject* object) {
  auto* rect = object->getComponent<qv::RectTransform>();
  return rect ? rect : object->addComponent<qv::RectTransform>();
}

qv::Text* makeText(qv::GameObject* parent, const char* name, qv::Vec2 size, qv::Vec2 position,
                   float fontSize) {
  qv::GameObject* object = qv::GameObject::create(name, &parent->transform());
  auto* text = object->addComponent<qv::Text>();
  rectOf(object)->setFixed({0.5f, 0.5f}, size, position);
  text->fontSize = fontSize;
  text->align = qv::Text::Align::Center;
  text->valign = qv::Text::VAlign::Middle;
  return text;
}

}  // namespace

PopUpController* PopUpController::Create() {
  qv::GameObject* root = qv::GameObject::create("PopUpController");
  auto* controller = root->addComponent<PopUpController>();

  qv::GameObject* layer = qv::GameObject::create("CanvasPopup", &root->transform());
  layer->addComponent<qv::Canvas>()->sortingOrder = kAlertSortingOrder;
  rectOf(layer)->setStretch();
  controller->canvasPopup = layer;

  qv::GameObject* alertObject = qv::GameObject::create("PopUpAlert", &layer->transform());
  auto* backdrop = alertObject->addComponent<qv::Image>();
  backdrop->color = qv::Color{0.0f, 0.0f, 0.0f, 0.6f};
  rectOf(alertObject)->setStretch();
  // The leading :: is needed because inside this class the plain name PopUpAlert finds the data
  // member, not the type.
  auto* alert = alertObject->addComponent<::PopUpAlert>();
  controller->PopUpAlert = alert;

  qv::GameObject* panel = qv::GameObject::create("Panel", &alertObject->transform());
  panel->addComponent<qv::Image>()->color = qv::Color{0.16f, 0.18f, 0.24f, 1.0f};
  rectOf(panel)->setFixed({0.5f, 0.5f}, {1100, 720});

  // Offsets are from the panel's centre, whose half height is 360: the title spans 195 to 305, the
  // text -110 to 190 and the button -295 to -165, so they do not overlap.
  alert->textTitle = makeText(panel, "Title", {1000, 110}, {0, 250}, 64);
  alert->textInfo = makeText(panel, "Info", {1000, 300}, {0, 40}, 44);

  qv::GameObject* buttonObject = qv::GameObject::create("Button", &panel->transform());
  buttonObject->addComponent<qv::Image>()->color = qv::Color{0.3f, 0.62f, 0.32f, 1.0f};
  rectOf(buttonObject)->setFixed({0.5f, 0.5f}, {420, 130}, {0, -230});
  alert->btnClose = buttonObject->addComponent<qv::Button>();
  alert->textButton = makeText(buttonObject, "Label", {400, 120}, {0, 0}, 48);

  // Both the alert and its layer start inactive, so ShowAlert has to activate both.
  alertObject->setActive(false);
  layer->setActive(false);
  return controller;
}

// The data goes in before activation, so old text is not shown first. There is no queue: a call
// while an alert is open hands the new data to the same alert.
void PopUpController::ShowAlert(const DataPopUp& dataPopUp) {
  qv::Log::info("ShowAlert");
  if (!PopUpAlert) return;
  PopUpAlert->InitPopUp(dataPopUp);
  if (canvasPopup) canvasPopup->setActive(true);
  PopUpAlert->gameObject()->setActive(true);
}

void PopUpController::HidePopUp() {
  if (canvasPopup) canvasPopup->setActive(false);
  if (PopUpAlert) PopUpAlert->gameObject()->setActive(false);
}

// Without an alert the answer is true, so screens are not blocked. activeInHierarchy also takes in
// the parents, so an inactive layer counts as closed.
bool PopUpController::CanAction() const {
  return !PopUpAlert || !PopUpAlert->gameObject()->activeInHierarchy();
}
