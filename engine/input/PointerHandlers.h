#pragma once

#include "engine/input/PointerEventData.h"

namespace qv {

// Interfaces a component implements to hear pointer events on its object. The event system looks
// for a handler on the object under the pointer and then up its parents, so a child picture of a
// button lets the button hear the click. Only enabled components on active objects hear events.
// These are pure interfaces; they share one header because they always come together.

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void onPointerDown(const PointerEventData& data) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void onPointerUp(const PointerEventData& data) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void onPointerClick(const PointerEventData& data) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void onPointerEnter(const PointerEventData& data) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void onPointerExit(const PointerEventData& data) = 0;
};
// Told at the press, before anything else, by the object that would be dragged (a scroller):
// it may stop what it is doing and clear data.eligibleForClick, so that the tap that stops a
// moving list does not also press the item under the finger.
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void onInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void onBeginDrag(const PointerEventData& data) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void onDrag(const PointerEventData& data) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void onEndDrag(const PointerEventData& data) = 0;
};

// Keyboard focus (input fields): the selected object gets typed text and keys until it loses
// focus, which it hears once through onDeselect.
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void onSelect() = 0;
  virtual void onDeselect() = 0;
  // Key events and text typed while selected.
  virtual void onTextInput(const char* text) = 0;
  virtual void onKeyDown(int key, unsigned mods) = 0;
};

}  // namespace qv
