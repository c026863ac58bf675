// Layer names and the layer-assignment version that physics uses to know its index is current.
#include "engine/layers.h"

#include "engine/log.h"

#include <array>

namespace engine {
namespace {

// Keeps one program-wide table of 32 layer names and one change counter, each a function-local
// static behind an accessor. Name lookups scan the table from layer 0, masks are built from those
// lookups, and a reader that stored the counter can tell later that some layer assignment changed.
std::array<std::string, kLayerCount> builtInNames() {
  std::array<std::string, kLayerCount> n{};
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}

std::array<std::string, kLayerCount>& names() {
  static std::array<std::string, kLayerCount> n = builtInNames();
  return n;
}

std::uint64_t& version() {
  static std::uint64_t v = 0;
  return v;
}

}  // namespace

std::string_view Layers::nameOf(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return names()[size_t(layer)];
}

int Layers::nameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this test an empty name would match layer 3 of
  // the built-in table.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (names()[size_t(i)] == name) return i;
  return -1;
}

void Layers::setName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    logWarning("Layers: layer " + std::to_string(layer) + " is outside 0..31; name \"" + name + "\" ignored");
    return;
  }
  names()[size_t(layer)] = std::move(name);
}

void Layers::resetNames() { names() = builtInNames(); }

LayerMask Layers::getMask(std::initializer_list<std::string_view> list) {
  LayerMask m = 0;
  // An unknown name gives -1, which maskOf turns into 0. With the built-in names, "Default" and
  // "UI" give 1 | 32 = 33.
  for (std::string_view n : list) m |= maskOf(nameToLayer(n));
  return m;
}

void Layers::objectLayerChanged() { ++version(); }

std::uint64_t Layers::assignmentVersion() { return version(); }

}  // namespace engine
