// The renderer's choice, its kept answer, and the background probe that finds it.
#include "app/renderer_choice.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/sdl/gl_probe.h"

// Picks the renderer from a small text file and refreshes that file from a second process.
// decideRenderer reads only the file's first line, so a start never waits for OpenGL. When that
// line gives no answer, the decision asks for a probe: BackgroundRendererProbe spawns this program
// again, and runRendererProbe there asks OpenGL and calls rememberRenderer. The two processes
// share nothing but the file, so a new answer counts from the next decideRenderer call.
extern char** environ;

namespace Quorvel_tangram::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenGl = "opengl";
constexpr const char* kSoftware = "software";

std::string answerFor(const std::string& glRenderer) { return softwareServesBetter(glRenderer) ? kSoftware : kOpenGl; }

// The file's first line, or empty when there is none.
std::string keptAnswer(const fs::path& dataDir) {
  std::ifstream in(rendererFile(dataDir));
  std::string line;
  std::getline(in, line);
  return line;
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

fs::path rendererFile(const fs::path& dataDir) { return dataDir / "renderer"; }

// An empty name means no OpenGL at all, so it counts for software just as a CPU rasterizer does.
bool softwareServesBetter(const std::string& glRenderer) {
  return glRenderer.empty() || engine::sdl::isSoftwareRasterizer(glRenderer);
}

RendererDecision decideRenderer(RendererRequest request, const fs::path& dataDir) {
  switch (request) {
    case RendererRequest::Software: return {true, false};
    case RendererRequest::OpenGl: return {false, false};
    case RendererRequest::Chosen: break;
  }
  // A missing file reads as "", which matches neither word and falls through to the last return,
  // as would any unknown first line.
  const std::string kept = keptAnswer(dataDir);
  if (kept == kOpenGl) return {false, false};
  if (kept == kSoftware) return {true, false};
  // With an empty dataDir there is nowhere to keep an answer, so no probe is asked for.
  return {true, !dataDir.empty()};
}

void rememberRenderer(const fs::path& dataDir, const std::string& glRenderer) {
  // An empty glRenderer gives "software\n\n".
  const std::string text = answerFor(glRenderer) + "\n" + glRenderer + "\n";
  const fs::path file = rendererFile(dataDir);
  if (fileText(file) == text) return;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // The part file sits in the same directory, so the rename stays within one file system and swaps
  // the file in one step.
  const fs::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << text;
    // A failed open also ends here, since the stream stays in its failed state.
    if (!out.flush()) {
      engine::logWarning("renderer: cannot write " + part.string());
      return;
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    engine::logWarning("renderer: cannot keep the answer in " + file.string() + ": " + ec.message());
    fs::remove(part, ec);
    return;
  }
  engine::log("renderer: " + answerFor(glRenderer) +
              " from the next start (OpenGL here: " + (glRenderer.empty() ? std::string("none") : glRenderer) + ")");
}

std::unique_ptr<BackgroundRendererProbe> BackgroundRendererProbe::start(const fs::path& dataDir) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return nullptr;
  std::string program = self.string(), option = "--probe-renderer", dir = dataDir.string();
  // argv points into the three strings above, which must outlive the spawn call.
  std::vector<char*> argv{program.data(), option.data(), dir.data(), nullptr};
  pid_t pid = 0;
  if (int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); err != 0) {
    engine::logWarning(std::string("renderer: cannot start the OpenGL probe: ") + std::strerror(err));
    return nullptr;
  }
  return std::unique_ptr<BackgroundRendererProbe>(new BackgroundRendererProbe(pid));
}

BackgroundRendererProbe::~BackgroundRendererProbe() {
  // A signal can interrupt the wait, so only EINTR repeats it.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int runRendererProbe(const fs::path& dataDir) {
  rememberRenderer(dataDir, engine::sdl::probeGlRenderer());
  return 0;
}

}  // namespace Quorvel_tangram::app
