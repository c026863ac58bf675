// The script driver: each command becomes queued input and stepped frames.
#include "app/driver/script_driver.h"

#include <SDL.h>

#include "app/driver/dump.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/sdl/screen_map.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/sdl/sdl_png.h"

namespace Quorvel_tangram::app {

// Turns each parsed command into queued pointer or key input, followed by frames stepped at a
// fixed dt. run() walks the list and hands each command to runOne(), which leaves a bare reason in
// error_ on failure; run() then adds the line number. Pointer input passes through pointer() and
// its gate before it reaches the engine queue, and frame() is what makes the queued input take
// effect. frame() also sets quit_, which the loops here test so that a closed window ends a long
// command early.
ScriptDriver::ScriptDriver(engine::Engine& engine, engine::sdl::Display* display, engine::sdl::Drawer* drawer)
    : engine_(engine), display_(display), drawer_(drawer) {}

int ScriptDriver::width() const { return display_ ? display_->width() : engine_.windowWidth(); }
int ScriptDriver::height() const { return display_ ? display_->height() : engine_.windowHeight(); }

void ScriptDriver::frame() {
  if (display_ && display_->window()) {
    // Keep the window responsive; the player's own input is not mixed into a script, but a close of the
    // window (or SIGTERM, which SDL turns into the same event) is kept: the run must end on it.
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit_ = true;
  }
  if (beforeStep_) beforeStep_(kFrameTime);
  engine_.step(kFrameTime);
  ++frames_;
  if (display_ && drawer_ && display_->window()) {
    if (drawer_->drawIfNeeded()) display_->present(drawer_->changedArea());
  }
}

// The type travels as an int because the header only forward-declares the engine. An event the
// gate rejects is dropped here, yet the calling command still steps its frame, so timing does not
// depend on the filter.
void ScriptDriver::pointer(int type, float x, float y) {
  engine::PointerEvent p;
  p.type = static_cast<engine::PointerEvent::Type>(type);
  p.x = x;
  p.y = y;
  if (gate_.pass(p, width(), height(), filter_)) engine_.queuePointer(p);
}

// Clears error_ and live_ but not quit_, so a driver whose window was closed stays closed. A close
// returns true, like a finished script; callers tell them apart with quitRequested(). Live is
// tested before quit_, so both flags can be set at once.
bool ScriptDriver::run(const std::vector<ScriptCommand>& commands) {
  error_.clear();
  live_ = false;
  for (const ScriptCommand& c : commands) {
    if (c.kind == ScriptCommand::Kind::Live) {
      if (!display_ || !display_->window()) {
        error_ = "script line " + std::to_string(c.line) + ": live needs a window";
        engine::logError(error_);
        return false;
      }
      live_ = true;
      engine::log("script: live from line " + std::to_string(c.line) + ", the window goes on in real time");
      return true;
    }
    if (quit_) {
      engine::log("script: the window was closed before line " + std::to_string(c.line) + "; the run ends");
      return true;
    }
    if (!runOne(c)) {
      error_ = "script line " + std::to_string(c.line) + ": " + error_;
      engine::logError(error_);
      return false;
    }
  }
  return true;
}

bool ScriptDriver::runOne(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  using T = engine::PointerEvent::Type;
  switch (c.kind) {
    case K::Frames:
      for (long i = 0; i < c.frames && !quit_; ++i) frame();
      return true;
    case K::Wait:
      for (long i = 0, n = framesFor(c.seconds); i < n && !quit_; ++i) frame();
      return true;
    case K::Press:
      pointer(int(T::Press), c.x, c.y);
      frame();
      return true;
    case K::Move:
      pointer(int(T::Move), c.x, c.y);
      frame();
      return true;
    case K::Release:
      pointer(int(T::Release), c.x, c.y);
      frame();
      return true;
    case K::Drag: {
      // Press, then one move a frame along the straight line, then release at the end point.
      pointer(int(T::Press), c.x, c.y);
      frame();
      // At least one move, so a drag of 0 seconds still reaches its end point. A drag of 0.1 s
      // gives n = 6 and takes 8 frames with its press and release.
      long n = std::max(1L, framesFor(c.seconds));
      for (long i = 1; i <= n && !quit_; ++i) {
        // Starts at 1/n, since the press already covered the start, and reaches exactly 1 on the
        // last move.
        float t = float(i) / float(n);
        pointer(int(T::Move), c.x + (c.x2 - c.x) * t, c.y + (c.y2 - c.y) * t);
        frame();
      }
      // Also runs when a close cut the moves short, so the press is not left without its release.
      pointer(int(T::Release), c.x2, c.y2);
      frame();
      return true;
    }
    case K::Tap:
    case K::TapNamed: {
      float x = c.x, y = c.y;
      if (c.kind == K::TapNamed) {
        engine::Object* o = engine::find(c.text);
        if (!o) {
          error_ = "no active object named \"" + c.text + "\"";
          return false;
        }
        // Uses the current size, so a tap after a size command still finds the object.
        auto r = engine::sdl::screenRect(*o, engine::sdl::ScreenMap::forWindow(width(), height()));
        if (!r) {
          error_ = "object \"" + c.text + "\" has no rectangle on screen";
          return false;
        }
        x = r->x + r->width * 0.5f;
        y = r->y + r->height * 0.5f;
      }
      pointer(int(T::Press), x, y);
      frame();
      pointer(int(T::Release), x, y);
      frame();
      return true;
    }
    case K::KeyBack:
      if (backKey_)
        backKey_();
      else
        engine_.queueKey(engine::Key::Back);
      frame();
      return true;
    case K::Shot: {
      if (!display_ || !drawer_) {
        error_ = "no display to take a screenshot from";
        return false;
      }
      // Draws unconditionally: frame() draws nothing without a window, so the pixels could be
      // stale.
      drawer_->draw();
      if (!engine::sdl::writePng(c.text, display_->readPixels())) {
        error_ = "cannot write screenshot " + c.text;
        return false;
      }
      if (display_->window()) display_->present();
      return true;
    }
    case K::Solve: {
      if (!solver_) {
        error_ = "this build cannot solve levels";
        return false;
      }
      error_ = solver_();
      return error_.empty();
    }
    case K::Live: return true;  // handled by run()
    case K::Size: {
      // The window turns or is resized, as a player's would be: the screens lay themselves out again.
      const int w = static_cast<int>(c.x), h = static_cast<int>(c.y);
      if (display_ && display_->window()) {
        SDL_SetWindowSize(display_->window(), w, h);
      } else if (display_ && !display_->resize(w, h)) {
        error_ = "cannot resize the frame to " + std::to_string(w) + "x" + std::to_string(h);
        return false;
      }
      // The engine is told directly because frame() discards every SDL event except a quit, window
      // resizes included.
      engine_.setWindowSize(w, h);
      frame();
      return true;
    }
    case K::Dump:
      if (!writeDump(c.text, width(), height())) {
        error_ = "cannot write dump " + c.text;
        return false;
      }
      return true;
  }
  return true;
}

}  // namespace Quorvel_tangram::app
