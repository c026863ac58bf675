// World renderers as data components: mesh filter, mesh renderer, sprite renderer. The backend draws them.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh.h"
#include "engine/texture.h"

namespace engine {

/// Holds the mesh of its object. Clones share the mesh until mesh() is asked for (then they copy it).
class MeshFilter : public Cloneable<MeshFilter> {
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other);
  /// The object's own mesh (copied first when still shared with the original of a clone; made when missing).
  Mesh& mesh();
  /// The mesh as is, maybe shared (nullptr when none).
  const MeshPtr& sharedMesh() const { return mesh_; }
  /// Sets the mesh drawn (shared).
  void setMesh(MeshPtr mesh);

 private:
  MeshPtr mesh_;
  bool own_ = true;
};

/// Base of things drawn in the world: enabled flag (Component::enabled) and world bounds.
class Renderer : public Component {
 public:
  /// Box around the drawn shape in world space.
  virtual Bounds worldBounds() const = 0;
};

/// Draws the MeshFilter's mesh with a material.
class MeshRenderer : public Cloneable<MeshRenderer, Renderer> {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& o) : Cloneable(o), material_(o.material_), own_(false) {}
  /// This renderer's own material: a material given by setMaterial (or shared with the original of a
  /// clone) is copied on first access, so edits here touch this renderer only; made when missing.
  Material& material();
  /// The material as is, maybe shared (nullptr when none).
  const MaterialPtr& sharedMaterial() const { return material_; }
  /// Sets the material (shared).
  void setMaterial(MaterialPtr m);
  Bounds worldBounds() const override;
  std::optional<bool> onScreen() const override;

 private:
  MaterialPtr material_;
  bool own_ = false;
};

/// A rectangle of a texture shown at a size in local units, around a pivot.
struct Sprite {
  TexturePtr texture;  ///< nullptr draws a plain colour
  Rect pixelRect;      ///< part of the texture used (pixels; zero size = whole texture)
  /// Texture pixels per world unit.
  float pixelsPerUnit = 100;
  /// Point of the sprite at the object's origin: (0, 0) bottom-left to (1, 1) top-right.
  Vec2 pivot{0.5f, 0.5f};
  /// Size in local units = pixel size / pixelsPerUnit (a texture-less sprite is 1 x 1).
  Vec2 size() const;
  /// Bounds in the sprite's own units (unaffected by the object's scale).
  Bounds bounds() const;
  /// Same texture, part, scale and pivot.
  bool operator==(const Sprite& o) const {
    return texture == o.texture && pixelRect == o.pixelRect && pixelsPerUnit == o.pixelsPerUnit && pivot == o.pivot;
  }
};

/// Draws a sprite tinted by a colour.
class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
 public:
  const Sprite& sprite() const { return sprite_; }
  /// Sets the sprite drawn (marks a redraw only when it changed).
  void setSprite(Sprite s);
  Color color() const { return color_; }
  /// Sets the tint (marks a redraw only when it changed).
  void setColor(Color c);
  Bounds worldBounds() const override;
  std::optional<bool> onScreen() const override;

 private:
  Sprite sprite_;
  Color color_ = Color::white();
};

}  // namespace engine
