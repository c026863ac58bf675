// Command-line parsing for the tangram executable.
#include "app/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/game_data.h"

namespace Quorvel_tangram::app {

namespace {

// Largest width or height that --size takes, itself included; the error message prints it too.
constexpr int kMaxSide = 16384;

// Succeeds only if all of s is one decimal number from low to high, both included: "12" can pass,
// "12a" cannot. On failure out keeps its value.
bool parseInt(const std::string& s, long low, long high, int& out) {
  // strtol would skip leading blanks and take a plus sign; this test refuses both.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || (s[0] == '-' && s.size() > 1))) return false;
  // strtol reports overflow through errno and never clears it, so an older error must be wiped
  // first.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < low || v > high) return false;
  out = int(v);
  return true;
}

// A whole number as written, of any size: the level after --autoplay D, which a too-large value must not
// turn into an unknown option.
bool looksLikeInteger(const std::string& s) {
  // Index of the first digit; an empty string or a lone "-" has nothing there and is refused.
  const std::size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.size() == digits) return false;
  for (std::size_t i = digits; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Why level (as written) is no level of difficulty d, or "" when it is one.
std::string levelProblem(const std::string& option, int d, const std::string& level) {
  // d indexes the table unchecked, so callers must have limited it to a valid difficulty.
  const int count = GameData::totalLevel[static_cast<std::size_t>(d)];
  int ignored = 0;
  if (parseInt(level, 0, count - 1, ignored)) return "";
  return option + ": difficulty " + std::to_string(d) + " has " + std::to_string(count) + " levels, 0 to " +
         std::to_string(count - 1) + "; there is no level " + level;
}

bool parseSize(const std::string& s, int& w, int& h) {
  // Cuts at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
  // not a whole number.
  std::size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  return parseInt(s.substr(0, x), 1, kMaxSide, w) && parseInt(s.substr(x + 1), 1, kMaxSide, h);
}

}  // namespace

std::string versionText() { return std::string("tangram ") + TANGRAM_VERSION + "\n"; }

// The default size and the difficulty range are written out by hand here and have to follow
// Options and kDifficulties.
std::string usageText() {
  return "usage: tangram [options]\n"
         "  --headless            run without a window or audio device\n"
         "  --size WxH            window size in pixels (default 540x960)\n"
         "  --data-dir DIR        keep preferences and the log in DIR\n"
         "  --level D L           open level L of difficulty D (0-4)\n"
         "  --scene NAME          start in scene NAME\n"
         "  --script FILE         play the script FILE, then quit\n"
         "  --autoplay D [L]      solve level L (or every level) of difficulty D, then quit\n"
         "  --software            draw the window with the software renderer\n"
         "  --opengl              draw the window with OpenGL (by default only where a GPU runs it)\n"
         "  -h, --help            show this text\n"
         "  --version             print the version\n"
         "\n"
         "Difficulties: 0 Easy, 1 Medium, 2 Advanced, 3 Hard, 4 Expert; levels count from 0, so\n"
         "--level 4 0 opens the first Expert level. Escape (a phone's back key) goes back a screen;\n"
         "on the main menu it asks before quitting, and closing the window quits at once. F12 saves\n"
         "the window as screenshot-N.png in the data folder. The ads are simulated (a video counts\n"
         "down 5 s before its reward); the store links open the desktop's browser.\n";
}

// Reads from left to right, so a repeated option takes its last value, and returns at the first
// bad argument. Options set before that stay in the result, so ok() has to be checked before they
// are used.
ParsedOptions parseCommandLine(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  const int maxDifficulty = kDifficulties - 1;
  // True when count more arguments follow position i: for "--level 4 0" at i = 0, need(0, 2) tests
  // 2 < 3.
  auto need = [&](std::size_t i, std::size_t count) { return i + count < args.size(); };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--software") {
      o.softwareRenderer = true;
    } else if (a == "--opengl") {
      o.openGlRenderer = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--size") {
      if (!need(i, 1) || !parseSize(args[i + 1], o.width, o.height)) {
        r.error = "--size needs WxH with both sides from 1 to " + std::to_string(kMaxSide);
        return r;
      }
      ++i;
    } else if (a == "--data-dir" || a == "--scene" || a == "--script" || a == "--probe-renderer") {
      // Refusing a value that starts with "--" keeps a forgotten one from swallowing the next
      // option.
      if (!need(i, 1) || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
        r.error = a + " needs a value";
        return r;
      }
      (a == "--data-dir" ? o.dataDir
       : a == "--scene"  ? o.scene
       : a == "--script" ? o.script
                         : o.probeRenderer) = args[++i];
    } else if (a == "--level") {
      int d = 0;
      // The level is checked only for its form here, so that one out of range, however large, gets
      // the message of levelProblem with the valid range.
      if (!need(i, 2) || !parseInt(args[i + 1], 0, maxDifficulty, d) || !looksLikeInteger(args[i + 2])) {
        r.error = "--level needs a difficulty from 0 to " + std::to_string(maxDifficulty) + " and a level from 0";
        return r;
      }
      if (r.error = levelProblem("--level", d, args[i + 2]); !r.error.empty()) return r;
      o.difficulty = d;
      // stoi cannot throw here, since levelProblem has already parsed the same text within range.
      o.level = std::stoi(args[i + 2]);
      i += 2;
    } else if (a == "--autoplay") {
      int d = 0;
      if (!need(i, 1) || !parseInt(args[i + 1], 0, maxDifficulty, d)) {
        r.error = "--autoplay needs a difficulty from 0 to " + std::to_string(maxDifficulty);
        return r;
      }
      o.autoplayDifficulty = d;
      ++i;
      // The level is optional: in "--autoplay 2 --headless" the second word is no integer and is
      // left for the next turn of the loop.
      if (need(i, 1) && looksLikeInteger(args[i + 1])) {
        if (r.error = levelProblem("--autoplay level", d, args[i + 1]); !r.error.empty()) return r;
        o.autoplayLevel = std::stoi(args[i + 1]);
        ++i;
      }
    } else {
      r.error = "unknown option \"" + a + "\"";
      return r;
    }
  }
  // Checked after the loop, so the order of the options does not matter. The test is for presence,
  // so difficulty 0 counts; if both pairs clash, the second message replaces the first.
  if (o.autoplayDifficulty && !o.script.empty()) r.error = "--autoplay and --script cannot be combined";
  if (o.softwareRenderer && o.openGlRenderer) r.error = "--software and --opengl cannot be combined";
  return r;
}

}  // namespace Quorvel_tangram::app
