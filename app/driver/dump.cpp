// The generic dump: scenes, window, screen rectangles, labels and panels; then the registered sections.
#include "app/driver/dump.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/sdl/screen_map.h"
#include "engine/widgets.h"

namespace Quorvel_tangram::app {

namespace {

// The map is created on the first call, so a registration made from another file's static
// initialiser finds it ready. Its entries come out in name order, not in the order they were
// registered.
std::map<std::string, DumpSection>& sections() {
  static std::map<std::string, DumpSection> s;
  return s;
}

nlohmann::json rectJson(const engine::Rect& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}}; }

// rfind from position 0 tests only the start of the name, and that prefix is case-sensitive:
// "all_levels" matches, "All_levels" does not. "panel" counts anywhere in any case, as in
// "WinPanel".
bool isPanelName(const std::string& name) {
  if (name.rfind("all_", 0) == 0) return true;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find("panel") != std::string::npos;
}

// The JSON members refer to locals of dumpState, so a Walker must not outlive that call.
struct Walker {
  const engine::sdl::ScreenMap& map;
  nlohmann::json& objects;
  nlohmann::json& labels;
  nlohmann::json& panels;
  nlohmann::json& controls;
  int width, height;

  void visit(const engine::Object& o) {
    // Returning here drops the whole subtree, so a child that is active itself but sits under an
    // inactive parent is not reported.
    if (!o.activeSelf() || o.isDestroying()) return;
    auto rect = engine::sdl::screenRect(o, map);
    // Only this map keeps one entry per name; labels, panels and controls list every match,
    // repeated names included.
    if (rect && !objects.contains(o.name())) objects[o.name()] = rectJson(*rect);
    if (isPanelName(o.name())) panels.push_back(o.name());
    for (auto* t : o.getComponents<engine::Text>()) {
      if (!t->enabled() || t->text().empty() || t->color().a <= 0) continue;
      nlohmann::json label = {{"name", o.name()}, {"text", t->text()}};
      if (rect) label.update(rectJson(*rect));
      // The glyphs' size on screen: the font size times the scale from the label's rectangle to the window.
      const auto* rt = o.getComponent<engine::RectTransform>();
      // With font size 40 in a rectangle 200 units wide that covers 100 pixels, fontPx is 40 * 100
      // / 200 = 20. The width test prevents a division by zero.
      if (rect && rt && rt->rect().width > 0) label["fontPx"] = float(t->fontSize()) * rect->width / rt->rect().width;
      labels.push_back(std::move(label));
    }
    visitControl(o, rect);
    for (std::size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i));
  }

  // A button or toggle that can take a press: its drawn and touch rectangles, and whether a press at its
  // centre reaches it now (a control under a dialog, or beside the window on a screen not shown, does not).
  void visitControl(const engine::Object& o, const std::optional<engine::Rect>& drawn) {
    const engine::Component* widget = nullptr;
    const char* kind = nullptr;
    bool blocker = false;
    // The button is tried first, so an object with a usable button is never listed as a toggle;
    // one whose button is disabled can still be.
    if (auto* b = o.getComponent<engine::Button>(); b && b->isActiveAndEnabled() && b->interactable()) {
      widget = b;
      kind = "button";
      blocker = !b->showsPressed;
    } else if (auto* t = o.getComponent<engine::Toggle>(); t && t->isActiveAndEnabled() && t->interactable()) {
      widget = t;
      kind = "toggle";
    }
    if (!widget || !drawn) return;
    auto touch = engine::touchRectOnScreen(*widget, map.mapping);
    if (!touch) return;
    const engine::Vec2 centre{drawn->x + drawn->width / 2, drawn->y + drawn->height / 2};
    const bool inWindow = centre.x >= 0 && centre.y >= 0 && centre.x <= float(width) && centre.y <= float(height);
    // The window test comes first, so widgetAt is asked only about points inside the window, its
    // edges included. Comparing addresses means that another widget answering at that point makes
    // this one unreachable.
    const bool reachable = inWindow && engine::widgetAt(centre) == widget;
    controls.push_back({{"name", o.name()},
                        {"kind", kind},
                        {"blocker", blocker},
                        {"reachable", reachable},
                        {"drawn", rectJson(*drawn)},
                        {"touch", rectJson(*touch)}});
  }
};

}  // namespace

// The section must hold a callable: dumpState calls it without a test, and an empty std::function
// throws.
void registerDumpSection(const std::string& name, DumpSection section) { sections()[name] = std::move(section); }

void unregisterDumpSection(const std::string& name) { sections().erase(name); }

void dumpState(nlohmann::json& out, int width, int height) {
  // Starting from a new object removes whatever keys the caller's value already held.
  out = nlohmann::json::object();
  out["scenes"] = engine::Scenes::loadedSceneNames();
  out["activeScene"] = engine::Scenes::activeSceneName();
  out["window"] = {{"width", width}, {"height", height}};
  nlohmann::json objects = nlohmann::json::object();
  nlohmann::json labels = nlohmann::json::array();
  nlohmann::json panels = nlohmann::json::array();
  nlohmann::json controls = nlohmann::json::array();
  engine::sdl::ScreenMap map = engine::sdl::ScreenMap::forWindow(width, height);
  Walker walker{map, objects, labels, panels, controls, width, height};
  // The order of find, persistent objects included, so "first of a name" means what `tap @NAME` finds.
  for (engine::Object* root : engine::allRootObjects()) walker.visit(*root);
  out["objects"] = std::move(objects);
  out["labels"] = std::move(labels);
  out["panels"] = std::move(panels);
  out["controls"] = std::move(controls);
  for (auto& [name, section] : sections()) {
    // Each section gets its own null value, so one that writes nothing appears as null. A section
    // must not unregister itself while it runs, since that would erase the entry this loop stands
    // on.
    nlohmann::json value;
    section(value);
    out[name] = std::move(value);
  }
}

bool writeDump(const std::filesystem::path& path, int width, int height) {
  nlohmann::json j;
  dumpState(j, width, height);
  // A bare file name has no parent folder to create. The error code is dropped because a folder
  // that could not be made shows up when the file fails to open.
  if (path.has_parent_path()) {
    std::error_code ec;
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
