// Autoplay through queued pointer events: press on a piece's grab point, drag to the target, release.
#include "app/driver/game_autoplay.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "app/driver/game_pieces.h"
#include "core/components/tangram.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "screens/win_panel.h"

namespace Quorvel_tangram::app {

namespace {

// Plays levels by queuing pointer events and stepping the engine at a fixed 60 frames per second,
// without waiting for real time. A run opens a level, waits until its board is built, drags the
// pieces to their targets in id order and waits for the win flag. Progress is read back from the
// shared GameData after frames have been stepped, so pointer input and checks must alternate with
// steps. Waits are bounded by a frame count, which turns a stuck game into a failed level instead
// of an endless loop.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDragMoves = 4;
// 600 frames of 1/60 s are 10 seconds of game time.
constexpr int kMaxWaitFrames = 600;

std::function<void(float)>& beforeStep() {
  static std::function<void(float)> hook;
  return hook;
}

// A close of the window (or SIGTERM, which SDL turns into the same event) during a windowed autoplay: nothing
// else reads SDL's queue while autoplay runs, so it looks; the event stays queued for whoever reads next.
bool windowClosed() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_PumpEvents();
  return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// Single place where this code advances the engine, so the hook sees the same dt just before each
// step and the caller's counter stays exact.
void frame(int& frames) {
  if (beforeStep()) beforeStep()(kFrame);
  engine::Engine::current().step(kFrame);
  ++frames;
}

// Steps one frame per event, so a press, each move and the release arrive in separate frames, as
// from a real finger.
void pointer(engine::PointerEvent::Type type, engine::Vec2 p, int& frames) {
  engine::Engine::current().queuePointer({type, p.x, p.y});
  frame(frames);
}

// The level is built and nothing animates it: every piece of the level lies in the container.
bool boardReady() {
  GameData* data = GameData::getInstance();
  // The test for an empty point list matters: with no level loaded, the size comparisons below
  // would pass as 0 == 0.
  if (data->isLock || data->isWin || data->tangramPoints.empty()) return false;
  return currentPieces().size() == data->tangramPoints.size() &&
         data->currentStartPoses.size() == data->tangramPoints.size();
}

template <class Pred>
bool waitFor(Pred pred, int& frames) {
  for (int i = 0; i < kMaxWaitFrames; ++i) {
    if (pred()) return true;
    if (windowClosed()) return false;
    frame(frames);
  }
  return pred();
}

WinPanel* panel() {
  engine::Object* o = engine::find(sceneNames::kWinPanel);
  return o ? o->getComponent<WinPanel>() : nullptr;
}

// Presses and releases at the centre of the object's rectangle, taking two frames. Returns false
// without sending input when the object or its rectangle is not found.
bool tap(const char* name, int& frames) {
  engine::Object* o = engine::find(name);
  auto r = o ? rectOnScreen(*o) : std::nullopt;
  if (!r) return false;
  const engine::Vec2 c{r->x + r->width / 2, r->y + r->height / 2};
  pointer(engine::PointerEvent::Type::Press, c, frames);
  pointer(engine::PointerEvent::Type::Release, c, frames);
  return true;
}

}  // namespace

void setAutoplayBeforeStep(std::function<void(float dt)> hook) { beforeStep() = std::move(hook); }

void openGameLevel(int difficulty, int level) {
  // The start-up scene leads to the menus through background loads, which would replace a game scene
  // loaded now; let them land (the level screen adds the game scene last), then open the game alone.
  int frames = 0;
  // Also stops when the test scene is active. After 600 frames it goes on to load the level
  // anyway.
  for (int i = 0; i < kMaxWaitFrames && !engine::Scenes::isLoaded(sceneNames::kGameScene) &&
                  engine::Scenes::activeSceneName() != sceneNames::kTestGameScene;
       ++i)
    frame(frames);
  // Difficulty, level and picture request are set before loadScene, so they are in place when the
  // game scene starts.
  GameData::difficulty = difficulty;
  GameData::getInstance()->cLevel = level;
  Tangram::preloadPicture(difficulty, level);
  engine::Scenes::loadScene(sceneNames::kGameScene);
}

AutoplayResult solveCurrentLevel() {
  AutoplayResult result;
  // An alias of the result's field, so every early return carries the frames spent so far.
  int& frames = result.frames;
  if (!waitFor(boardReady, frames)) {
    result.reason = "the board was not built";
    return result;
  }
  const std::size_t count = GameData::getInstance()->tangramPoints.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Fetched again for each piece, since earlier drags have changed the board. Index and id must
    // agree because the same index reads the piece's pose after the drop.
    std::vector<PieceView> pieces = currentPieces();
    if (i >= pieces.size() || pieces[i].id != static_cast<int>(i)) {
      result.reason = "piece " + std::to_string(i) + " is missing";
      return result;
    }
    const PieceView& p = pieces[i];
    if (!p.grab) {
      result.reason = "piece " + std::to_string(i) + " cannot be picked";
      return result;
    }
    // The press keeps the origin's offset from the finger, so the finger travels as far as the origin must.
    const engine::CameraMapping cam = engine::CameraMapping::current();
    const engine::Vec2 targetWorld = gridPointWorld(p.target);
    // Projected at the depth of the piece's own origin, so both ends of the drag are measured in
    // the same plane.
    const engine::Vec3 to = cam.worldToScreen({targetWorld.x, targetWorld.y, p.originWorld.z});
    const engine::Vec2 from = *p.grab;
    // With the grab point at (100, 200), the origin at (90, 180) and its target at (290, 380), the
    // origin must travel (200, 200), so the finger ends at (300, 400). Rounding gives whole
    // pixels.
    const engine::Vec2 end{std::round(from.x + (to.x - p.originScreen.x)),
                           std::round(from.y + (to.y - p.originScreen.y))};
    pointer(engine::PointerEvent::Type::Press, from, frames);
    // Moves at 25, 50, 75 and 100 percent of the way; the last one reaches the end point before
    // the release happens there.
    for (int k = 1; k <= kDragMoves; ++k) {
      const float t = static_cast<float>(k) / kDragMoves;
      pointer(engine::PointerEvent::Type::Move, {from.x + (end.x - from.x) * t, from.y + (end.y - from.y) * t}, frames);
    }
    pointer(engine::PointerEvent::Type::Release, end, frames);
    const auto& poses = GameData::getInstance()->currentStartPoses;
    // The release frame has already run, so an accepted piece has its target recorded as its pose;
    // anything else counts as a refusal and ends the level.
    if (i >= poses.size() || !(poses[i] == p.target)) {
      result.reason = "piece " + std::to_string(i) + " was refused at cell (" + std::to_string(int(p.target.x)) + ", " +
                      std::to_string(int(p.target.y)) + ")";
      return result;
    }
  }
  if (!waitFor([] { return GameData::getInstance()->isWin; }, frames)) {
    result.reason = "every piece is on its target but the level was not won";
    return result;
  }
  result.solved = true;
  return result;
}

