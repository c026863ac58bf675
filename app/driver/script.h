// Play scripts: one command a line, parsed whole before anything runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel_tangram::app {

/// One line of a play script. Coordinates are window pixels, y down.
struct ScriptCommand {
  enum class Kind { Frames, Wait, Press, Move, Release, Drag, Tap, TapNamed, KeyBack, Shot, Dump, Solve, Live, Size };
  Kind kind = Kind::Frames;
  int line = 0;          ///< 1-based line number in the script
  long frames = 0;       ///< Frames: how many frames to step
  double seconds = 0.0;  ///< Wait and Drag: duration
  float x = 0, y = 0;    ///< Press, Move, Release, Tap; the start of a Drag; Size: width, height
  float x2 = 0, y2 = 0;  ///< the end of a Drag
  std::string text;      ///< TapNamed: object name; Shot and Dump: file path
};

/// The result of parsing a script: the commands, or the first bad line's message.
struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::string error;  ///< empty when the whole script is good
  bool ok() const { return error.empty(); }
};

/// Parses script text. Blank lines and lines starting with '#' are skipped. The first unknown or
/// malformed line makes the result fail with a message naming that line's number and text.
ParsedScript parseScript(std::string_view text);

/// Reads and parses a script file; a missing file is reported like a bad line.
ParsedScript loadScript(const std::string& path);

/// Frames a duration takes at the fixed step of 1/60 s (rounded to the nearest frame).
long framesFor(double seconds);

}  // namespace Quorvel_tangram::app
