// Fuzz check of a play script: parseScript accepts only commands with sane arguments, or names the bad line.
#include <algorithm>
#include <cmath>

#include "app/driver/script.h"
#include "fuzz/targets/fuzz_checks.h"

namespace tangram_fuzz {

using Quorvel_tangram::app::ParsedScript;
using Quorvel_tangram::app::ScriptCommand;

namespace {

// The finite test turns away NaN and infinity; the limit of a million holds on both sides of zero.
bool coordinate(float v) { return std::isfinite(v) && std::fabs(v) <= 1'000'000.0f; }
// The upper bound is the frame limit of K::Frames divided by 60, about 1,666,666.67 seconds, with
// a little slack for rounding.
bool duration(double s) { return std::isfinite(s) && s >= 0 && s <= 100'000'000 / 60.0 + 1e-6; }

// Only the end of s is lowered, so the suffix must be given in lower case: "a.PNG" matches ".png".
// A string shorter than the suffix is compared whole and fails.
bool endsWith(const std::string& s, const char* lowerSuffix) {
  std::string tail = s.substr(s.size() - std::min(s.size(), std::char_traits<char>::length(lowerSuffix)));
  // Taking unsigned char matters: std::tolower is undefined for negative char values, which bytes
  // above 127 can be.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == lowerSuffix;
}

std::string checkCommand(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  switch (c.kind) {
    case K::Frames: return c.frames >= 0 && c.frames <= 100'000'000 ? "" : "frame count out of range";
    case K::Wait: return duration(c.seconds) ? "" : "wait of a bad duration";
    case K::Press:
    case K::Move:
    case K::Release:
    case K::Tap: return coordinate(c.x) && coordinate(c.y) ? "" : "a point that is not a sane coordinate";
    case K::Drag:
      if (!coordinate(c.x) || !coordinate(c.y) || !coordinate(c.x2) || !coordinate(c.y2))
        return "a drag with a bad point";
      return duration(c.seconds) ? "" : "a drag of a bad duration";
    case K::TapNamed: return c.text.empty() ? "a tap on an empty name" : "";
    // The size test refuses a bare ".png", which has no name before the ending.
    case K::Shot: return c.text.size() > 4 && endsWith(c.text, ".png") ? "" : "a screenshot path not ending in .png";
    case K::Dump: return c.text.size() > 5 && endsWith(c.text, ".json") ? "" : "a dump path not ending in .json";
    case K::Size:
      // The sides arrive as floating point, so comparing with floor refuses a fraction such as
      // 800.5.
      return c.x >= 1 && c.y >= 1 && c.x <= 8192 && c.y <= 8192 && c.x == std::floor(c.x) && c.y == std::floor(c.y)
                 ? ""
                 : "a window size out of range";
    case K::KeyBack:
    case K::Solve:
    case K::Live: return "";
  }
  // Reached only when kind holds a value that no case above names.
  return "a command of no known kind";
}

bool sameScript(const ParsedScript& a, const ParsedScript& b) {
  // Equal counts are settled first, so the loop can index both lists with i.
  if (a.error != b.error || a.commands.size() != b.commands.size()) return false;
  for (std::size_t i = 0; i < a.commands.size(); ++i) {
    const ScriptCommand& x = a.commands[i];
    const ScriptCommand& y = b.commands[i];
    if (x.kind != y.kind || x.line != y.line || x.frames != y.frames || x.text != y.text) return false;
  }
  return true;
}

}  // namespace

std::string checkPlayScript(std::string_view input) {
  const ParsedScript parsed = Quorvel_tangram::app::parseScript(input);
  // Text after the last line feed counts as a line: "a\nb" gives 2 and empty input gives 1.
  const long lines = 1 + std::count(input.begin(), input.end(), '\n');
  if (!parsed.ok()) {
    if (!parsed.commands.empty()) return "a refused script kept commands";
    if (parsed.error.rfind("script line ", 0) != 0) return "the refusal does not name the line: " + parsed.error;
    // The prefix is 12 characters long. Without digits after it atol gives 0, which the range test
    // refuses.
    const long line = std::atol(parsed.error.c_str() + 12);
    if (line < 1 || line > lines)
      return "the refusal names line " + std::to_string(line) + " of " + std::to_string(lines);
  }
  // Starting at 0 makes 1 the lowest line accepted, and the strict order allows one command per
  // line at most.
  int previous = 0;
  for (const ScriptCommand& c : parsed.commands) {
    if (c.line <= previous || c.line > lines) return "command line numbers out of order or range";
    previous = c.line;
    if (std::string fault = checkCommand(c); !fault.empty()) return "line " + std::to_string(c.line) + ": " + fault;
    // This runs for each command, also for kinds whose seconds checkCommand does not look at.
    const long frames = Quorvel_tangram::app::framesFor(c.seconds);
    if (frames < 0 || frames > 100'000'001) return "a duration gives " + std::to_string(frames) + " frames";
  }
  static const std::filesystem::path file = scratchDir() / "script.txt";
  // Refused scripts are compared too, by their error text. If the file cannot be written, the
  // comparison is skipped.
  if (writeFile(file, input) && !sameScript(parsed, Quorvel_tangram::app::loadScript(file.string())))
    return "the script read from a file parses differently";
  return "";
}

}  // namespace tangram_fuzz
