// Which renderer draws the window: the player's option, else the machine's answer kept beside the settings.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Quorvel_tangram::app {

/// What the command line asked for.
enum class RendererRequest { Chosen, Software, OpenGl };

/// The file beside the preferences that keeps the answer: a line "opengl" or "software", then the
/// GL_RENDERER string it was decided from (none when there was no OpenGL).
std::filesystem::path rendererFile(const std::filesystem::path& dataDir);

/// The renderer for this start.
struct RendererDecision {
  bool software = true;  ///< SDL's software renderer rather than OpenGL
  bool probe = false;    ///< nothing kept yet: ask OpenGL in the background for the next start
};

/// Forced by an option, or the kept answer; with none kept, software (cheap everywhere) and a probe.
RendererDecision decideRenderer(RendererRequest request, const std::filesystem::path& dataDir);

/// Keeps the answer for OpenGL drawn by glRenderer (empty: no OpenGL at all), replacing the file whole so a
/// reader never sees half of it. Does nothing when the file already says the same.
void rememberRenderer(const std::filesystem::path& dataDir, const std::string& glRenderer);

/// The answer a GL_RENDERER string gives: OpenGL where a GPU runs it, software where the CPU would.
bool softwareServesBetter(const std::string& glRenderer);

/// The probe in a process of its own (this program with --probe-renderer DIR), so that loading OpenGL costs
/// the starting game nothing; destroying it waits for the probe to end.
class BackgroundRendererProbe {
 public:
  /// Starts the probe; null (with a log line) when it cannot.
  static std::unique_ptr<BackgroundRendererProbe> start(const std::filesystem::path& dataDir);
  ~BackgroundRendererProbe();
  BackgroundRendererProbe(const BackgroundRendererProbe&) = delete;
  BackgroundRendererProbe& operator=(const BackgroundRendererProbe&) = delete;

 private:
  explicit BackgroundRendererProbe(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

/// The probe process's work: asks OpenGL, keeps the answer in dataDir; the exit code.
int runRendererProbe(const std::filesystem::path& dataDir);

}  // namespace Quorvel_tangram::app
