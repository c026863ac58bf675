// The generic dump: scenes, window, screen rectangles, labels and panels; then the registered sections.
#include "app/driver/dump.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sdl/screen_map.h"
#include "engine/widgets.h"

namespace Quorvel_tangram::app {

namespace {

// Builds a JSON snapshot of the running engine: one walk over the object trees collects
// rectangles, labels and panel names, then each registered section adds its own value, and the
// result can be written to a file. Sections live in one process-wide map, created on first use, so
// registration does not depend on static initialization order. The map runs them in name order,
// and registering a name again replaces its function. Nothing here locks the map.
std::map<std::string, DumpSection>& sections() {
  static std::map<std::string, DumpSection> s;
  return s;
}

nlohmann::json rectJson(const engine::Rect& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}}; }

bool isPanelName(const std::string& name) {
  if (name.rfind("all_", 0) == 0) return true;
  std::string lower(name);
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter for
  // bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find("panel") != std::string::npos;
}

// Holds references to dumpState's local variables. One walker serves all roots, so the
// first-of-a-name rule spans the separate trees.
struct Walker {
  const engine::sdl::ScreenMap& map;
  nlohmann::json& objects;
  nlohmann::json& labels;
  nlohmann::json& panels;

  void visit(const engine::Object& o) {
    // Returning here skips the whole subtree, so an active child of an inactive parent is not
    // listed.
    if (!o.activeSelf() || o.isDestroying()) return;
    auto rect = engine::sdl::screenRect(o, map);
    // An object without a screen rectangle does not claim its name; a later namesake with one
    // still gets the entry.
    if (rect && !objects.contains(o.name())) objects[o.name()] = rectJson(*rect);
    if (isPanelName(o.name())) panels.push_back(o.name());
    for (auto* t : o.getComponents<engine::Text>()) {
      if (!t->enabled() || t->text().empty() || t->color().a <= 0) continue;
      nlohmann::json label = {{"name", o.name()}, {"text", t->text()}};
      // A label without a rectangle is still listed, just without x, y, w and h.
      if (rect) label.update(rectJson(*rect));
      labels.push_back(std::move(label));
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i));
  }
};

}  // namespace

void registerDumpSection(const std::string& name, DumpSection section) { sections()[name] = std::move(section); }

void unregisterDumpSection(const std::string& name) { sections().erase(name); }

void dumpState(nlohmann::json& out, int width, int height) {
  out = nlohmann::json::object();
  out["scenes"] = engine::Scenes::loadedSceneNames();
  out["activeScene"] = engine::Scenes::activeSceneName();
  out["window"] = {{"width", width}, {"height", height}};
  nlohmann::json objects = nlohmann::json::object();
  nlohmann::json labels = nlohmann::json::array();
  nlohmann::json panels = nlohmann::json::array();
  engine::sdl::ScreenMap map = engine::sdl::ScreenMap::forWindow(width, height);
  Walker walker{map, objects, labels, panels};
  // The order of find, persistent objects included, so "first of a name" means what `tap @NAME` finds.
  for (engine::Object* root : engine::allRootObjects()) walker.visit(*root);
  out["objects"] = std::move(objects);
  out["labels"] = std::move(labels);
  out["panels"] = std::move(panels);
  for (auto& [name, section] : sections()) {
    // Each section fills a fresh value, so it cannot see the rest of the dump, and one that writes
    // nothing appears as null. A section must not unregister itself while running, as that would
    // erase the map entry being iterated.
    nlohmann::json value;
    section(value);
    out[name] = std::move(value);
  }
}

bool writeDump(const std::filesystem::path& path, int width, int height) {
  nlohmann::json j;
  dumpState(j, width, height);
  if (path.has_parent_path()) {
    std::error_code ec;
    // The error code is not examined: if the folder is missing afterwards, opening the file fails
    // and the stream test below reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  std::ofstream out(path);
  out << j.dump(2) << '\n';
  if (!out) {
    engine::logError("dump: cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace Quorvel_tangram::app
