// Material properties; real changes ask for a redraw.
#include "engine/material.h"

#include "engine/engine.h"

namespace engine {

void Material::setShader(std::string shader) {
  if (shader == shader_) return;
  shader_ = std::move(shader);
  markRedraw();
}

void Material::setMainTexture(TexturePtr t) {
  if (t == mainTexture_) return;
  mainTexture_ = std::move(t);
  markRedraw();
}

// Reading never inserts, so hasColor() stays false for a property that was only looked up.
Color Material::getColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::white() : it->second;
}

// The property is stored even when it is white. Setting "_Color" to white on a new material turns
// hasColor() true but asks for no redraw, because getColor() already returned white for the
// missing entry.
void Material::setColor(std::string_view property, Color c) {
  auto it = colors_.find(property);
  if (it != colors_.end()) {
    if (it->second == c) return;
    it->second = c;
  } else {
    colors_.emplace(std::string(property), c);
    if (c == Color::white()) return;  // it read white before: nothing visible changed
  }
  markRedraw();
}

bool Material::hasColor(std::string_view property) const { return colors_.find(property) != colors_.end(); }

}  // namespace engine
