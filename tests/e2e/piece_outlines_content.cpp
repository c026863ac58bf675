// Every shipped piece drawn by the software renderer at the reference window size, in the tray and on its
// target cell: no lit pixel strays more than a pixel outside the piece's outline, every pixel well inside
// it is lit, and every solved board, at five window sizes, shows none of its own background. The same of
// OpenGL's multisampled window (on a private X server), where edge pixels blend: a pixel counts as lit
// when the pieces changed it at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/mesh.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/sdl/screen_map.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/xvfb_server.h"

namespace game_test {
namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr std::uint32_t kLit = 0xFF00FFFFu;  // the pieces' one colour; nothing else in the scene has it
// Pieces drawn together lie at least this far apart on screen, so each lit pixel belongs to one of them.
constexpr float kApart = 24;

struct Pt {
  double x, y;
};

// One piece as the screen sees it: its exact outline (the mesh's vertices in outline order) and bounds.
struct Outline {
  engine::Object* piece = nullptr;
  std::vector<Pt> points;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

double segmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Where the line at height y crosses the outline, appended and sorted: inside runs between pairs.
void crossings(const Outline& o, double y, std::vector<double>& out) {
  const std::size_t first = out.size();
  for (std::size_t i = 0, j = o.points.size() - 1; i < o.points.size(); j = i++) {
    const Pt a = o.points[j], b = o.points[i];
    if ((a.y > y) != (b.y > y)) out.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
  }
  std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}

bool inside(const std::vector<double>& spans, double x) {
  for (std::size_t k = 0; k + 1 < spans.size(); k += 2)
    if (x > spans[k] && x < spans[k + 1]) return true;
  return false;
}

// Distance from p to the outline, negative inside (even-odd rule).
double signedDistance(Pt p, const std::vector<Pt>& poly) {
  double d = 1e18;
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[j], b = poly[i];
    d = std::min(d, segmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside ? -d : d;
}

class PieceOutlines : public GameTest {
 protected:
  virtual std::unique_ptr<engine::sdl::Display> makeDisplay() {
    return engine::sdl::Display::createHeadless(kWidth, kHeight);
  }
  void SetUp() override {
    eng_.setWindowSize(kWidth, kHeight);
    display_ = makeDisplay();
    ASSERT_TRUE(display_);
    ASSERT_EQ(display_->width(), kWidth);
    ASSERT_EQ(display_->height(), kHeight);
    drawer_ = std::make_unique<engine::sdl::Drawer>(*display_, TANGRAM_FONT);
    lit_ = std::make_shared<engine::Texture>();
    lit_->name = "lit";
    lit_->width = lit_->height = 16;
    for (int i = 0; i < 16 * 16; ++i) lit_->rgba.insert(lit_->rgba.end(), {255, 0, 255, 255});
  }
  void TearDown() override {
    drawer_.reset();
    display_.reset();
  }

  std::vector<engine::Object*> pieces() {
    std::vector<engine::Object*> out;
    for (std::size_t i = 0; i < data().tangramPoints.size(); ++i) out.push_back(piece(static_cast<int>(i)));
    return out;
  }

  Outline outlineOf(engine::Object* p) const {
    const engine::sdl::ScreenMap map = engine::sdl::ScreenMap::forWindow(kWidth, kHeight);
    Outline o;
    o.piece = p;
    for (const engine::Vec3& v : p->getComponent<engine::MeshFilter>()->sharedMesh()->vertices()) {
      const engine::Vec2 s = map.toScreen(p->transform().transformPoint(v));
      o.points.push_back({s.x, s.y});
      o.x0 = std::min(o.x0, double(s.x)), o.y0 = std::min(o.y0, double(s.y));
      o.x1 = std::max(o.x1, double(s.x)), o.y1 = std::max(o.y1, double(s.y));
    }
    return o;
  }

  // Draws the pieces in groups whose members lie apart on screen, only one group shown at a time, and
  // checks every lit pixel against the nearest outline of its group and every pixel inside an outline.
  void checkEach(const std::vector<Outline>& all, const char* where) {
    std::vector<std::vector<const Outline*>> groups;
    std::vector<double> spans;
    for (const Outline& o : all) {
      auto apart = [&o](const Outline* q) {
        return o.x0 > q->x1 + kApart || q->x0 > o.x1 + kApart || o.y0 > q->y1 + kApart || q->y0 > o.y1 + kApart;
      };
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const auto& members) { return std::all_of(members.begin(), members.end(), apart); });
      if (g != groups.end())
        g->push_back(&o);
      else
        groups.push_back({&o});
    }
    for (const Outline& o : all) o.piece->setActive(false);
    drawer_->draw();
    const engine::sdl::RgbaImage bare = display_->readPixels();
    for (const auto& group : groups) {
      for (const Outline& o : all) o.piece->setActive(false);
      for (const Outline* o : group) o->piece->setActive(true);
      drawer_->draw();
      const engine::sdl::RgbaImage img = display_->readPixels();
      // Lit: the pieces changed the pixel (exactly their colour where edges are not blended).
      auto lit = [&](int x, int y) { return antialiased_ ? img.at(x, y) != bare.at(x, y) : img.at(x, y) == kLit; };
      for (int y = 0; y < kHeight; ++y) {
        spans.clear();
        for (const Outline* o : group) crossings(*o, y + 0.5, spans);
        for (int x = 0; x < kWidth; ++x) {
          if (lit(x, y) && img.at(x, y) != kLit) ++blended_;
          if (!lit(x, y) || inside(spans, x + 0.5)) continue;
          const Pt c{x + 0.5, y + 0.5};
          double d = 1e18;
          const Outline* nearest = nullptr;
          for (const Outline* o : group) {
            const double od = signedDistance(c, o->points);
            if (od < d) d = od, nearest = o;
          }
          if (d > worst_) worst_ = d;
          if (d > 1.0 && strays_++ < 5)
            ADD_FAILURE() << where << ", piece " << nearest->piece->name() << ": pixel (" << x << ", " << y << ") lit "
                          << d << " px outside the outline";
        }
      }
      for (const Outline* o : group)
        for (int y = std::max(0, int(o->y0)); y <= std::min(kHeight - 1, int(o->y1)); ++y) {
          spans.clear();
          crossings(*o, y + 0.5, spans);
          for (std::size_t k = 0; k + 1 < spans.size(); k += 2)
            for (int x = std::max(0, int(spans[k])); x <= std::min(kWidth - 1, int(spans[k + 1])); ++x)
              if (img.at(x, y) != kLit && signedDistance({x + 0.5, y + 0.5}, o->points) < -1.0 && holes_++ < 5)
                ADD_FAILURE() << where << ", piece " << o->piece->name() << ": pixel (" << x << ", " << y
                              << ") inside the outline is not drawn";
        }
    }
    for (const Outline& o : all) o.piece->setActive(true);
  }

