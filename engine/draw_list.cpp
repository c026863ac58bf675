// Builds the back-to-front draw list over every loaded scene, and the null backend.
#include "engine/draw_list.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/internal/engine_state.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"

namespace engine {

namespace {

struct Collected {
  DrawItem item;
  int sortingOrder;
};

void collect(const Object& obj, const Canvas* canvas, std::vector<Collected>& out) {
  if (!obj.activeSelf()) return;
  if (const Canvas* own = obj.getComponent<Canvas>(); own && own->enabled()) canvas = own;
  const bool overlay = canvas && canvas->mode == Canvas::Mode::Overlay;
  const int order = canvas ? canvas->sortingOrder : 0;
  for (auto& cp : obj.components()) {
    const Component* c = cp.get();
    if (!c->enabled() || c->destroying()) continue;
    DrawItem::Kind kind;
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
      const MeshFilter* f = obj.getComponent<MeshFilter>();
      if (!f || !f->sharedMesh() || f->sharedMesh()->triangles().empty() || !mr) continue;
      kind = DrawItem::Kind::Mesh;
    } else if (dynamic_cast<const SpriteRenderer*>(c)) {
      kind = DrawItem::Kind::Sprite;
    } else if (dynamic_cast<const Image*>(c)) {
      if (!obj.getComponent<RectTransform>()) continue;
      kind = DrawItem::Kind::Image;
    } else if (auto* t = dynamic_cast<const Text*>(c)) {
      if (!obj.getComponent<RectTransform>() || t->text().empty()) continue;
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
