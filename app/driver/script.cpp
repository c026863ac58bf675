// Play-script parser: strict about numbers and arguments so a typo never runs half a script.
#include "app/driver/script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/resources.h"

namespace Quorvel_tangram::app {

namespace {

// Scripts are typed or recorded: a long recorded session is a few thousand lines, far below this.
constexpr engine::SizeLimit kScriptLimit{1u << 20, "a play script"};

constexpr long kMaxFrames = 100'000'000;  // about 19 days of play: anything above is a typo
// The same limit in seconds at 60 frames a second, about 1,666,667, so framesFor on an accepted
// time stays within kMaxFrames.
constexpr double kMaxSeconds = kMaxFrames / 60.0;
constexpr float kMaxCoordinate = 1'000'000.0f;

// A run of blanks counts as one separator and no empty word is produced, so callers may read the
// first character of any word.
std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// Removing '\r' lets files with Windows line ends parse. The result points into the caller's text
// and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool parseDouble(const std::string& word, double& out) {
  if (word.empty()) return false;
  // strtod sets errno on a range error but does not clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  // "1e999" fails through errno, "12px" because parsing stops before the end of the word, and
  // "nan" through isfinite.
  if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
  // strtod also takes hexadecimal and "infinity"; a script has plain decimals only.
  for (char c : word)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  out = v;
  return true;
}

// The largest window side a script may ask for (a phone turned, a tablet, a desktop's screen).
constexpr int kMaxWindowSide = 8192;

// The range is checked on the double, before narrowing. Negative values pass, so a pointer may be
// placed outside the window.
bool parseCoordinate(const std::string& word, float& out) {
  double v = 0;
  if (!parseDouble(word, v) || std::fabs(v) > kMaxCoordinate) return false;
  out = float(v);
  return true;
}

// out is written before the range test, so after a failure it may hold the refused value;
// parseScript then discards the whole command.
bool parseSeconds(const std::string& word, double& out) {
  return parseDouble(word, out) && out >= 0 && out <= kMaxSeconds;
}

// Only s is lowered, so the suffix must be given in lower case. A name that is nothing but the
// suffix is refused: "a.PNG" passes, ".png" does not.
bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() <= suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i];
    if (std::tolower(static_cast<unsigned char>(a)) != suffix[i]) return false;
  }
  return true;
}