  // With every piece on its target, no pixel whose centre lies inside the board may keep the board's colour:
  // at the reference size, the default window's, and sizes where grid points fall between pixels (one of
  // them letterboxed).
  void checkSolvedBoardCovered(int d, int l) {
    const int sizes[][2] = {{kWidth, kHeight}, {540, 960}, {720, 1280}, {613, 1091}, {900, 1300}};
    for (const auto& size : sizes) {
      const int w = size[0], h = size[1];
      if (!display_->headless() && w != kWidth) continue;  // a window keeps its size
      if (display_->headless()) {
        ASSERT_TRUE(display_->resize(w, h));
      }
      drawer_->draw();  // tells the engine the window's size before the board's place is read
      const engine::sdl::ScreenMap map = engine::sdl::ScreenMap::forWindow(w, h);
      double bx0 = 1e9, by0 = 1e9, bx1 = -1e9, by1 = -1e9;
      for (engine::Vec3 c : engine::find("chessboard")->getComponent<engine::RectTransform>()->worldCorners()) {
        const engine::Vec2 s = map.toScreen(c);
        bx0 = std::min(bx0, double(s.x)), by0 = std::min(by0, double(s.y));
        bx1 = std::max(bx1, double(s.x)), by1 = std::max(by1, double(s.y));
      }
      const engine::sdl::RgbaImage img = display_->readPixels();
      int uncovered = 0;
      // Blended edges: a pixel whose centre lies within half a pixel of the board's edge is partly outside
      // every piece, and shows some of what lies around the board.
      const double edge = antialiased_ ? 0.5 : 0.0;
      for (int y = int(by0); y <= int(by1); ++y)
        for (int x = int(bx0); x <= int(bx1); ++x) {
          if (x + 0.5 <= bx0 + edge || x + 0.5 >= bx1 - edge || y + 0.5 <= by0 + edge || y + 0.5 >= by1 - edge)
            continue;
          if (img.at(x, y) != kLit && uncovered++ < 5)
            ADD_FAILURE() << "Tangram/" << d << " line " << l << " solved in " << w << "x" << h << ": board shows at ("
                          << x << ", " << y << ")";
        }
      EXPECT_EQ(uncovered, 0) << "Tangram/" << d << " line " << l << " in " << w << "x" << h;
    }
    if (display_->headless()) {
      ASSERT_TRUE(display_->resize(kWidth, kHeight));
    }
    drawer_->draw();
  }

