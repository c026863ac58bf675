// Watches an X server for the top-level windows it maps.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tangram_test {

/// Counts the top-level windows the X server maps. Its selection is in force once the constructor
/// returns (XSync), so nothing a program does after that is missed.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (!x_) return;
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
    XSync(x_, False);
  }
  ~MapWatcher() {
    if (x_) XCloseDisplay(x_);
  }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  bool ok() const { return x_ != nullptr; }

  /// The MapNotify events of the root's children that arrived since the last call.
  int takeMaps() {
    int maps = 0;
    XSync(x_, False);
    while (XPending(x_) > 0) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(x_)) ++maps;
    }
    return maps;
  }

 private:
  Display* x_;
};

}  // namespace tangram_test