int autoplay(int difficulty, std::optional<int> level) {
  if (difficulty < 0 || difficulty >= GameData::kDifficulties) {
    std::fprintf(stderr, "autoplay: no difficulty %d\n", difficulty);
    return 2;
  }
  const int total = GameData::totalLevel[difficulty];
  if (level && (*level < 0 || *level >= total)) {
    std::fprintf(stderr, "autoplay: difficulty %d has no level %d\n", difficulty, *level);
    return 2;
  }
  const int first = level ? *level : 0;
  const int last = level ? *level : total - 1;
  int solved = 0, failed = 0;
  const auto started = std::chrono::steady_clock::now();
  bool onBoard = false;  // the next level was built by the panel's Continue
  for (int l = first; l <= last; ++l) {
    if (windowClosed()) {
      std::printf("autoplay stopped before level %d %d: the window was closed\n", difficulty, l);
      break;
    }
    const auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    if (!onBoard) {
      openGameLevel(difficulty, l);
      frame(frames);
    }
    AutoplayResult r = solveCurrentLevel();
    r.frames += frames;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.solved && windowClosed()) {
      std::printf("autoplay stopped in level %d %d: the window was closed\n", difficulty, l);
      break;
    }
    if (r.solved) {
      ++solved;
      std::printf("level %d %d: solved (%zu pieces, %d frames, %.1f ms)\n", difficulty, l,
                  GameData::getInstance()->tangramPoints.size(), r.frames, ms);
    } else {
      ++failed;
      std::printf("level %d %d: FAILED: %s\n", difficulty, l, r.reason.c_str());
    }
    std::fflush(stdout);
    onBoard = false;
    if (r.solved && l < last) {
      // Continue on the level-complete panel builds the next level, as a player would go on.
      int f = 0;
      if (waitFor(
              [] {
                WinPanel* p = panel();
                return p && p->isShowed;
              },
              f) &&
          tap(sceneNames::kNextLevelButton, f))
        onBoard = waitFor([l] { return GameData::getInstance()->cLevel == l + 1 && boardReady(); }, f);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("autoplay took %.2f s\n", seconds);
  std::printf("%d solved, %d failed\n", solved, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace Quorvel_tangram::app
