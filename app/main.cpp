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
#include "app/game_session.h"
#include "app/renderer_choice.h"
#include "app/window_loop.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_display.h"
#include "platform/store_links.h"

namespace app = Quorvel_tangram::app;

namespace {

// The session's options for this command line: a window with its own sound, or headless and silent.
app::SessionOptions sessionOptions(const app::Options& o, const std::filesystem::path& dataDir, bool software) {
  app::SessionOptions so;
  so.width = o.width;
  so.height = o.height;
  so.headless = o.headless;
  so.softwareRenderer = software;
  so.blankFirstFrame = !o.headless;
  so.audio = o.headless ? app::SessionOptions::Audio::Silent : app::SessionOptions::Audio::Deferred;
  so.firstScene = o.scene;
  // A script or autoplay steps game time; play in the window keeps real time.
  so.steppedTime = !o.script.empty() || o.autoplayDifficulty.has_value();
  so.dataDir = dataDir;
  so.openDataInBackground = true;
  // Store links open in the desktop's browser in a window; headless runs only log and record them.
  if (!o.headless) so.urlOpener = platform::desktopUrlOpener();
  so.screenshotDir = dataDir;
  return so;
}

// The session, in one scope, so it is torn down before SDL quits.
int run(const app::Options& o, const app::ParsedScript& script, const std::filesystem::path& dataDir) {
  const app::RendererRequest request = o.softwareRenderer ? app::RendererRequest::Software
                                       : o.openGlRenderer ? app::RendererRequest::OpenGl
                                                          : app::RendererRequest::Chosen;
  const app::RendererDecision renderer = app::decideRenderer(request, dataDir);
  // Declared before the session: the probe is waited for after the session has closed the window.
  std::unique_ptr<app::BackgroundRendererProbe> probe;
  std::string error;
  std::unique_ptr<app::GameSession> session =
      app::GameSession::create(sessionOptions(o, dataDir, renderer.software), error);
  if (!session) {
    const bool noWindow = !o.headless && error.find("scene") == std::string::npos;
    std::fprintf(stderr, "tangram: %s%s\n", error.c_str(), noWindow ? "; --headless plays without a window" : "");
    return 2;
  }
  if (!o.headless) {
    // A window on OpenGL tells for free what OpenGL runs on here: the next start follows it.
    const std::string& gl = session->display().glRenderer();
    if (!gl.empty() && request != app::RendererRequest::Software) app::rememberRenderer(dataDir, gl);
    // After the first frame is up, so that the probe's start costs the window nothing.
    if (renderer.probe) probe = app::BackgroundRendererProbe::start(dataDir);
  }
  app::ScriptDriver& driver = session->scriptDriver();
  driver.frame();  // scene loads complete at the end of a frame: let the first one land
  // A close of the window (or SIGTERM) during the start-up came in that frame: the game ends now.
  if (driver.quitRequested()) return 0;
  if (o.difficulty) session->openLevel(*o.difficulty, *o.level);

  if (o.autoplayDifficulty) {
    std::optional<int> code = session->autoplay(*o.autoplayDifficulty, o.autoplayLevel);
    if (!code) std::fprintf(stderr, "tangram: this build cannot autoplay\n");
    return code.value_or(2);
  }
  if (!o.script.empty()) {
    if (!driver.run(script.commands)) {
      std::fprintf(stderr, "tangram: %s\n", driver.error().c_str());
      return 1;
    }
    if (!driver.wentLive() || driver.quitRequested()) return 0;
    // The player's window runs on the wall clock, and so do the ads from here on.
    session->goLive();
  }
  return app::runWindowLoop(session->windowFrame());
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
  if (!o.probeRenderer.empty()) return app::runRendererProbe(o.probeRenderer);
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
  engine::setLogFile(dataDir / "tangram.log");

  int code = run(o, script, dataDir);
  engine::setLogFile({});
  SDL_Quit();
  return code;
}
