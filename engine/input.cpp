// Input delivery: pointer events to widgets, then to the nearest handling ancestor of the world hit.
#include "engine/input.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/internal/engine_state.h"
#include "engine/internal/input_dispatch.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/widgets.h"

namespace engine {

namespace {

// Screen rectangle (window pixels, y down) of a rect transform seen through the camera.
Rect screenRect(const CameraMapping& cam, const RectTransform& rt) {
  auto c = rt.worldCorners();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : c) {
    const Vec3 s = cam.worldToScreen(p);
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Component* widgetOn(Object* o) {
  for (; o; o = o->parent()) {
    if (auto* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    if (auto* t = o->getComponent<Toggle>(); t && t->isActiveAndEnabled()) return t;
  }
  return nullptr;
}

std::optional<Rect> touchRect(const CameraMapping& cam, const Object& o) {
  auto local = localTouchRect(o);
  if (!local) return std::nullopt;
  const Vec3 corners[] = {{local->x, local->y, 0},
                          {local->x, local->y + local->height, 0},
                          {local->x + local->width, local->y + local->height, 0},
                          {local->x + local->width, local->y, 0}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec3& c : corners) {
    const Vec3 s = cam.worldToScreen(o.transform().transformPoint(c));
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool widgetContains(Component* w, const CameraMapping& cam, Vec2 p) {
  auto r = touchRect(cam, w->object());
  return r && r->contains(p);
}

// How far p lies outside r (0 inside), in window pixels.
float distanceTo(const Rect& r, Vec2 p) {
  const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.width)});
  const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.height)});
  return std::sqrt(dx * dx + dy * dy);
}

// A held widget looks pressed while the pointer stays over it, as a phone's buttons do.
void showPressed(Component* w, bool on) {
  if (auto* b = dynamic_cast<Button*>(w))
    b->setPressed(on);
  else if (auto* t = dynamic_cast<Toggle*>(w))
    t->setPressed(on);
}

bool isPressBlocker(Component* w) {
  auto* b = dynamic_cast<Button*>(w);
  return b && !b->showsPressed;
}

// The widget a press at p goes to; blocked = an overlay image without a widget stops the press.
// Walking from the top, a widget whose touch area (wider than its drawing) holds p is a candidate until
// the first surface drawn under p: touch areas lie over what is drawn beneath them, and of two
// candidates the nearer drawing wins, so a press between two controls goes to the nearer. A control
// drawn under p takes the press itself.
Component* pickWidget(const CameraMapping& cam, Vec2 p, bool& blocked) {
  blocked = false;
  std::vector<DrawItem> items;
  collectDrawList(items);
  Component* nearest = nullptr;
  float nearestDistance = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->kind != DrawItem::Kind::Image) continue;
    auto* img = static_cast<const Image*>(it->component);
    if (!img->raycastTarget) continue;
    auto* obj = const_cast<Object*>(it->object);
    auto* rt = obj->getComponent<RectTransform>();
    if (!rt) continue;
    const Rect drawn = screenRect(cam, *rt);
    Component* w = widgetOn(obj);
    if (!drawn.contains(p)) {
      // Only a widget's own image carries its touch area (a badge or caption inside it does not).
      if (!w || &w->object() != obj || !widgetContains(w, cam, p)) continue;
      const float d = distanceTo(drawn, p);
      if (!nearest || d < nearestDistance) {
        nearest = w;
        nearestDistance = d;
      }
      continue;
    }
    // A press on a control's own drawing goes to it; a press blocker is a backdrop that touch areas reach over.
    if (w && !isPressBlocker(w)) return w;
    if (nearest) return nearest;
    if (w) return w;
    if (it->overlay) {
      blocked = true;
      return nullptr;
    }
  }
  return nearest;
}

// The nearest ancestor (or self) with an active pointer handler.
Component* handlerOn(Object* o) {
  for (; o; o = o->parent()) {
    for (auto& c : o->components())
      if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return c.get();
  }
  return nullptr;
}

