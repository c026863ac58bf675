// Scripts played through the real input path: taps reach buttons, drags reach world objects, shots and dumps.
#include "app/driver/script_driver.h"
#include "app/wiring/back_key.h"
#include "app/wiring/game_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/driver/dump.h"
#include "app/driver/script.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/sdl/sdl_png.h"
#include "engine/widgets.h"

using engine::Object;
using Quorvel_tangram::app::parseScript;
using Quorvel_tangram::app::ScriptDriver;

namespace {

// Records what reaches it, in window pixels.
struct Recorder : engine::Cloneable<Recorder>, engine::PointerHandler {
  int downs = 0, drags = 0, ups = 0;
  engine::Vec2 lastDrag;
  void onPointerDown(const engine::PointerEventData&) override { ++downs; }
  void onPointerDrag(const engine::PointerEventData& e) override {
    ++drags;
    lastDrag = e.screenPosition;
  }
  void onPointerUp(const engine::PointerEventData&) override { ++ups; }
};

// Counts frames in which the back key went down.
struct BackCounter : engine::Cloneable<BackCounter> {
  int backs = 0;
  void update() override {
    if (engine::Input::getKeyDown(engine::Key::Back)) ++backs;
  }
};

// A 108 x 192 window (19.2 pixels per world unit, origin at 54, 96) with a button "btnOk" of
// 40 x 20 pixels centred at (54, 156), a label, and a world square "target" around the origin.
class ScriptDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::setLogToStderr(false);
    engine::EngineOptions o;
    // The same size goes to the engine and to the display below, so script coordinates, dumped
    // rectangles and shot pixels all agree.
    o.windowWidth = 108;
    o.windowHeight = 192;
    eng = std::make_unique<engine::Engine>(o);
    display = engine::sdl::Display::createHeadless(108, 192);
    ASSERT_TRUE(display);
    drawer = std::make_unique<engine::sdl::Drawer>(*display, TANGRAM_FONT);
    // One folder per test: CTest runs the tests of this file in parallel processes.
    dir = std::filesystem::path(TANGRAM_TEST_TMP) / "script_driver" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The builder runs when the scene is loaded, not here. It captures the fixture and fills
    // recorder and backs with raw pointers to components the fixture does not own, so they are
    // good only while this scene's objects live.
    engine::Scenes::registerBuilder("DriverTest", [this](engine::Scene& s) {
      Object* cam = Object::create("gameCam");
      cam->transform().setPosition({0, 0, -10});
      cam->addComponent<engine::Camera>()->setBackgroundColor({0, 0, 1, 1});
      backs = cam->addComponent<BackCounter>();
      Object* btn = Object::create("btnOk", s.canvas());
      btn->addComponent<engine::RectTransform>(engine::Vec2{400, 200});
      // Ten canvas units make one pixel here: 400 x 200 becomes 40 x 20, and 600 below the centre
      // becomes 60 pixels below y 96, so 156. Canvas y grows upward, window y downward.
      btn->transform().setLocalPosition({0, -600, 0});
      btn->addComponent<engine::Image>()->setColor({1, 0, 0, 1});
      btn->addComponent<engine::Button>()->onClick.addListener([this] { ++clicks; });
      Object* label = Object::create("lb_level", s.canvas());
      label->addComponent<engine::RectTransform>(engine::Vec2{800, 100});
      label->transform().setLocalPosition({0, 800, 0});
      label->addComponent<engine::Text>()->setText("Level 3");
      Object* sq = Object::create("target");
      auto mesh = std::make_shared<engine::Mesh>();
      // Corners one unit from the origin put the square at x 34.8 to 73.2 and y 76.8 to 115.2,
      // clear of the button, whose top edge is at y 146.
      mesh->setVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
      mesh->setTriangles({0, 1, 2, 0, 2, 3});
      sq->addComponent<engine::MeshFilter>()->setMesh(mesh);
      sq->addComponent<engine::MeshRenderer>()->material().setColor({0, 1, 0, 1});
      sq->addComponent<engine::BoxCollider>();
      recorder = sq->addComponent<Recorder>();
    });
    engine::Scenes::loadScene("DriverTest");
    driver = std::make_unique<ScriptDriver>(*eng, display.get(), drawer.get());
    driver->frame();  // the load completes at the end of a frame
  }
  // The driver goes first because it was given the engine, the display and the drawer; the drawer
  // goes before the display it draws on. If SetUp stopped early, resetting a null pointer does
  // nothing.
  void TearDown() override {
    driver.reset();
    drawer.reset();
    display.reset();
    eng.reset();
    std::filesystem::remove_all(dir);
  }

  // A text that does not parse fails the test through EXPECT but still goes on to run, with the
  // empty command list the parser leaves after an error. A false result is left to the caller, as
  // some tests want one.
  bool play(const std::string& text) {
    auto s = parseScript(text);
    EXPECT_TRUE(s.ok()) << s.error;
    return driver->run(s.commands);
  }

  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::Drawer> drawer;
  std::unique_ptr<ScriptDriver> driver;
  std::filesystem::path dir;
  int clicks = 0;
  Recorder* recorder = nullptr;
  BackCounter* backs = nullptr;
};

}  // namespace

