// Builds the back-to-front draw list over every loaded scene, and the null backend.
#include "engine/draw_list.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/internal/engine_state.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"

namespace engine {

namespace {

// Flattens the object trees of the current engine's scenes into one ordered list of drawables.
// collectDrawList sends each scene's roots through collect, which visits a parent before its
// children and hands the canvas in force down to them. The temporary record carries that canvas's
// sorting order just long enough to sort by it. NullRenderer rebuilds its list only while a redraw
// is pending.
struct Collected {
  DrawItem item;
  int sortingOrder;
};

// What the draw list needs to know of a component's class. dynamic_cast searches the type information on
// each call, and the list asked up to six of them of every component of every object each drawn frame (a
// seventh of a drag frame in the page); a component's class never changes, so the answers are kept by
// class. Lookups compare type_info addresses: should a class have two, it only gets two entries.
struct Kinds {
  bool meshRenderer, sprite, image, text, canvas, meshFilter, rect;
};

const Kinds& kindsOf(const Component& c) {
  static std::vector<std::pair<const std::type_info*, Kinds>> known;
  const std::type_info* type = &typeid(c);
  for (auto& [t, k] : known)
    if (t == type) return k;
  const Kinds k{dynamic_cast<const MeshRenderer*>(&c) != nullptr, dynamic_cast<const SpriteRenderer*>(&c) != nullptr,
                dynamic_cast<const Image*>(&c) != nullptr,        dynamic_cast<const Text*>(&c) != nullptr,
                dynamic_cast<const Canvas*>(&c) != nullptr,       dynamic_cast<const MeshFilter*>(&c) != nullptr,
                dynamic_cast<const RectTransform*>(&c) != nullptr};
  known.emplace_back(type, k);
  return known.back().second;
}

// The object's first component of the kind `has` names, as getComponent gives it, or null.
const Component* firstOf(const Object& obj, bool Kinds::*has) {
  for (auto& cp : obj.components())
    if (kindsOf(*cp).*has) return cp.get();
  return nullptr;
}

void collect(const Object& obj, const Canvas* canvas, std::vector<Collected>& out) {
  if (!obj.activeSelf()) return;
  if (auto* own = static_cast<const Canvas*>(firstOf(obj, &Kinds::canvas)); own && own->enabled()) canvas = own;
  const bool overlay = canvas && canvas->mode == Canvas::Mode::Overlay;
  const int order = canvas ? canvas->sortingOrder : 0;
  for (auto& cp : obj.components()) {
    const Component* c = cp.get();
    if (!c->enabled() || c->destroying()) continue;
    const Kinds& k = kindsOf(*c);
    DrawItem::Kind kind;
    if (k.meshRenderer) {
      auto* f = static_cast<const MeshFilter*>(firstOf(obj, &Kinds::meshFilter));
      if (!f || !f->sharedMesh() || f->sharedMesh()->triangles().empty()) continue;
      kind = DrawItem::Kind::Mesh;
    } else if (k.sprite) {
      kind = DrawItem::Kind::Sprite;
    } else if (k.image) {
      if (!firstOf(obj, &Kinds::rect)) continue;
      kind = DrawItem::Kind::Image;
    } else if (k.text) {
      if (!firstOf(obj, &Kinds::rect) || static_cast<const Text*>(c)->text().empty()) continue;
      kind = DrawItem::Kind::Text;
    } else {
      continue;
    }
    const Affine& m = obj.transform().localToWorld();
    out.push_back({{kind, &obj, c, m, m.m[2][3], overlay}, order});
  }
  for (size_t i = 0; i < obj.childCount(); ++i) collect(*obj.child(i), canvas, out);
}

}  // namespace

void collectDrawList(std::vector<DrawItem>& out) {
  out.clear();
  EngineState* st = stateOrNull();
  if (!st) return;
  std::vector<Collected> all;
  auto walk = [&](Scene& s) {
    if (s.building()) return;
    for (Object* r : s.roots()) collect(*r, nullptr, all);
  };
  for (auto& s : st->scenes) walk(*s);
  // Walked last, so on equal z or equal order its items land over those of the other scenes.
  if (st->persistent) walk(*st->persistent);
  // World first, back to front (larger z is further away); overlays after, by sorting order.
  std::stable_sort(all.begin(), all.end(), [](const Collected& a, const Collected& b) {
    if (a.item.overlay != b.item.overlay) return !a.item.overlay;
    if (!a.item.overlay) return a.item.z > b.item.z;
    return a.sortingOrder < b.sortingOrder;
  });
  out.reserve(all.size());
  for (auto& c : all) out.push_back(c.item);
}

bool NullRenderer::drawIfNeeded() {
  if (!Engine::hasCurrent() || !Engine::current().needsRedraw()) return false;
  collectDrawList(items_);
  ++frames_;
  Engine::current().clearRedraw();
  return true;
}

}  // namespace engine
