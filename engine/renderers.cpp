// Mesh filter, mesh renderer and sprite renderer data, with world bounds.
#include "engine/renderers.h"

#include <algorithm>

#include "engine/internal/visibility.h"
#include "engine/object.h"

namespace engine {

namespace {
// World box of a local box under an affine map (all eight corners).
Bounds transformBounds(const Bounds& b, const Affine& m) {
  const Vec3 lo = b.min(), hi = b.max();
  Vec3 wlo, whi;
  // The bits of i pick the corner: i = 5 takes hi.x, lo.y and hi.z. All eight are needed because a
  // rotation can make any of them the outermost.
  for (int i = 0; i < 8; ++i) {
    const Vec3 p = m.point({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    if (i == 0) {
      // The first corner starts both ends, so no default value can widen the box.
      wlo = whi = p;
    } else {
      wlo = {std::min(wlo.x, p.x), std::min(wlo.y, p.y), std::min(wlo.z, p.z)};
      whi = {std::max(whi.x, p.x), std::max(whi.y, p.y), std::max(whi.z, p.z)};
    }
  }
  return Bounds::fromMinMax(wlo, whi);
}
}  // namespace

MeshFilter::MeshFilter(const MeshFilter& other) : Cloneable(other), mesh_(other.mesh_), own_(false) {}

// After a copy, pointers taken earlier from sharedMesh() still refer to the old mesh. Later calls
// return the same object until setMesh() gives another.
Mesh& MeshFilter::mesh() {
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>();
    own_ = true;
  } else if (!own_) {
    mesh_ = std::make_shared<Mesh>(*mesh_);
    own_ = true;
  }
  return *mesh_;
}

void MeshFilter::setMesh(MeshPtr mesh) {
  // Returning before own_ is cleared keeps a mesh that is already owned from being copied again.
  if (mesh == mesh_) return;
  mesh_ = std::move(mesh);
  own_ = false;  // given from outside: treat as shared
  markRedraw();
}

Material& MeshRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    own_ = true;
  } else if (!own_) {
    // Like a per-renderer material instance: edits through material() touch this renderer only.
    material_ = std::make_shared<Material>(*material_);
    own_ = true;
  }
  return *material_;
}

void MeshRenderer::setMaterial(MaterialPtr m) {
  if (m == material_) return;
  material_ = std::move(m);
  own_ = false;
  markRedraw();
}

Bounds MeshRenderer::worldBounds() const {
  const MeshFilter* f = object().getComponent<MeshFilter>();
  // Without a mesh the box has no size and sits at the object's position.
  if (!f || !f->sharedMesh()) return {transform().position(), {}};
  return transformBounds(f->sharedMesh()->bounds(), transform().localToWorld());
}

std::optional<bool> MeshRenderer::onScreen() const {
  const MeshFilter* f = object().getComponent<MeshFilter>();
  // An empty mesh is answered here, since its box could still lie in view with nothing to draw.
  if (!f || !f->sharedMesh() || f->sharedMesh()->triangles().empty()) return false;
  return boundsOnScreen(worldBounds());
}

Vec2 Sprite::size() const {
  if (!texture) return {1, 1};
  // Width and height fall back to the texture separately. A part of 200 x 100 pixels at 100 per
  // unit is 2 x 1.
  const float w = pixelRect.width > 0 ? pixelRect.width : static_cast<float>(texture->width);
  const float h = pixelRect.height > 0 ? pixelRect.height : static_cast<float>(texture->height);
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  return {w / ppu, h / ppu};
}

Bounds Sprite::bounds() const {
  const Vec2 s = size();
  // The pivot lies at the origin, so a 2 x 1 sprite with pivot (0, 0) has its centre at (1, 0.5).
  const Vec3 center{(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y, 0};
  return {center, {s.x * 0.5f, s.y * 0.5f, 0}};
}

void SpriteRenderer::setSprite(Sprite s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  markRedraw();
}

void SpriteRenderer::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  markRedraw();
}

std::optional<bool> SpriteRenderer::onScreen() const { return boundsOnScreen(worldBounds()); }

// The box follows the world axes, so a turned sprite gets a larger one: 1 x 1 turned by 45 degrees
// about z needs about 1.41 x 1.41.
Bounds SpriteRenderer::worldBounds() const { return transformBounds(sprite_.bounds(), transform().localToWorld()); }

}  // namespace engine