TEST_F(ScriptDriverTest, TapsReachTheButtonOnlyInsideIt) {
  // The button spans x 34 to 74 and y 146 to 166, so the last tap misses it by 4 pixels.
  ASSERT_TRUE(play("tap 54 156\nframes 2\ntap 10 10\ntap 54 170\n")) << driver->error();
  EXPECT_EQ(clicks, 1) << "outside the button's 40 x 20 pixels nothing clicks";
  ASSERT_TRUE(play("tap @btnOk\n")) << driver->error();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(recorder->downs, 0) << "taps on the button never reach the world";
}

TEST_F(ScriptDriverTest, PressMovedOffTheButtonDoesNotClick) {
  ASSERT_TRUE(play("press 54 156\nmove 54 20\nrelease 54 20\n"));
  EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptDriverTest, DragReachesTheWorldObjectEveryFrame) {
  long before = driver->frameCount();
  ASSERT_TRUE(play("drag 54 96 80 60 0.25\n")) << driver->error();
  EXPECT_EQ(driver->frameCount() - before, 1 + 15 + 1) << "press, 15 moves at 60 frames a second, release";
  EXPECT_EQ(recorder->downs, 1);
  EXPECT_EQ(recorder->ups, 1);
  EXPECT_GE(recorder->drags, 15);
  // The end point lies outside the square, right of 73.2 and above 76.8, so the object that took
  // the press keeps receiving the drag after the pointer has left it.
  EXPECT_FLOAT_EQ(recorder->lastDrag.x, 80);
  EXPECT_FLOAT_EQ(recorder->lastDrag.y, 60);
  ASSERT_TRUE(play("tap 5 5\n"));
  EXPECT_EQ(recorder->downs, 1) << "a tap beside the square misses it";
}

TEST_F(ScriptDriverTest, WaitStepsSixtyFramesASecondAndKeyBackArrives) {
  long before = driver->frameCount();
  ASSERT_TRUE(play("wait 0.5\nframes 3\nkey back\n"));
  EXPECT_EQ(driver->frameCount() - before, 30 + 3 + 1);
  EXPECT_EQ(backs->backs, 1);
}

TEST_F(ScriptDriverTest, TheBackKeyTakenByTheOverlayNeverReachesTheGame) {
  bool covered = true;
  int offered = 0;
  Quorvel_tangram::app::GameHooks hooks;
  // True means the overlay took the key. The counter shows that it is asked once for each press,
  // whatever it answers.
  hooks.backKeyFilter = [&] {
    ++offered;
    return covered;
  };
  // From here the driver's key back runs this closure, which refers to the local hooks, so it may
  // be played only while the test body runs. TearDown plays no script.
  driver->setBackKey([&] { Quorvel_tangram::app::pressBackKey(engine::Engine::current(), hooks); });
  ASSERT_TRUE(play("key back\n"));
  EXPECT_EQ(backs->backs, 0);
  covered = false;
  ASSERT_TRUE(play("key back\n"));
  EXPECT_EQ(backs->backs, 1) << "a key the overlay leaves reaches the game";
  EXPECT_EQ(offered, 2);
}

TEST_F(ScriptDriverTest, ShotWritesTheRenderedFrame) {
  // Only dir exists at this point, so the shot command has to make the shots folder itself.
  auto path = dir / "shots" / "start.png";
  ASSERT_TRUE(play("frames 1\nshot " + path.string() + "\n")) << driver->error();
  auto png = engine::sdl::readPng(path);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 108);
  EXPECT_EQ(png->height, 192);
  // Pixels are packed as red, green, blue, alpha from the highest byte down: opaque green is
  // 0x00FF00FF.
  EXPECT_EQ(png->at(54, 96), 0x00FF00FFu) << "the green square";
  EXPECT_EQ(png->at(54, 156), 0xFF0000FFu) << "the red button";
  EXPECT_EQ(png->at(5, 5), 0x0000FFFFu) << "the camera's blue";
  // This comparison holds only while no frame is drawn between the shot and the read.
  EXPECT_EQ(png->pixels, display->readPixels().pixels) << "the file holds exactly the drawn frame";
}