  // Every shipped level, or every step-th level of each difficulty.
  void checkLevels(int step, int expectedPieces) {
    int count = 0;
    for (int d = 0; d < 5; ++d)
      for (int l = 0; l < GameData::totalLevel[d]; l += step) {
        openGame(d, l);
        const std::vector<engine::Object*> all = pieces();
        ASSERT_FALSE(all.empty()) << "Tangram/" << d << " line " << l;
        for (engine::Object* p : all) p->getComponent<engine::MeshRenderer>()->material().setMainTexture(lit_);
        std::vector<Outline> outlines;
        for (engine::Object* p : all) outlines.push_back(outlineOf(p));
        checkEach(outlines, "in the tray");

        // On the board: each piece on its target cell at full size, as an accepted piece lies.
        outlines.clear();
        for (std::size_t i = 0; i < all.size(); ++i) {
          const engine::Vec3 g = gridWorld(data().tangramPositions[i]);
          all[i]->transform().setPosition({g.x, g.y, -0.01f});
          all[i]->transform().setLocalScale({1, 1, 1});
          outlines.push_back(outlineOf(all[i]));
        }
        checkEach(outlines, "on the board");
        checkSolvedBoardCovered(d, l);
        count += static_cast<int>(all.size());
      }
    std::printf("%d pieces; worst lit pixel centre %.3f px outside its outline\n", count, worst_);
    EXPECT_EQ(count, expectedPieces);
    EXPECT_LE(worst_, 1.0);
    EXPECT_EQ(strays_, 0);
    EXPECT_EQ(holes_, 0);
  }

  bool antialiased_ = false;
  long blended_ = 0;  // lit pixels not wholly the pieces' colour: smoothed edges

  std::unique_ptr<engine::sdl::Display> display_;
  std::unique_ptr<engine::sdl::Drawer> drawer_;
  engine::TexturePtr lit_;
  double worst_ = -1e18;
  int strays_ = 0, holes_ = 0;
};

TEST_F(PieceOutlines, EveryShippedPieceIsDrawnTrueToItsOutlineInTheTrayAndOnTheBoard) { checkLevels(1, 2472); }

// OpenGL draws the window multisampled: smooth diagonal edges must still keep to the outline and leave no
// crack between placed pieces. One level in six of each difficulty: the renderer is under test here, the
// content above.
class PieceOutlinesOnOpenGl : public PieceOutlines {
 protected:
  std::unique_ptr<engine::sdl::Display> makeDisplay() override {
    if (x_.display().empty()) {
      ADD_FAILURE() << x_.error();
      return nullptr;
    }
    ::setenv("DISPLAY", x_.display().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    auto display = engine::sdl::Display::createWindow("outlines", kWidth, kHeight);
    if (display && display->glRenderer().empty()) ADD_FAILURE() << "the window is not drawn by OpenGL";
    if (display && display->samples() < 2) ADD_FAILURE() << "the window is not multisampled";
    antialiased_ = true;
    return display;
  }
  tangram_test::XvfbServer x_{"1200x2000x24"};
};

TEST_F(PieceOutlinesOnOpenGl, MultisampledEdgesKeepToTheOutlineAndLeaveNoCrack) {
  checkLevels(6, 414);
  std::printf("%ld edge pixels blended\n", blended_);
  EXPECT_GT(blended_, 0) << "no edge is smoothed";
}

}  // namespace
}  // namespace game_test
