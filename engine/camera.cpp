// Orthographic camera conversions: the reference frame fills the window's narrow side.
#include "engine/camera.h"

#include <algorithm>

#include "engine/internal/engine_state.h"
#include "engine/object.h"

namespace engine {

// Converts between world units and window pixels for the orthographic view. The frame fitted here
// to the window, together with a position and a size, makes up a CameraMapping, which does the
// arithmetic in both directions. Camera's own conversions build a new mapping on each call from
// its transform and the current window size, so a resize or a move needs no update step. The main
// camera is looked up through a cache held in the engine state.
Rect referenceFrame(int windowWidth, int windowHeight) {
  const float w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  // A landscape window holds the frame turned: 1920 wide and 1080 high.
  const bool turned = w > h;
  const float fw = turned ? kReferenceHeight : kReferenceWidth, fh = turned ? kReferenceWidth : kReferenceHeight;
  // The smaller ratio keeps the whole frame inside the window: 1080 x 2400 gives min(1, 1.25) = 1,
  // so a 1080 x 1920 frame with 240 pixels above and below.
  const float s = std::min(w / fw, h / fh);
  const float vw = fw * s, vh = fh * s;
  return {(w - vw) * 0.5f, (h - vh) * 0.5f, vw, vh};
}

float CameraMapping::pixelsPerUnit() const {
  // The longer side counts in either orientation: 1920 pixels at size 5 give 1920 / 10 = 192.
  return orthographicSize > 0 ? std::max(viewport.width, viewport.height) / (2 * orthographicSize) : 0.0f;
}

void Camera::setOrthographicSize(float s) {
  // Written as a negation so that NaN is rejected along with zero and negative sizes.
  if (!(s > 0) || s == orthoSize_) return;
  orthoSize_ = s;
  markRedraw();
}

void Camera::setBackgroundColor(Color c) {
  if (c == background_) return;
  background_ = c;
  markRedraw();
}

Vec3 CameraMapping::worldToScreen(Vec3 world) const {
  const float ppu = pixelsPerUnit();
  return {viewport.x + viewport.width * 0.5f + (world.x - position.x) * ppu,
          viewport.y + viewport.height * 0.5f - (world.y - position.y) * ppu, world.z - position.z};
}

Vec3 CameraMapping::screenToWorld(Vec3 screen) const {
  const float ppu = pixelsPerUnit();
  // An empty window yields a zero-sized frame and a scale of 0; returning here avoids dividing by
  // it.
  if (!(ppu > 0)) return position;
  return {position.x + (screen.x - viewport.x - viewport.width * 0.5f) / ppu,
          position.y - (screen.y - viewport.y - viewport.height * 0.5f) / ppu, position.z + screen.z};
}

CameraMapping CameraMapping::current() {
  if (Camera* cam = Camera::main()) return cam->mapping();
  CameraMapping m;
  const EngineState& st = state();
  m.viewport = referenceFrame(st.windowW, st.windowH);
  return m;
}

CameraMapping Camera::mapping() const {
  const EngineState& st = state();
  return {transform().position(), orthoSize_, referenceFrame(st.windowW, st.windowH)};
}

Rect Camera::viewport() const { return mapping().viewport; }

float Camera::pixelsPerUnit() const { return mapping().pixelsPerUnit(); }

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return mapping().worldToScreen(world); }

Vec3 Camera::screenToWorldPoint(Vec3 screen) const { return mapping().screenToWorld(screen); }

Rect Camera::worldView() const {
  const CameraMapping m = mapping();
  const EngineState& st = state();
  // Screen y points down, so the window's bottom-left pixel corner maps to the smallest world x
  // and y.
  const Vec3 a = m.screenToWorld({0, static_cast<float>(st.windowH), 0});
  const Vec3 b = m.screenToWorld({static_cast<float>(st.windowW), 0, 0});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

Camera* Camera::main() {
  EngineState* st = stateOrNull();
  if (!st) return nullptr;
  // The answer only changes with the tree's shape, names, activation or components.
  if (st->cameraCacheVersion == st->structureVersion) {
    if (st->cachedNoCamera) return nullptr;
    Component* c = st->cachedCamera.get();
    if (c && c->isActiveAndEnabled()) return static_cast<Camera*>(c);
  }
  Camera* found = nullptr;
  if (Object* o = find("gameCam"))
    if (auto* cam = o->getComponent<Camera>(); cam && cam->enabled()) found = cam;
  if (!found) found = findObjectOfType<Camera>();
  st->cachedCamera = Ref<Component>(found);
  // A failed search is remembered too, so a scene without a camera is not searched again until
  // structureVersion changes.
  st->cachedNoCamera = found == nullptr;
  st->cameraCacheVersion = st->structureVersion;
  return found;
}

}  // namespace engine
