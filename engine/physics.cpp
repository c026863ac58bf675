// The collider registry, its per-layer index, and the two queries.
#include "engine/physics.h"

#include "engine/object.h"

#include <array>
#include <cmath>
#include <vector>

namespace engine {
namespace {

struct Registry {
  std::vector<Collider*> all;  // order changes on removal (swap-remove); creationSerial keeps age
  std::array<std::vector<Collider*>, kLayerCount> byLayer;
  bool dirty = true;
  std::uint64_t layerVersion = ~0ull;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Rebuilds the per-layer lists when colliders came or went or an object changed layer.
void refreshIndex() {
  Registry& r = registry();
  if (!r.dirty && r.layerVersion == Layers::assignmentVersion()) return;
  for (auto& list : r.byLayer) list.clear();
  bool unattached = false;
  for (Collider* c : r.all) {
    Object* o = c->objectPtr();
    if (!o) {
      unattached = true;  // constructed but not yet added; indexed on a later query
      continue;
    }
    r.byLayer[size_t(o->layer() & (kLayerCount - 1))].push_back(c);
  }
  r.dirty = unattached;
  r.layerVersion = Layers::assignmentVersion();
}

bool participates(const Collider* c) {
  const Object* o = c->objectPtr();
  return o && c->enabled() && o->activeInHierarchy();
}

}  // namespace

void Physics::registerCollider(Collider* c) {
  Registry& r = registry();
  static std::uint64_t serial = 0;
  c->creationSerial = ++serial;
  c->registryIndex = r.all.size();
  r.all.push_back(c);
  r.dirty = true;
}

void Physics::unregisterCollider(Collider* c) {
  Registry& r = registry();
  std::size_t i = c->registryIndex;
  if (i < r.all.size() && r.all[i] == c) {
    r.all[i] = r.all.back();
    r.all[i]->registryIndex = i;
    r.all.pop_back();
  }
  r.dirty = true;
}

std::size_t Physics::colliderCount() { return registry().all.size(); }

int Physics::overlapBox(Vec3 center, Vec3 halfExtents, std::span<Collider*> results, LayerMask mask) {
  if (results.empty() || mask == 0) return 0;
  const Vec3 h{std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
  const QueryBox query = QueryBox::make(center, h);
  const Aabb& qa = query.aabb;
  if (!(qa.min.x <= qa.max.x && qa.min.y <= qa.max.y && qa.min.z <= qa.max.z)) return 0;  // not-a-number input
  refreshIndex();
  Registry& r = registry();
  int count = 0;
  for (LayerMask bits = mask; bits; bits &= bits - 1) {
    const int layer = __builtin_ctz(bits);
    for (Collider* c : r.byLayer[size_t(layer)]) {
      if (!participates(c)) continue;
      if (c->object().layer() != layer) {
        r.dirty = true;  // moved to another layer without notice: reindex before the next query
        continue;
      }
      if (!c->overlaps(query)) continue;  // each collider tests its own bounds first
      results[size_t(count++)] = c;
      if (size_t(count) == results.size()) return count;
    }
  }
  return count;
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  const double len = std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                               double(direction.z) * direction.z);
  if (!(len > 0) || mask == 0 || !(maxDistance >= 0)) return std::nullopt;
  const Vec3 dir{float(direction.x / len), float(direction.y / len), float(direction.z / len)};
  refreshIndex();
  Registry& r = registry();
  std::optional<RaycastHit> best;
  for (LayerMask bits = mask; bits; bits &= bits - 1) {
    const int layer = __builtin_ctz(bits);
    for (Collider* c : r.byLayer[size_t(layer)]) {
      if (!participates(c)) continue;
      if (c->object().layer() != layer) {
        r.dirty = true;
        continue;
      }
      const float limit = best ? best->distance : maxDistance;
      if (!rayAabb(origin, dir, c->worldAabb(), limit)) continue;
      std::optional<float> t = c->raycast(origin, dir, limit);
      if (!t) continue;
      // Equal distances: the collider that registered first keeps the hit, so picking is stable.
      if (best && *t == best->distance && best->collider->creationSerial < c->creationSerial) continue;
      best = RaycastHit{c, origin + dir * *t, *t};
    }
  }
  return best;
}

}  // namespace engine
