/*
 * Takes input events, from the frame hook or straight through process, and turns them into handler
 * calls on game objects. Each pointer has its own state, which fill updates before the down, move
 * or up step runs. Those steps gather hits from the registered raycasters and the world colliders,
 * sort them, and use the topmost one. Press and drag targets are chosen at the press and kept
 * until the release, while hover follows the current hit. Keys and text skip the hit test and go
 * to the selected object.
 */
#include "engine/input/EventSystem.h"

#include <algorithm>

#include "engine/app/InputQueue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Collider2D.h"
#include "engine/input/PointerHandlers.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"

namespace qv {

namespace {

// Head of a chain of live event systems, linked through previous_.
EventSystem* gCurrent = nullptr;

std::vector<Raycaster*>& raycasters() {
  static std::vector<Raycaster*> list;
  return list;
}

// The nearest object from `start` upwards with an enabled component of interface H, and it.
template <class H>
H* findHandler(GameObject* start, GameObject** owner = nullptr) {
  for (GameObject* g = start; g; g = g->parent()) {
    // An inactive object ends the search; its parents are not tried.
    if (!g->activeInHierarchy()) return nullptr;
    for (const auto& c : g->components()) {
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) {
        if (owner) *owner = g;
        return h;
      }
    }
  }
  return nullptr;
}

// Gives the object that holds the handler rather than the handler itself, so a gesture can
// remember it and look the component up again at each event.
template <class H>
GameObject* handlerOwner(GameObject* start) {
  GameObject* owner = nullptr;
  findHandler<H>(start, &owner);
  return owner;
}

// Sends to `target` itself (not its parents): the object was chosen when the gesture began.
template <class H, class Fn>
void sendTo(GameObject* target, Fn&& fn) {
  // The target may have been turned off since the gesture began; the event is then dropped.
  if (!target || !target->activeInHierarchy()) return;
  for (const auto& c : target->components()) {
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) {
      fn(*h);
      // Only the first enabled handler hears the event. Leaving at once also means the loop does
      // not go on over a component list that the handler may have changed.
      return;
    }
  }
}

class WorldRaycaster : public Raycaster {
 public:
  void raycast(Vec2 screen, std::vector<RaycastResult>& out) override {
    Camera* cam = Camera::main();
    // World hits need a main camera to turn screen pixels into world units; without one there are
    // none.
    if (!cam) return;
    Vec2 world = cam->screenToWorld(screen);
    for (Collider2D* c : Collider2D::all()) {
      if (!c->isActiveAndEnabled() || !c->overlapPoint(world)) continue;
      RaycastResult r;
      r.object = c->gameObject();
      r.group = kWorldGroup;
      r.layer = c->sortingLayerRank();
      r.order = c->sortingOrder();
      r.depth = c->transform().position().z;
      r.sequence = c->sequence();
      out.push_back(r);
    }
  }
};

// Not in the raycasters() list; raycastAll calls it directly.
WorldRaycaster gWorld;

}  // namespace

// Each key counts only when the ones before it are equal. In one group and layer, order 5 beats
// order 3 whatever the depth; at equal order, depth -1 beats 0; at equal depth, the higher
// sequence wins, which for colliders is the one made later. Full ties give false both ways, as
// sorting requires.
bool Raycaster::above(const RaycastResult& a, const RaycastResult& b) {
  if (a.group != b.group) return a.group > b.group;
  if (a.layer != b.layer) return a.layer > b.layer;
  if (a.order != b.order) return a.order > b.order;
  if (a.depth != b.depth) return a.depth < b.depth;
  return a.sequence > b.sequence;
}

EventSystem::EventSystem() {
  previous_ = gCurrent;
  gCurrent = this;
}

EventSystem::~EventSystem() {
  // The frame hook captures this, so it must go before the object does.
  detach();
  if (gCurrent == this) gCurrent = previous_;
}

EventSystem* EventSystem::current() {
  return gCurrent;
}

