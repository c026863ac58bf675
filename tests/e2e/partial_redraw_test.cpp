// Frames drawn again only where items changed hold the same pixels as whole frames, through a level played.
#include <gtest/gtest.h>

#include "app/driver/game_pieces.h"
#include "engine/object.h"
#include "engine/sdl/screen_map.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::app::currentPieces;

class PartialRedraw : public GameTest {
 protected:
  static constexpr int kW = 540, kH = 960;
  void SetUp() override {
    eng_.setWindowSize(kW, kH);
    changed_ = engine::sdl::Display::createHeadless(kW, kH);
    whole_ = engine::sdl::Display::createHeadless(kW, kH);
    ASSERT_TRUE(changed_ && whole_);
    changedDrawer_ = std::make_unique<engine::sdl::Drawer>(*changed_, TANGRAM_FONT);
    wholeDrawer_ = std::make_unique<engine::sdl::Drawer>(*whole_, TANGRAM_FONT);
  }
  void TearDown() override {
    changedDrawer_.reset();
    wholeDrawer_.reset();
    changed_.reset();
    whole_.reset();
  }

  // One frame: the engine steps, one drawer draws what changed (when anything did), the other the whole
  // frame; their pixels must agree.
  void frame(const engine::PointerEvent* event = nullptr) {
    if (event) eng_.queuePointer(*event);
    eng_.step(kDt);
    lastPartial_ = changedDrawer_->drawIfNeeded() && !changedDrawer_->lastStats().whole;
    wholeDrawer_->draw();
    ++frames_;
    const engine::sdl::RgbaImage a = changed_->readPixels(), b = whole_->readPixels();
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    if (a.pixels == b.pixels) return;
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (a.at(x, y) != b.at(x, y) && differ++ == 0) firstX = x, firstY = y;
    FAIL() << "frame " << frames_ << ": " << differ << " pixels differ, the first at (" << firstX << ", " << firstY
           << ")";
  }
  void pointer(engine::PointerEvent::Type type, engine::Vec2 p) {
    const engine::PointerEvent e{type, p.x, p.y};
    frame(&e);
  }

  std::unique_ptr<engine::sdl::Display> changed_, whole_;
  std::unique_ptr<engine::sdl::Drawer> changedDrawer_, wholeDrawer_;
  int frames_ = 0;
  bool lastPartial_ = false;
};

TEST_F(PartialRedraw, EveryFrameOfALevelPlayedMatchesTheWholeFrame) {
  openGame(1, 3);
  for (int i = 0; i < 30 && !HasFatalFailure(); ++i) frame();
  // The hint button darkened under a held press, then let go off it: only its colour changes.
  const auto tip = engine::sdl::screenRect(*engine::find("btnTip"), engine::sdl::ScreenMap::forWindow(kW, kH));
  ASSERT_TRUE(tip);
  pointer(engine::PointerEvent::Type::Press, {tip->x + tip->width / 2, tip->y + tip->height / 2});
  for (int i = 0; i < 10 && !HasFatalFailure(); ++i) frame();
  pointer(engine::PointerEvent::Type::Move, {kW * 0.5f, kH * 0.05f});
  pointer(engine::PointerEvent::Type::Release, {kW * 0.5f, kH * 0.05f});
  for (int i = 0; i < 10 && !HasFatalFailure(); ++i) frame();
  // Each piece dragged in small steps across the tray and the board to its target, dropped, and left to
  // settle; one first dropped on the wrong place, so that it flies back.
  const auto pieces = currentPieces();
  ASSERT_FALSE(pieces.empty());
  int moves = 0, partialMoves = 0;
  for (std::size_t k = 0; k <= pieces.size() && !HasFatalFailure(); ++k) {
    const bool wrong = k == 0;
    const auto now = currentPieces();
    const auto& v = now[wrong ? 0 : k - 1];
    if (!v.grab) continue;
    const engine::Vec2 from = *v.grab;
    const engine::Vec2 dest = wrong ? engine::Vec2{kW * 0.5f, kH * 0.05f} : toScreen(gridWorld(v.target));
    const engine::Vec2 to{from.x + dest.x - v.originScreen.x, from.y + dest.y - v.originScreen.y};
    pointer(engine::PointerEvent::Type::Press, from);
    for (int s = 1; s <= 16 && !HasFatalFailure(); ++s) {
      const float t = float(s) / 16;
      pointer(engine::PointerEvent::Type::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      ++moves;
      partialMoves += lastPartial_ ? 1 : 0;
    }
    pointer(engine::PointerEvent::Type::Release, to);
    for (int i = 0; i < 60 && !HasFatalFailure(); ++i) frame();
  }
  for (int i = 0; i < 180 && !HasFatalFailure(); ++i) frame();  // the level-complete panel comes in
  EXPECT_TRUE(data().isWin) << "the level was solved through the drags";
  std::printf("%d frames; of %d drag moves, %d drawn only where they changed\n", frames_, moves, partialMoves);
  EXPECT_GE(partialMoves * 4, moves * 3) << "drag frames draw only what changed";
}

}  // namespace
}  // namespace game_test
