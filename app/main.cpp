// The tangram executable: a window by default, or headless for scripts and autoplay.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/command_line.h"
#include "app/data_roots.h"
#include "app/driver/script.h"
#include "app/driver/script_driver.h"
#include "app/window_check.h"
#include "app/window_loop.h"
#include "app/wiring/ad_startup.h"
#include "app/wiring/audio_startup.h"
#include "app/wiring/game_hooks.h"
#include "engine/deferred_audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "platform/store_links.h"

namespace app = Quorvel_tangram::app;

namespace {

// The 64-pixel icon the install rules also put into the desktop's icon theme; none when it is missing.
std::optional<engine::DecodedImage> loadIcon() {
  auto bytes = engine::Resources::instance().loadBytes("icons/tangram-64", engine::Resources::imageExtensions());
  return bytes ? engine::decodeImage(*bytes) : std::nullopt;
}

// Everything that needs the engine, in one scope, so it is torn down before SDL quits.
int run(const app::Options& o, const app::ParsedScript& script, const std::filesystem::path& dataDir) {
  engine::EngineOptions eo;
  eo.windowWidth = o.width;
  eo.windowHeight = o.height;
  engine::Engine eng(eo);
  // The window comes first: nothing the game needs later stands between main and the first frame.
  std::unique_ptr<engine::sdl::Display> display =
      o.headless ? engine::sdl::Display::createHeadless(o.width, o.height)
                 : engine::sdl::Display::createWindow("Tangram", o.width, o.height, o.softwareRenderer);
  if (!display) {
    std::fprintf(stderr, "tangram: no window could be opened (see the log); --headless plays without one\n");
    return 2;
  }
  if (std::string why = app::windowShowsNothing(*display); !why.empty()) {
    std::fprintf(stderr, "tangram: %s; --headless plays without a window\n", why.c_str());
    return 2;
  }
  // Black, as the menu's fade-in starts: the window shows at once, before fonts and scenes load.
  if (!o.headless) display->presentBlank();
  if (!o.headless) display->setIcon(loadIcon());

  // Headless runs keep the engine's silent device: no sound card, and nobody to hear it. A window's
  // device opens beside the first frames (see AudioStartup); until then the engine holds a stand-in.
  std::unique_ptr<app::AudioStartup> audioStartup;
  if (o.headless) {
    engine::log("audio: headless run, sounds play silently");
  } else {
    auto deferred = std::make_unique<engine::DeferredAudio>();
    audioStartup = std::make_unique<app::AudioStartup>(*deferred);
    eng.setAudio(std::move(deferred));
  }
  app::wireGame();
  const app::GameHooks& hooks = app::gameHooks();
  // A script or autoplay steps game time without sleeping: the ad network must keep that time too, or its
  // reports would come by the wall clock, seldom or never within the run. Play in the window keeps real time.
  const bool stepped = !o.script.empty() || o.autoplayDifficulty.has_value();
  if (stepped && hooks.useSteppedTime) hooks.useSteppedTime();
  // Store links open in the desktop's browser in a window; headless runs only log and record them.
  if (!o.headless) platform::UrlOpener::setHandler(platform::desktopUrlOpener());
  eng.setWindowSize(display->width(), display->height());
  engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
  if (hooks.overlay) drawer.setOverlay(hooks.overlay);

  const std::string first = !o.scene.empty() ? o.scene : hooks.firstScene;
  if (!engine::Scenes::hasBuilder(first)) {
    std::fprintf(stderr, "tangram: no scene named \"%s\"\n", first.c_str());
    return 2;
  }
  // Opened on the game screen, the main menu's start of the ads never runs: do it before the scene starts.
  if (app::opensGameScene(first)) app::startAdsForDirectGame();
  engine::Scenes::loadScene(first);
  app::ScriptDriver driver(eng, display.get(), &drawer);
  driver.setPressFilter(hooks.pressFilter);
  driver.setBackKeyFilter(hooks.backKeyFilter);
  driver.setBeforeStep(hooks.stepTime);
  driver.setSolver(hooks.solveLevel);
  driver.frame();  // scene loads complete at the end of a frame: let the first one land
  if (o.difficulty) {
    if (hooks.openLevel)
      hooks.openLevel(*o.difficulty, *o.level);
    else
      engine::logWarning("--level: this build has no game to open a level in");
    // The game scene is queued now and starts in the next frame; the ads start here unless the main
    // menu already started them on the way.
    app::startAdsForDirectGame();
  }

  if (o.autoplayDifficulty) {
    if (!hooks.autoplay) {
      std::fprintf(stderr, "tangram: this build cannot autoplay\n");
      return 2;
    }
    return hooks.autoplay(*o.autoplayDifficulty, o.autoplayLevel);
  }
  if (!o.script.empty()) {
    if (!driver.run(script.commands)) {
      std::fprintf(stderr, "tangram: %s\n", driver.error().c_str());
      return 1;
    }
    if (!driver.wentLive()) return 0;
    // The player's window runs on the wall clock, and so do the ads from here on.
    if (hooks.useRealTime) hooks.useRealTime();
  }
  return app::runWindowLoop(eng, *display, drawer, dataDir, hooks.pressFilter, hooks.backKeyFilter);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Pictures and files of a few MB come and go with every level. With glibc's sliding threshold a freed
  // block raises it, later blocks of that size come from the heap, and the heap keeps the peak. A fixed
  // threshold maps every such block on its own and gives it back when freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParsedOptions parsed = app::parseCommandLine(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "tangram: %s\n%s", parsed.error.c_str(), app::usageText().c_str());
    return 2;
  }
  const app::Options& o = parsed.options;
  if (o.help) {
    std::fputs(app::usageText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs(app::versionText().c_str(), stdout);
    return 0;
  }
  // Installed, the data lies beside the program; in a checkout, in its content and generated folders.
  std::vector<std::filesystem::path> roots =
      app::findDataRoots(app::executableDir(), TANGRAM_BUILD_DIR, {TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
  if (roots.empty()) {
    std::fprintf(stderr, "tangram: no game data: %s beside the program holds no levels\n", app::kInstalledDataDir);
    return 2;
  }
  engine::Resources::instance().setRoots(roots);
  if (o.headless && o.script.empty() && !o.autoplayDifficulty) {
    std::fprintf(stderr, "tangram: --headless needs --script FILE or --autoplay D [L]\n");
    return 2;
  }
  // A bad script is refused before anything starts.
  app::ParsedScript script;
  if (!o.script.empty()) {
    script = app::loadScript(o.script);
    if (!script.ok()) {
      std::fprintf(stderr, "tangram: %s\n", script.error.c_str());
      return 2;
    }
  }

  std::filesystem::path dataDir =
      o.dataDir.empty() ? engine::Prefs::defaultDataDir() : std::filesystem::path(o.dataDir);
  // The durable open of the stored preferences runs beside the window's start-up; the menu's start,
  // the first to read them (the sound switches, before its fade-in lifts), waits for it.
  engine::Prefs::openInBackground(dataDir);
  engine::setLogFile(dataDir / "tangram.log");

  int code = run(o, script, dataDir);
  if (app::gameHooks().shutdown) app::gameHooks().shutdown();
  engine::setLogFile({});
  SDL_Quit();
  return code;
}
