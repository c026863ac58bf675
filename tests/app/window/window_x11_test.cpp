// The executable's window on a private X server: windows mapped at start-up and grid lines drawn by each renderer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/sdl/sdl_png.h"
#include "tests/app/window/map_watcher.h"
#include "tests/support/xvfb_server.h"

namespace {

struct Outcome {
  int code = -1;
  std::string output;  // stdout and stderr together
};

class WindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x.display().empty()) << x.error();
    dir = std::filesystem::path(TANGRAM_TEST_TMP) / "window" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string script(const std::string& text) {
    auto path = dir / "play.txt";
    std::ofstream(path) << text;
    return path.string();
  }

  // A window run on this test's X server, with the data folder data (relative to the test's folder). Mesa
  // unloaded at exit fools a sanitized build's leak checker: leak checks are off for these runs.
  Outcome run(const std::string& args, const std::string& data = "data") {
    Outcome r;
    const std::string cmd = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + x.display() +
                            " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" + TANGRAM_EXE + "' --data-dir '" +
                            (dir / data).string() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  tangram_test::XvfbServer x;
  std::filesystem::path dir;
};

// SDL maps a window made without SDL_WINDOW_OPENGL, then destroys it and maps a second one when an OpenGL
// renderer comes: a flash under a window manager. Every start maps one window, whichever renderer draws it,
// and the renderer probe of a first start maps none. Without an option the kept answer decides; with none
// kept, the software renderer draws while the probe finds the answer for the next start.
TEST_F(WindowOnX, EachStartMapsOneWindowDrawnByTheChosenRenderer) {
  tangram_test::MapWatcher watcher(x.display());
  ASSERT_TRUE(watcher.ok());
  std::filesystem::create_directories(dir / "kept-gl");
  std::ofstream(dir / "kept-gl" / "renderer") << "opengl\nSome GPU\n";
  struct Case {
    const char* what;
    const char* args;
    const char* data;
    const char* drawnBy;
  };
  const Case cases[] = {
      {"OpenGL forced", "--opengl", "forced-gl", "opengl"},
      {"software forced", "--software", "forced-software", "software"},
      {"first start, renderer probed", "", "chosen", "software"},
      {"kept answer: OpenGL", "", "kept-gl", "opengl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r = run(std::string(c.args) + " --script '" + script("frames 20\n") + "'", c.data);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(watcher.takeMaps(), 1) << r.output;
    EXPECT_NE(r.output.find(std::string("window drawn by the ") + c.drawnBy + " renderer"), std::string::npos)
        << r.output;
  }
  // Xvfb's OpenGL is Mesa's llvmpipe: the probe, and each window drawn with it, keep "software".
  for (const char* data : {"chosen", "forced-gl", "kept-gl"}) {
    std::ifstream in(dir / data / "renderer");
    std::string answer, glRenderer;
    std::getline(in, answer);
    std::getline(in, glRenderer);
    EXPECT_EQ(answer, "software") << data;
    EXPECT_NE(glRenderer.find("llvmpipe"), std::string::npos) << data << ": " << glRenderer;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "forced-software" / "renderer")) << "forced: nothing probed";
}

// Grid lines are fills a fraction of a pixel wide at small window sizes; OpenGL lit none of a line that lay
// between two pixel centres (all 8 vertical lines of Expert level 1 at 960 x 540). Every line shows, on
// either renderer, as a run of the line's colour across a row (vertical lines) or a column (horizontal ones)
// through the middle of the first cell.
TEST_F(WindowOnX, EveryGridLineIsDrawnAtEverySizeByEachRenderer) {
  struct Case {
    const char* size;
    const char* level;
  };
  const Case cases[] = {{"960x540", "4 0"}, {"960x540", "0 0"}, {"800x600", "4 0"},  {"640x480", "4 0"},
                        {"300x533", "4 0"}, {"540x960", "4 0"}, {"1080x1920", "4 0"}};
  for (const char* renderer : {"--opengl", "--software"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(renderer) + " " + c.size + " level " + c.level);
      const auto shot = dir / "grid.png", dumpFile = dir / "grid.json";
      Outcome r = run(std::string(renderer) + " --size " + c.size + " --level " + c.level + " --script '" +
                      script("frames 90\nshot " + shot.string() + "\ndump " + dumpFile.string() + "\n") + "'");
      ASSERT_EQ(r.code, 0) << r.output;
      auto png = engine::sdl::readPng(shot);
      ASSERT_TRUE(png);
      std::ifstream in(dumpFile);
      const nlohmann::json game = nlohmann::json::parse(in)["game"];
      const int columns = game["gridSizeX"], rows = game["gridSizeY"];
      const auto& b = game["board"];
      const float bx = b["x"], by = b["y"], bw = b["w"], bh = b["h"];

      auto isLine = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= png->width || py >= png->height) return false;
        const std::uint8_t* p = &png->pixels[(std::size_t(py) * png->width + px) * 4];
        return std::abs(p[0] - 140) <= 6 && std::abs(p[1] - 128) <= 6 && std::abs(p[2] - 107) <= 6;
      };
      // Runs of line pixels from one side of the board to the other, a few pixels beyond it.
      auto runs = [&](bool across) {
        int count = 0;
        bool in = false;
        const int from = int(across ? bx : by) - 4, to = int(across ? bx + bw : by + bh) + 4;
        const int at = int(across ? by + bh / rows * 0.5f : bx + bw / columns * 0.5f);
        for (int i = from; i <= to; ++i) {
          const bool line = across ? isLine(i, at) : isLine(at, i);
          if (line && !in) ++count;
          in = line;
        }
        return count;
      };
      EXPECT_EQ(runs(true), columns + 1) << "vertical lines; " << r.output;
      EXPECT_EQ(runs(false), rows + 1) << "horizontal lines; " << r.output;
    }
  }
}

}  // namespace