// Parses one non-empty line; returns a reason on failure.
std::string parseLine(std::string_view raw, ScriptCommand& cmd) {
  using K = ScriptCommand::Kind;
  // The line must hold at least one word, as w[0] is read next; parseScript ensures this by
  // skipping lines that are empty after trimming.
  std::vector<std::string> w = splitWords(raw);
  const std::string& op = w[0];
  const std::size_t args = w.size() - 1;
  // Takes the text after the command with its inner spaces kept, so names and paths may contain
  // blanks.
  auto restOfLine = [&]() { return std::string(trim(trim(raw).substr(op.size()))); };

  if (op == "frames") {
    if (args != 1) return "frames takes one count";
    double v = 0;
    // Decimals with a fraction such as 2.5 are refused, but 1e3 is accepted as 1000.
    if (!parseDouble(w[1], v) || v != std::floor(v) || v < 0 || v > kMaxFrames)
      return "frames needs a whole number from 0 to " + std::to_string(kMaxFrames);
    cmd.kind = K::Frames;
    cmd.frames = long(v);
    return {};
  }
  if (op == "wait") {
    if (args != 1 || !parseSeconds(w[1], cmd.seconds)) return "wait needs a number of seconds (0 or more)";
    cmd.kind = K::Wait;
    return {};
  }
  // "tap @Next Level" also has two arguments; the '@' test leaves it to the named form below.
  // Checking args first keeps w[1] from being read when it does not exist.
  if (op == "press" || op == "move" || op == "release" || (op == "tap" && args == 2 && w[1][0] != '@')) {
    if (args != 2 || !parseCoordinate(w[1], cmd.x) || !parseCoordinate(w[2], cmd.y))
      return op + " needs two coordinates X Y";
    cmd.kind = op == "press" ? K::Press : op == "move" ? K::Move : op == "release" ? K::Release : K::Tap;
    return {};
  }
  if (op == "tap") {
    std::string rest = restOfLine();
    // Two characters are the minimum, so a lone "@" is refused. "tap 5" also ends up here and gets
    // the message below.
    if (rest.size() >= 2 && rest[0] == '@') {
      cmd.kind = K::TapNamed;
      cmd.text = rest.substr(1);
      return {};
    }
    return "tap needs X Y or @NAME";
  }
  if (op == "drag") {
    // The count is tested first, so w[1] to w[5] are read only when they exist. A duration of 0 is
    // accepted.
    if (args != 5 || !parseCoordinate(w[1], cmd.x) || !parseCoordinate(w[2], cmd.y) || !parseCoordinate(w[3], cmd.x2) ||
        !parseCoordinate(w[4], cmd.y2) || !parseSeconds(w[5], cmd.seconds))
      return "drag needs X1 Y1 X2 Y2 SECONDS";
    cmd.kind = K::Drag;
    return {};
  }
  if (op == "size") {
    double w2 = 0, h2 = 0;
    if (args != 2 || !parseDouble(w[1], w2) || !parseDouble(w[2], h2) || w2 != std::floor(w2) || h2 != std::floor(h2) ||
        w2 < 1 || h2 < 1 || w2 > kMaxWindowSide || h2 > kMaxWindowSide)
      return "size needs a width and a height in whole pixels from 1 to " + std::to_string(kMaxWindowSide);
    cmd.kind = K::Size;
    // The command has no fields of its own for a size: x carries the width and y the height. Whole
    // numbers up to 8192 are exact in a float.
    cmd.x = static_cast<float>(w2);
    cmd.y = static_cast<float>(h2);
    return {};
  }
  if (op == "key") {
    if (args != 1 || w[1] != "back") return "the only key is back";
    cmd.kind = K::KeyBack;
    return {};
  }
  if (op == "solve" || op == "live") {
    if (args != 0) return op + " takes nothing";
    cmd.kind = op == "solve" ? K::Solve : K::Live;
    return {};
  }
  if (op == "shot" || op == "dump") {
    std::string path = restOfLine();
    const char* suffix = op == "shot" ? ".png" : ".json";
    if (path.empty() || !endsWithNoCase(path, suffix)) return op + " needs a file name ending in " + suffix;
    cmd.kind = op == "shot" ? K::Shot : K::Dump;
    cmd.text = path;
    return {};
  }
  // Command words are compared exactly, so "Tap" is unknown too.
  return "unknown command \"" + op + "\"";
}

}  // namespace

// The negated test also sends NaN to 0. Rounding is to the nearest frame: 0.1 s gives 6, while
// 0.005 s is 0.3 of a frame and gives 0.
long framesFor(double seconds) {
  if (!(seconds > 0)) return 0;
  return std::lround(seconds * 60.0);
}

// The result is all or nothing: either every command with an empty error, or an error and no
// commands. An empty text gives neither.
ParsedScript parseScript(std::string_view text) {
  ParsedScript result;
  // A byte-order mark that an editor put first is not part of the first command.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  std::size_t pos = 0;
  // A last line without a newline ends at text.size(), which sets pos one past it and stops the
  // loop: for "a\nb" pos goes 0, 2, 4.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    // Counted before blank lines and remarks are skipped, so the number matches what an editor
    // shows.
    ++number;
    pos = end + 1;
    if (line.empty() || line.front() == '#') continue;
    ScriptCommand cmd;
    cmd.line = number;
    std::string reason = parseLine(line, cmd);
    if (!reason.empty()) {
      result.commands.clear();
      result.error = "script line " + std::to_string(number) + " \"" + std::string(line) + "\": " + reason;
      return result;
    }
    result.commands.push_back(std::move(cmd));
  }
  return result;
}

ParsedScript loadScript(const std::string& path) {
  std::string reason;
  std::optional<std::string> text = engine::readBoundedFile(path, kScriptLimit, reason);
  if (!text) {
    // A read failure is reported in the same error field as a parse failure, so callers test one
    // place. This message names the file; a parse error gives the line instead.
    ParsedScript result;
    result.error = "script " + path + ": " + reason;
    return result;
  }
  return parseScript(*text);
}

}  // namespace Quorvel_tangram::app