PointerHandler* asHandler(const Ref<Component>& r) {
  Component* c = r.get();
  return (c && c->isActiveAndEnabled()) ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

PointerEventData dataAt(Vec2 p) {
  PointerEventData d;
  d.screenPosition = p;
  d.worldPoint = CameraMapping::current().screenToWorld({p.x, p.y, 0});
  return d;
}

// The handler that an active near-press picker names for a press that nothing took.
Component* nearPick(Vec2 p) {
  for (NearPressPicker* picker : findObjectsOfType<NearPressPicker>()) {
    auto* own = dynamic_cast<Component*>(picker);
    if (!own || !own->isActiveAndEnabled()) continue;
    Component* h = picker->pickNear(p);
    if (h && h->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(h)) return h;
  }
  return nullptr;
}

void press(EngineState& st, Vec2 p) {
  st.pointerHeld = true;
  st.pointerDownNow = true;
  st.pointerPos = p;
  st.lastDragPos = p;
  st.pressFrame = st.frameCount;
  st.pressedHandler.reset();
  st.pressedWidget.reset();
  const CameraMapping cam = CameraMapping::current();
  bool blocked = false;
  if (Component* w = pickWidget(cam, p, blocked)) {
    st.pressedWidget = Ref<Component>(w);
    showPressed(w, true);
    return;
  }
  if (blocked) return;
  PointerEventData d = dataAt(p);
  Component* h = nullptr;
  if (st.worldPicker) {
    const Vec3 origin = cam.screenToWorld({p.x, p.y, 0});
    WorldHit hit = st.worldPicker(origin);
    if (hit.object && (h = handlerOn(hit.object))) d.worldPoint = hit.point;
  }
  if (!h) h = nearPick(p);
  if (!h) return;
  st.pressedHandler = Ref<Component>(h);
  dynamic_cast<PointerHandler*>(h)->onPointerDown(d);
}

void drag(EngineState& st) {
  if (Component* w = st.pressedWidget.get()) showPressed(w, widgetContains(w, CameraMapping::current(), st.pointerPos));
  PointerHandler* h = asHandler(st.pressedHandler);
  if (!h) return;
  st.lastDragPos = st.pointerPos;
  h->onPointerDrag(dataAt(st.pointerPos));
}

void release(EngineState& st, Vec2 p) {
  st.pointerPos = p;
  st.pointerHeld = false;
  st.pointerUpNow = true;
  if (Component* w = st.pressedWidget.get()) {
    st.pressedWidget.reset();
    showPressed(w, false);
    // A click needs the release over the pressed widget, as with any button.
    if (widgetContains(w, CameraMapping::current(), p)) {
      if (auto* b = dynamic_cast<Button*>(w))
        b->click();
      else if (auto* t = dynamic_cast<Toggle*>(w))
        t->click();
    }
    return;
  }
  if (PointerHandler* h = asHandler(st.pressedHandler)) {
    // A release away from the last drag point first moves the piece there, so a quick tap-and-move
    // that arrives within one frame ends where the finger did.
    if (!(st.lastDragPos == p)) drag(st);
    if ((h = asHandler(st.pressedHandler))) h->onPointerUp(dataAt(p));
  }
  st.pressedHandler.reset();
}

}  // namespace

void deliverInput() {
  EngineState& st = state();
  st.backDown = false;
  st.pointerDownNow = false;
  st.pointerUpNow = false;
  auto events = std::move(st.inputQueue);
  st.inputQueue.clear();
  bool pressedThisFrame = false;
  for (auto& ev : events) {
    if (std::holds_alternative<Key>(ev)) {
      if (std::get<Key>(ev) == Key::Back) st.backDown = true;
      continue;
    }
    const PointerEvent& pe = std::get<PointerEvent>(ev);
    const Vec2 p{pe.x, pe.y};
    switch (pe.type) {
      case PointerEvent::Type::Press:
        if (st.pointerHeld) release(st, st.pointerPos);  // a lost release: end the old press first
        press(st, p);
        pressedThisFrame = true;
        break;
      case PointerEvent::Type::Move: st.pointerPos = p; break;
      case PointerEvent::Type::Release:
        if (st.pointerHeld) release(st, p);
        break;
    }
  }
  // Every frame after the press while the pointer is held: drag to where it is now.
  if (st.pointerHeld && !pressedThisFrame) drag(st);
}

std::optional<Rect> touchRectOnScreen(const Component& widget) {
  return touchRect(CameraMapping::current(), widget.object());
}

std::optional<Rect> touchRectOnScreen(const Component& widget, const CameraMapping& mapping) {
  return touchRect(mapping, widget.object());
}

Component* widgetAt(Vec2 p) {
  bool blocked = false;
  return pickWidget(CameraMapping::current(), p, blocked);
}

bool Input::getKeyDown(Key key) { return key == Key::Back && state().backDown; }
bool Input::pointerHeld() { return state().pointerHeld; }
Vec2 Input::pointerPosition() { return state().pointerPos; }
bool Input::pointerDown() { return state().pointerDownNow; }
bool Input::pointerUp() { return state().pointerUpNow; }

float Input::pixelsPerMillimetre() {
  const EngineState& st = state();
  if (st.options.pixelsPerMillimetre > 0) return st.options.pixelsPerMillimetre;
  // A 6-inch phone (152.4 mm across) of the window's shape: the window's diagonal spans those millimetres.
  constexpr float kPhoneDiagonalMm = 6 * 25.4f;
  return std::hypot(static_cast<float>(st.windowW), static_cast<float>(st.windowH)) / kPhoneDiagonalMm;
}

}  // namespace engine