// Registering twice has no further effect. The list holds plain pointers, so a raycaster must
// unregister before it is destroyed.
void EventSystem::registerRaycaster(Raycaster* r) {
  auto& list = raycasters();
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

void EventSystem::unregisterRaycaster(Raycaster* r) {
  std::erase(raycasters(), r);
}

void EventSystem::attach(Engine& engine) {
  // Drop an earlier hook first; otherwise two hooks would feed this event system.
  detach();
  engine_ = &engine;
  hookId_ = engine.addFrameHook(FramePhase::Input, [this] {
    for (const InputEvent& e : InputQueue::main().take())
      process(e);
  });
}

// Can be called repeatedly: once the engine pointer is cleared, there is no hook left to remove.
void EventSystem::detach() {
  if (engine_ && hookId_ >= 0) engine_->removeFrameHook(hookId_);
  engine_ = nullptr;
  hookId_ = -1;
}

std::vector<RaycastResult> EventSystem::raycastAll(Vec2 screen) const {
  std::vector<RaycastResult> hits;
  for (Raycaster* r : raycasters())
    r->raycast(screen, hits);
  gWorld.raycast(screen, hits);
  // The stable sort leaves full ties in the order the raycasters reported them.
  std::stable_sort(hits.begin(), hits.end(), Raycaster::above);
  return hits;
}

GameObject* EventSystem::topmostAt(Vec2 screen) const {
  auto hits = raycastAll(screen);
  return hits.empty() ? nullptr : hits.front().object;
}

// False for a pointer with no state yet, such as a finger that is not down. During a press the
// flag keeps its value from the press, even if the pointer moves off the interface.
bool EventSystem::isPointerOverInterface(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.overInterface && it->second.data.pointerEnter;
}

void EventSystem::setSelected(GameObject* object) {
  GameObject* old = selected_.get();
  if (old == object) return;
  // Store the new selection before calling handlers, so that selected() already gives it inside
  // onDeselect.
  selected_ = object;
  // Deselect first: an input field ends its edit before another one starts.
  if (old) sendTo<ISelectHandler>(old, [](ISelectHandler& h) { h.onDeselect(); });
  // onDeselect may itself have changed the selection; onSelect is sent only if this object still
  // holds it.
  if (object && selected_.get() == object) {
    sendTo<ISelectHandler>(object, [](ISelectHandler& h) { h.onSelect(); });
  }
}

void EventSystem::fill(PointerState& s, const InputEvent& e) {
  s.data.pointerId = e.pointerId;
  s.data.button = e.button;
  // Take the difference before position is overwritten: from x 100 to 104 gives 4. A move event
  // that carries its own nonzero delta overrides this.
  s.data.delta = e.position - s.data.position;
  if (e.type == InputEventType::PointerMove && (e.delta.x != 0 || e.delta.y != 0)) {
    s.data.delta = e.delta;
  }
  s.data.position = e.position;
  Camera* cam = Camera::main();
  // Without a main camera the world position is just the screen position.
  s.data.worldPosition = cam ? cam->screenToWorld(e.position) : e.position;
}

void EventSystem::process(const InputEvent& e) {
  switch (e.type) {
    case InputEventType::PointerDown:
    case InputEventType::PointerMove:
    case InputEventType::PointerUp: {
      // Creates the state at a pointer's first event. References into a std::map stay valid when
      // other pointers are added.
      PointerState& s = pointers_[e.pointerId];
      fill(s, e);
      if (e.type == InputEventType::PointerDown) pointerDown(s, e);
      if (e.type == InputEventType::PointerMove) pointerMove(s, e);
      if (e.type == InputEventType::PointerUp) pointerUp(s, e);
      break;
    }
    case InputEventType::TextInput:
      if (GameObject* g = selected()) {
        sendTo<ISelectHandler>(g, [&](ISelectHandler& h) { h.onTextInput(e.text.c_str()); });
      }
      break;
    case InputEventType::KeyDown:
      if (GameObject* g = selected()) {
        sendTo<ISelectHandler>(g, [&](ISelectHandler& h) { h.onKeyDown(e.key, e.mods); });
      }
      break;
    case InputEventType::FocusGained:
    case InputEventType::FocusLost:
      // The event system drains the frame's events, so it passes focus on to the platform.
      if (Platform* p = Platform::current()) {
        p->app().notifyFocus(e.type == InputEventType::FocusGained);
      }
      break;
    default:
      break;
  }
}

// Compares the parent chains of the old and new object, so shared parents hear nothing: moving
// from a button's icon to its label sends the button neither exit nor enter. A null hit exits the
// whole old chain.
void EventSystem::updateHover(PointerState& s, GameObject* hit) {
  GameObject* old = s.data.pointerEnter.get();
  if (old == hit) return;
  // Exit what the pointer left, deepest first, up to the common parent; then enter the new ones.
  std::vector<GameObject*> oldChain, newChain;
  for (GameObject* g = old; g; g = g->parent())
    oldChain.push_back(g);
  for (GameObject* g = hit; g; g = g->parent())
    newChain.push_back(g);
  // Set before the handlers run, so onPointerExit already sees the new object in pointerEnter.
  s.data.pointerEnter = hit;
  for (GameObject* g : oldChain) {
    // The first shared object ends the exits, since its parents are shared as well.
    if (std::find(newChain.begin(), newChain.end(), g) != newChain.end()) break;
    sendTo<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.onPointerExit(s.data); });
  }
  // Walks from the root down, so parents are entered before their children.
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    if (std::find(oldChain.begin(), oldChain.end(), *it) != oldChain.end()) continue;
    sendTo<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.onPointerEnter(s.data); });
  }
}