TEST_F(ScriptDriverTest, DumpHoldsScenesWindowRectanglesLabelsAndSections) {
  // The name becomes a top-level key of the dump and the callback fills its value. Registration
  // lives outside the fixture, so the test takes it back itself and does not leave it to TearDown.
  Quorvel_tangram::app::registerDumpSection("game", [](nlohmann::json& out) { out = {{"cLevel", 3}}; });
  auto path = dir / "state.json";
  ASSERT_TRUE(play("frames 1\ndump " + path.string() + "\n")) << driver->error();
  Quorvel_tangram::app::unregisterDumpSection("game");
  std::ifstream in(path);
  nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["activeScene"], "DriverTest");
  EXPECT_EQ(j["scenes"], nlohmann::json::array({"DriverTest"}));
  EXPECT_EQ(j["window"]["width"], 108);
  EXPECT_EQ(j["window"]["height"], 192);
  auto btn = j["objects"]["btnOk"];
  // x and y are the top left corner: 54 - 20 = 34 and 156 - 10 = 146.
  EXPECT_NEAR(btn["x"].get<double>(), 34, 0.01);
  EXPECT_NEAR(btn["y"].get<double>(), 146, 0.01);
  EXPECT_NEAR(btn["w"].get<double>(), 40, 0.01);
  EXPECT_NEAR(btn["h"].get<double>(), 20, 0.01);
  auto sq = j["objects"]["target"];
  // A world object is given in window pixels too: two units wide times 19.2 is 38.4, half of it
  // left of the centre at 54.
  EXPECT_NEAR(sq["x"].get<double>(), 54 - 19.2, 0.01);
  EXPECT_NEAR(sq["w"].get<double>(), 38.4, 0.01);
  ASSERT_EQ(j["labels"].size(), 1u);
  EXPECT_EQ(j["labels"][0]["name"], "lb_level");
  EXPECT_EQ(j["labels"][0]["text"], "Level 3");
  EXPECT_EQ(j["game"]["cLevel"], 3);
}

TEST_F(ScriptDriverTest, TapOnAMissingObjectStopsTheRunNamingTheLine) {
  // The log file shows a line's level (captures hold the text alone): the failure must be an error line.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("script-driver-missing-" + std::to_string(::getpid()) + ".log");
  std::filesystem::remove(file);
  ASSERT_TRUE(engine::setLogFile(file));
  engine::LogCapture log;
  EXPECT_FALSE(play("frames 1\n\ntap @nowhere\ntap @btnOk\n"));
  engine::setLogFile({});
  EXPECT_EQ(driver->error(), "script line 3: no active object named \"nowhere\"");
  EXPECT_EQ(clicks, 0) << "nothing after the failing line runs";
  EXPECT_TRUE(log.has("script line 3: no active object named \"nowhere\""));
  std::ifstream in(file);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("error: script line 3: no active object named \"nowhere\"\n"), std::string::npos) << written;
  std::filesystem::remove(file);
}

TEST_F(ScriptDriverTest, PressesTakenByTheOverlayNeverReachTheGame) {
  int offered = 0;
  driver->setPressFilter([&offered](float, float y, int, int) {
    ++offered;
    return y > 140;  // a strip over the lower part, where the button is
  });
  // The presses are at y 156, 150 and 96. The second starts in the strip and ends over the square,
  // which must still hear nothing of it; the third starts on the square and passes.
  ASSERT_TRUE(play("tap @btnOk\ndrag 54 150 54 96 0.1\ndrag 54 96 60 100 0.1\n"));
  EXPECT_EQ(clicks, 0);
  // One offer for each press: moves and releases are not put to the filter.
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(recorder->downs, 1) << "the press above the strip reached the square";
  EXPECT_EQ(recorder->ups, 1);
}

TEST_F(ScriptDriverTest, DumpListsPersistentObjectsAndPanels) {
  Object* keeper = Object::create("all_game");
  keeper->addComponent<engine::RectTransform>(engine::Vec2{1, 1});
  engine::dontDestroyOnLoad(keeper);
  Object* hidden = Object::create("panelWin", keeper);
  // Inactive, so it must stay out of the panel list although its parent is in it.
  hidden->setActive(false);
  auto path = dir / "persistent.json";
  ASSERT_TRUE(play("frames 1\ndump " + path.string() + "\n")) << driver->error();
  std::ifstream in(path);
  nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_TRUE(j["objects"].contains("all_game")) << "persistent objects are in the dump";
  EXPECT_EQ(j["panels"], nlohmann::json::array({"all_game"})) << "the inactive panel is not open";
}

TEST_F(ScriptDriverTest, SolveRunsTheSolverAndLiveNeedsAWindow) {
  EXPECT_FALSE(play("solve\n"));
  EXPECT_EQ(driver->error(), "script line 1: this build cannot solve levels");
  int solves = 0;
  // An empty string means solved, a text is the reason for failure. The first call succeeds and
  // the second fails.
  driver->setSolver([&solves] { return ++solves == 1 ? std::string() : std::string("piece 2 is missing"); });
  ASSERT_TRUE(play("solve\n")) << driver->error();
  EXPECT_FALSE(play("tap @btnOk\nsolve\ntap @btnOk\n"));
  EXPECT_EQ(driver->error(), "script line 2: piece 2 is missing");
  EXPECT_EQ(clicks, 1) << "the run stops at the failed solve";
  // The tap before live does run, which brings clicks from 1 to 2; the one after it does not.
  EXPECT_FALSE(play("tap @btnOk\nlive\ntap @btnOk\n")) << "headless, nobody could play live";
  EXPECT_EQ(driver->error(), "script line 2: live needs a window");
  EXPECT_FALSE(driver->wentLive());
  EXPECT_EQ(clicks, 2);
}
