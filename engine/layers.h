// The 32 object layers: their names and the bit masks that physics queries filter by.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// A set of layers, one bit per layer (bit n = layer n).
using LayerMask = std::uint32_t;

/// Every layer.
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// Number of layers.
inline constexpr int kLayerCount = 32;

/// Layer names, project-wide. Layers 0..7 carry the built-in names ("Default", "TransparentFX",
/// "Ignore Raycast", "", "Water", "UI", "", ""); 8..31 are unnamed until setName names them.
class Layers {
 public:
  /// The name of layer, or "" when unnamed or outside 0..31.
  static std::string_view nameOf(int layer);
  /// The lowest layer with this exact name, or -1 (an empty name never matches).
  static int nameToLayer(std::string_view name);
  /// Names (or, with "", unnames) a layer; outside 0..31 is ignored with a log line.
  static void setName(int layer, std::string name);
  /// Puts back the built-in names and unnames 8..31.
  static void resetNames();

  /// The mask of one layer (0 for a layer outside 0..31).
  static constexpr LayerMask maskOf(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask{1} << layer : LayerMask{0};
  }
  /// The mask of the named layers; unknown names add nothing.
  static LayerMask getMask(std::initializer_list<std::string_view> names);
  /// True when layer is in mask.
  static constexpr bool contains(LayerMask mask, int layer) { return (mask & maskOf(layer)) != 0; }

  /// Called by Object::setLayer whenever an object's layer changes, so that physics' per-layer index
  /// is rebuilt before the next query.
  static void objectLayerChanged();
  /// Increases on every objectLayerChanged() (physics compares it with the version it indexed).
  static std::uint64_t assignmentVersion();
};

}  // namespace engine
