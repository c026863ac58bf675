// Materials: a shader name, a main texture and named colour properties ("_Color").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/texture.h"

namespace engine {

/// Shared drawing settings. Changing a value to a different one asks for a redraw.
class Material {
 public:
  Material() = default;
  explicit Material(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  /// The shader, found by name (the backend maps names to its drawing modes).
  const std::string& shader() const { return shader_; }
  /// Sets the shader by name.
  void setShader(std::string shader);
  const TexturePtr& mainTexture() const { return mainTexture_; }
  /// Sets the main texture (shared).
  void setMainTexture(TexturePtr t);
  /// Colour property by name; an unknown name reads white.
  Color getColor(std::string_view property) const;
  /// Sets a colour property (such as "_Color").
  void setColor(std::string_view property, Color c);
  /// Whether the colour property was ever set.
  bool hasColor(std::string_view property) const;
  /// The main colour "_Color".
  Color color() const { return getColor("_Color"); }
  void setColor(Color c) { setColor("_Color", c); }

 private:
  std::string name_;
  std::string shader_ = "Default";
  TexturePtr mainTexture_;
  std::map<std::string, Color, std::less<>> colors_;
};

/// Materials are shared between renderers.
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
