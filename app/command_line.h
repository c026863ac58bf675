// The executable's command line: options parsed into one plain struct with clear error messages.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quorvel_tangram::app {

/// What the player or a test asked for on the command line.
struct Options {
  bool headless = false;  ///< --headless: no window, no audio device
  int width = 540;        ///< --size WxH: window (or off-screen) size in pixels
  int height = 960;
  std::string dataDir;            ///< --data-dir DIR: where preferences and the log live
  std::optional<int> difficulty;  ///< --level D L: open this level directly
  std::optional<int> level;
  std::string scene;                      ///< --scene NAME: the first scene to load
  std::string script;                     ///< --script FILE: play this script, then quit
  std::optional<int> autoplayDifficulty;  ///< --autoplay D [L]: solve levels through the input path
  std::optional<int> autoplayLevel;
  bool softwareRenderer = false;  ///< --software: draw the window with SDL's software renderer
  bool openGlRenderer = false;    ///< --opengl: draw the window with OpenGL, whatever it runs on
  std::string probeRenderer;      ///< --probe-renderer FILE (the game's own background probe): answer, quit
  bool help = false;              ///< --help
  bool version = false;           ///< --version
};

/// Parse result: the options, or a one-line message for the first bad argument.
struct ParsedOptions {
  Options options;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Parses the arguments after the program name.
ParsedOptions parseCommandLine(const std::vector<std::string>& args);

/// The usage text printed for --help and after an error.
std::string usageText();

/// The line --version prints: the program's name and the project's version.
std::string versionText();

/// Number of difficulties; --level and --autoplay take 0 to kDifficulties - 1.
inline constexpr int kDifficulties = 5;

}  // namespace Quorvel_tangram::app
