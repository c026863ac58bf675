// Colliders as components: the shapes that the overlap query and the raycast see.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/mesh.h"
#include "engine/physics_geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Surface settings a collider can carry; nothing simulates them, they are kept for game code.
struct PhysicsMaterial {
  /// Name of the material asset.
  std::string name;
  /// Friction while sliding (kept for the scene data; the queries ignore it).
  float dynamicFriction = 0.6f;
  /// Friction at rest (kept for the scene data; the queries ignore it).
  float staticFriction = 0.6f;
  /// Bounce factor (kept for the scene data; the queries ignore it).
  float bounciness = 0.0f;
};

/// Base of every collider. A collider takes part in queries while it is enabled and its object is
/// active in the hierarchy; its layer is its object's layer. Every live collider is known to Physics.
class Collider : public Component {
 public:
  /// Registers the collider with the physics queries.
  Collider();
  Collider(const Collider& other);
  ~Collider() override;

  /// Box around the collider in world space.
  virtual Aabb worldAabb() const = 0;
  /// Exact test against a world-space axis-aligned box; touching counts. Includes the bounds test.
  virtual bool overlaps(const QueryBox& box) const = 0;
  /// Distance along origin + t * dir (dir of unit length) of the nearest point of the collider, if
  /// within maxDistance; 0 when the origin is inside a box collider.
  virtual std::optional<float> raycast(Vec3 origin, Vec3 dir, float maxDistance) const = 0;

  /// Material given by code (e.g. the compound collider builder); may be null.
  std::shared_ptr<PhysicsMaterial> sharedMaterial;
  /// Kept for game code; queries do not distinguish triggers.
  bool isTrigger = false;

  /// Position in Physics' registry and creation order (internal).
  std::size_t registryIndex = 0;
  /// Order of creation: ties in queries and picking go to the older collider.
  std::uint64_t creationSerial = 0;
};

/// A box in its object's local units (centre and size), seen in world space at the object's world
/// position and rotation about z with its lossy scale. Without an explicit size, it fits itself to
/// the mesh of the object's MeshFilter when it wakes (size 1 and centre 0 when there is none).
class BoxCollider : public Cloneable<BoxCollider, Collider> {
 public:
  Vec3 center() const { return center_; }
  /// Sets the box centre in the object's local units.
  void setCenter(Vec3 c);
  Vec3 size() const { return size_; }
  /// Sets the box size in the object's local units (zero depth allowed: flat boxes work).
  void setSize(Vec3 s);
  /// Sets centre and size to the bounds of the object's MeshFilter mesh; false when there is none.
  bool fitToMesh();

  void awake() override;
  Aabb worldAabb() const override;
  bool overlaps(const QueryBox& box) const override;
  std::optional<float> raycast(Vec3 origin, Vec3 dir, float maxDistance) const override;

 private:
  void worldBox(Vec3& center, Vec3& half, float& degrees) const;
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
  bool shapeSet_ = false;
};

/// The triangles of a mesh (shared, not copied), non-convex, at the object's world transform. Without
/// a mesh of its own it takes the MeshFilter's mesh when it wakes.
class MeshCollider : public Cloneable<MeshCollider, Collider> {
 public:
  MeshCollider() = default;
  MeshCollider(const MeshCollider& other);

  const MeshPtr& sharedMesh() const { return mesh_; }
  /// Sets the mesh whose triangles are tested (shared, not copied).
  void setSharedMesh(MeshPtr mesh);
  /// Kept for game code: the collider is always treated as the exact (non-convex) triangle set.
  bool convex = false;

  void awake() override;
  Aabb worldAabb() const override;
  bool overlaps(const QueryBox& box) const override;
  std::optional<float> raycast(Vec3 origin, Vec3 dir, float maxDistance) const override;

 private:
  struct Node {
    Aabb box;
    int first = 0;  // leaf: first triangle; inner: index of the left child (right = left + 1)
    int count = 0;  // triangles in a leaf, 0 for an inner node
  };
  // World-space triangles with a bounding-volume tree, rebuilt when the mesh or the transform changes.
  struct Cache {
    const Mesh* mesh = nullptr;
    std::uint64_t meshVersion = ~0ull;
    float matrix[3][4] = {};
    std::vector<Vec3> tris;  // three corners per triangle, ordered by the tree
    std::vector<Aabb> triBoxes;
    std::vector<Node> nodes;
    Aabb bounds = Aabb::empty();
    // The last query and its answer: the collider builder asks the same flat box once per z cell.
    bool hasLast = false;
    Vec3 lastCenter, lastHalf;
    bool lastResult = false;
  };
  Cache& cache() const;
  void build(Cache& c) const;
  static void buildTree(Cache& c, std::vector<int>& order);
  static bool overlapsTree(const Cache& c, const QueryBox& query);

  MeshPtr mesh_;
  mutable Cache cache_;
};

}  // namespace engine
