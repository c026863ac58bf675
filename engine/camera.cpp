// Orthographic camera conversions with the reference frame letterboxed into the window.
#include "engine/camera.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/object.h"

namespace engine {

Rect letterbox(int windowWidth, int windowHeight) {
  const float w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  const float s = std::min(w / kReferenceWidth, h / kReferenceHeight);
  const float vw = kReferenceWidth * s, vh = kReferenceHeight * s;
  return {(w - vw) * 0.5f, (h - vh) * 0.5f, vw, vh};
}

void Camera::setOrthographicSize(float s) {
  if (!(s > 0) || s == orthoSize_) return;
  orthoSize_ = s;
  markRedraw();
}

void Camera::setBackgroundColor(Color c) {
  if (c == background_) return;
  background_ = c;
  markRedraw();
}

Rect Camera::viewport() const {
  const EngineState& st = state();
  return letterbox(st.windowW, st.windowH);
}

float Camera::pixelsPerUnit() const { return viewport().height / (2 * orthoSize_); }

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Rect vp = viewport();
  const float ppu = vp.height / (2 * orthoSize_);
  const Vec3 c = transform().position();
  return {vp.x + vp.width * 0.5f + (world.x - c.x) * ppu, vp.y + vp.height * 0.5f - (world.y - c.y) * ppu,
          world.z - c.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  const Rect vp = viewport();
  const float ppu = vp.height / (2 * orthoSize_);
  const Vec3 c = transform().position();
  if (ppu <= 0) return c;
  return {c.x + (screen.x - vp.x - vp.width * 0.5f) / ppu, c.y - (screen.y - vp.y - vp.height * 0.5f) / ppu,
          c.z + screen.z};
}

Rect Camera::worldView() const {
  const Rect vp = viewport();
  const float ppu = vp.height / (2 * orthoSize_);
  const Vec3 c = transform().position();
  const float w = ppu > 0 ? vp.width / ppu : 0;
  return {c.x - w * 0.5f, c.y - orthoSize_, w, 2 * orthoSize_};
}

Camera* Camera::main() {
  if (!stateOrNull()) return nullptr;
  if (Object* o = find("gameCam"))
    if (auto* cam = o->getComponent<Camera>(); cam && cam->enabled()) return cam;
  return findObjectOfType<Camera>();
}

}  // namespace engine
