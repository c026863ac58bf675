// FNV-1a over the fields that decide an item's pixels.
#include "engine/sdl/draw_look.h"

#include <cstring>
#include <string>

#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/texture.h"
#include "engine/widgets.h"

namespace engine::sdl {

namespace {

// Folds the fields that decide a draw item's pixels into one 64-bit FNV-1a value. Each add
// overload ends in bytes, which xors a byte into h and then multiplies, so the order of the calls
// counts as much as the values. drawLook starts a fresh hash for each item, feeds kind, component
// address and world matrix, then branches on the kind; no state survives between calls.
struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void add(const T& v) {
    // Hashes the value's raw memory, so a type with padding bytes needs its own overload that adds
    // field by field.
    bytes(&v, sizeof v);
  }
  void add(Color c) { add(c.r), add(c.g), add(c.b), add(c.a); }
  void add(Rect r) { add(r.x), add(r.y), add(r.width), add(r.height); }
  void texture(const Texture* t) {
    add(t);
    if (t) add(t->version), add(t->width), add(t->height);
  }
  void sprite(const Sprite& s) {
    texture(s.texture.get());
    add(s.pixelRect);
    add(s.pixelsPerUnit), add(s.pivot.x), add(s.pivot.y);
  }
  void rect(const Object& o) {
    auto* rt = o.getComponent<RectTransform>();
    // The flag keeps an object without a rectangle apart from one whose rectangle is all zeros.
    add(rt != nullptr);
    if (rt) add(rt->rect());
  }
};

}  // namespace

std::uint64_t drawLook(const DrawItem& item) {
  Hash h;
  h.add(item.kind);
  h.add(item.component);
  h.bytes(item.localToWorld.m, sizeof item.localToWorld.m);
  switch (item.kind) {
    case DrawItem::Kind::Mesh: {
      auto* mr = static_cast<const MeshRenderer*>(item.component);
      auto* filter = item.object->getComponent<MeshFilter>();
      const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
      h.add(mesh);
      // The address alone would miss a mesh edited in place; its version tells the two states
      // apart.
      if (mesh) h.add(mesh->version());
      const MaterialPtr& mat = mr->sharedMaterial();
      h.add(mat.get());
      if (mat) h.add(mat->color()), h.texture(mat->mainTexture().get());
      break;
    }
    case DrawItem::Kind::Sprite: {
      auto* sr = static_cast<const SpriteRenderer*>(item.component);
      h.sprite(sr->sprite());
      h.add(sr->color());
      break;
    }
    case DrawItem::Kind::Image: {
      auto* img = static_cast<const Image*>(item.component);
      h.sprite(img->sprite());
      h.add(shownColor(*img));
      h.rect(*item.object);
      break;
    }
    case DrawItem::Kind::Text: {
      auto* label = static_cast<const Text*>(item.component);
      h.bytes(label->text().data(), label->text().size());
      h.add(label->text().size());
      h.add(label->fontSize()), h.add(label->alignment()), h.add(label->color());
      h.rect(*item.object);
      break;
    }
  }
  return h.h;
}

}  // namespace engine::sdl