void EventSystem::pointerDown(PointerState& s, const InputEvent& e) {
  auto hits = raycastAll(e.position);
  GameObject* hit = hits.empty() ? nullptr : hits.front().object;
  // Fixed for the whole press; pointerMove updates it only while the pointer is up.
  s.overInterface = !hits.empty() && hits.front().group >= Raycaster::kInterfaceGroup;
  updateHover(s, hit);
  s.pressed = true;
  s.data.pressPosition = e.position;
  s.data.pressWorldPosition = s.data.worldPosition;
  // Must be set before onInitializePotentialDrag, which may clear it to cancel the click.
  s.data.eligibleForClick = true;
  s.data.dragging = false;
  s.data.delta = {};
  s.data.rawPointerPress = hit;
  // The press goes to the nearest object that hears presses, else the nearest that hears clicks.
  GameObject* press = handlerOwner<IPointerDownHandler>(hit);
  if (!press) press = handlerOwner<IPointerClickHandler>(hit);
  if (!press) press = handlerOwner<IPointerUpHandler>(hit);
  s.data.pointerPress = press;
  s.data.pointerDrag = handlerOwner<IDragHandler>(hit);
  if (!s.data.pointerDrag) s.data.pointerDrag = handlerOwner<IBeginDragHandler>(hit);
  sendTo<IInitializePotentialDragHandler>(
      s.data.pointerDrag.get(),
      [&](IInitializePotentialDragHandler& h) { h.onInitializePotentialDrag(s.data); });
  // Focus follows presses: pressing anything else ends the input field's edit.
  GameObject* selectable = handlerOwner<ISelectHandler>(hit);
  // A null selectable clears the selection. This comes before onPointerDown, so a selection made
  // in that handler stands.
  setSelected(selectable);
  sendTo<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.onPointerDown(s.data); });
}

void EventSystem::pointerMove(PointerState& s, const InputEvent& e) {
  auto hits = raycastAll(e.position);
  GameObject* hit = hits.empty() ? nullptr : hits.front().object;
  if (!s.pressed)
    s.overInterface = !hits.empty() && hits.front().group >= Raycaster::kInterfaceGroup;
  // A finger that is not down is nowhere; the mouse hovers.
  if (s.pressed || e.pointerKind == PointerKind::Mouse) updateHover(s, hit);
  if (!s.pressed) return;
  // Measures the straight distance from the press point, and the limit itself still counts as a
  // tap: with a threshold of 10, a move of 10 pixels can click and 11 cannot. Moving back does not
  // restore the click.
  bool moved = Vec2::distance(e.position, s.data.pressPosition) > dragThreshold_;
  if (moved) s.data.eligibleForClick = false;
  GameObject* drag = s.data.pointerDrag.get();
  if (drag && !s.data.dragging && moved) {
    s.data.dragging = true;
    sendTo<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.onBeginDrag(s.data); });
  }
  // Fetch the drag object again, since onBeginDrag may have changed things. The move that starts a
  // drag sends onBeginDrag and then onDrag.
  if (s.data.dragging && (drag = s.data.pointerDrag.get())) {
    sendTo<IDragHandler>(drag, [&](IDragHandler& h) { h.onDrag(s.data); });
  }
}

void EventSystem::pointerUp(PointerState& s, const InputEvent& e) {
  // A release with no press before it sends nothing.
  if (!s.pressed) return;
  auto hits = raycastAll(e.position);
  GameObject* hit = hits.empty() ? nullptr : hits.front().object;
  // Check the distance here too, as the release may come at a new position with no move event
  // before it.
  if (Vec2::distance(e.position, s.data.pressPosition) > dragThreshold_) {
    s.data.eligibleForClick = false;
  }
  GameObject* press = s.data.pointerPress.get();
  // Goes to the object that took the press, wherever the pointer is now.
  sendTo<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.onPointerUp(s.data); });
  GameObject* clickHere = handlerOwner<IPointerClickHandler>(hit);
  // Compares handler owners rather than raw hits, so pressing a button's icon and releasing on its
  // label still clicks. If a nearer object took the press through IPointerDownHandler alone, the
  // owners differ and no click is sent.
  if (s.data.eligibleForClick && press && clickHere == press) {
    sendTo<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.onPointerClick(s.data); });
  }
  if (s.data.dragging) {
    if (GameObject* drag = s.data.pointerDrag.get()) {
      sendTo<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.onEndDrag(s.data); });
    }
  }
  // Reset only after the handlers, which still see the finished gesture: onEndDrag is told
  // dragging is true.
  s.pressed = false;
  s.data.dragging = false;
  s.data.eligibleForClick = false;
  s.data.pointerPress.reset();
  s.data.pointerDrag.reset();
  s.data.rawPointerPress.reset();
  if (e.pointerKind == PointerKind::Touch) {
    updateHover(s, nullptr);  // the finger has left the screen
    // Erasing destroys the state that s refers to, so s must not be used after this. The hover
    // exits above have to come first for the same reason.
    pointers_.erase(e.pointerId);
  } else {
    updateHover(s, hit);
  }
}

}  // namespace qv
