// State dumps for scripts and bug reports: a generic part and named sections the game adds.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Quorvel_tangram::app {

/// Fills the value of one dump section (an object, an array, anything JSON).
using DumpSection = std::function<void(nlohmann::json& out)>;

/// Registers (or replaces) a named section; its value appears under that key at the top level of
/// every dump, after the generic part, so a section may also replace a generic key (e.g. "panels").
void registerDumpSection(const std::string& name, DumpSection section);
/// Removes a section (tests tidy up with it).
void unregisterDumpSection(const std::string& name);

/// The dump of the current Engine for a window of width x height pixels:
///   "scenes" (loaded scene names), "activeScene", "window" {width, height},
///   "objects" {name: {x, y, w, h}} (screen rectangles of active objects with a rectangle or a
///   renderer, y down; persistent objects included; the first object of a name in find order wins,
///   as with `tap @NAME`),
///   "labels" [{name, text, x, y, w, h, fontPx}] (enabled labels with text, in tree order; fontPx is
///   the glyphs' size in window pixels),
///   "panels" [names] (active objects named "all_..." or containing "panel" in any case),
///   "controls" [{name, kind, blocker, reachable, drawn, touch}] (active, interactable buttons and
///   toggles in tree order: "drawn" and "touch" rectangles {x, y, w, h}; "reachable" when a press at the
///   drawn centre goes to it now; "blocker" for buttons that only stop presses),
/// then every registered section.
void dumpState(nlohmann::json& out, int width, int height);

/// dumpState written as indented JSON; logs and returns false on failure.
bool writeDump(const std::filesystem::path& path, int width, int height);

}  // namespace Quorvel_tangram::app
