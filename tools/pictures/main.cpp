// tangram-pictures: writes every level's picture, one picture, or a contact sheet of all of them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tools/pictures/batch.h"
#include "tools/pictures/icon.h"
#include "tools/pictures/jpeg.h"
#include "tools/pictures/picture.h"
#include "tools/pictures/png.h"

using namespace tangram_pictures;

namespace {

// Reads the command line into one set of variables, then runs the first mode that was asked for:
// an icon, a single picture, a contact sheet, or the whole folder when none of these is given.
// Parsing finishes before any work starts, so options may come in any order and a bad one stops
// the run before a file is touched. The single-file modes encode in memory and write only when the
// encoder returned bytes. The exit status is 0 on success, 1 when making or writing output failed,
// and 2 for a wrong command line.
int usage() {
  std::fprintf(stderr,
               "usage: tangram-pictures --out DIR [--override DIR] [--threads N] [--size N] [--force]\n"
               "       tangram-pictures --contact-sheet FILE.png [--thumb N] [--threads N]\n"
               "       tangram-pictures --icon SIZE FILE.png [--maskable RRGGBB]\n"
               "       tangram-pictures --one DIFFICULTY LEVEL FILE.jpg|FILE.png [--size N]\n");
  return 2;
}

// Rejects trailing characters, so "12a" fails, and leaves the value untouched on failure. The
// upper bound also catches numbers too large for strtol, which returns its limit for them, and
// keeps the cast to int exact.
bool parseInt(const char* text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || v < 0 || v > 1000000) return false;
  value = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  GenerateOptions options;
  std::string sheet;
  int thumb = 128;
  int oneDifficulty = -1, oneLevel = -1;
  int iconSize = 0;
  std::string iconFile;
  long maskable = -1;  // the background of an opaque, full-bleed icon (0xRRGGBB); -1: the transparent icon
  std::string oneFile;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last without its value matches no branch below and ends in the error for
    // unknown or incomplete options.
    bool hasValue = i + 1 < args.size();
    if (a == "--out" && hasValue)
      options.outDir = args[++i];
    else if (a == "--override" && hasValue)
      options.overrideDir = args[++i];
    else if (a == "--contact-sheet" && hasValue)
      sheet = args[++i];
    else if (a == "--force")
      options.force = true;
    else if (a == "--threads" && hasValue) {
      if (!parseInt(args[++i].c_str(), options.threads)) return usage();
    } else if (a == "--size" && hasValue) {
      if (!parseInt(args[++i].c_str(), options.size)) return usage();
    } else if (a == "--thumb" && hasValue) {
      if (!parseInt(args[++i].c_str(), thumb)) return usage();
    } else if (a == "--icon" && i + 2 < args.size()) {
      // Two values follow this option. For "--icon 512 a.png" at i = 0 they are read at 1 and 2,
      // then i moves to 2 and the loop steps past them.
      if (!parseInt(args[i + 1].c_str(), iconSize) || iconSize < 16 || iconSize > 1024) return usage();
      iconFile = args[i + 2];
      i += 2;
    } else if (a == "--maskable" && hasValue) {
      const std::string& hex = args[++i];
      char* end = nullptr;
      maskable = std::strtol(hex.c_str(), &end, 16);
      // Six characters cap the value at 0xFFFFFF, which fits the colour type. A negative number is
      // refused because values below zero mean that no background was given.
      if (hex.size() != 6 || *end != '\0' || maskable < 0) return usage();
    } else if (a == "--one" && i + 3 < args.size()) {
      // Only the number format is checked here; whether the level exists is tested once all
      // options are read.
      if (!parseInt(args[i + 1].c_str(), oneDifficulty) || !parseInt(args[i + 2].c_str(), oneLevel)) return usage();
      oneFile = args[i + 3];
      i += 3;
    } else {
      std::fprintf(stderr, "tangram-pictures: unknown or incomplete option \"%s\"\n", a.c_str());
      return usage();
    }
  }

  // The file names double as mode switches: an empty one means its mode was not requested. The
  // order of these blocks decides which mode wins when several are given.
  if (!iconFile.empty()) {
    Icon icon = maskable < 0 ? renderIcon(iconSize) : renderMaskableIcon(iconSize, Rgb(maskable));
    std::string error;
    std::vector<uint8_t> bytes = encodePngRgba(icon.rgba, icon.size, icon.size);
    if (bytes.empty()) error = "encoding failed";
    // The empty test comes first, so a failed encoding writes nothing and keeps its own message;
    // otherwise the writer fills in the error.
    if (bytes.empty() || !writeFileAtomically(iconFile, bytes, error)) {
      std::fprintf(stderr, "tangram-pictures: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (!oneFile.empty()) {
    // Both numbers count from 0 and parseInt has ruled out negatives. The difficulty must be
    // tested first, because it indexes the table in the second test.
    if (oneDifficulty >= int(kLevelsPerDifficulty.size()) || oneLevel >= kLevelsPerDifficulty[size_t(oneDifficulty)]) {
      std::fprintf(stderr, "tangram-pictures: no level %d of difficulty %d\n", oneLevel, oneDifficulty);
      return 2;
    }
    Picture picture = renderPicture(oneDifficulty, oneLevel, options.size > 0 ? options.size : kPictureSize);
    std::string error;
    // The file's ending picks the format: PNG for a lossless look, JPEG as the game ships it.
    bool png = oneFile.size() >= 4 && oneFile.compare(oneFile.size() - 4, 4, ".png") == 0;
    // Either encoder reports failure with an empty buffer, so one check below serves both formats.
    std::vector<uint8_t> bytes = png ? encodePng(picture.rgb, picture.size, picture.size)
                                     : encodeFaithfulJpeg(picture.rgb, picture.size, picture.size).bytes;
    if (bytes.empty()) error = "encoding failed";
    if (bytes.empty() || !writeFileAtomically(oneFile, bytes, error)) {
      std::fprintf(stderr, "tangram-pictures: %s\n", error.c_str());
      return 1;
    }
    std::printf("tangram-pictures: wrote %s (%s)\n", oneFile.c_str(), themeName(themeFor(oneDifficulty, oneLevel)));
    return 0;
  }
  if (!sheet.empty()) {
    std::string error;
    // Here --thumb sets the scale and --size has no effect; the thumbnail range is checked inside
    // the call, which explains a refusal through the error text.
    if (!writeContactSheet(sheet, thumb, options.threads, error)) {
      std::fprintf(stderr, "tangram-pictures: %s\n", error.c_str());
      return 1;
    }
    std::printf("tangram-pictures: wrote contact sheet %s\n", sheet.c_str());
    return 0;
  }
  // Reached when no single-file mode was chosen, so a run without arguments prints the usage text.
  if (options.outDir.empty()) return usage();

  GenerateReport report = generateAll(options);
  int threads = options.threads > 0 ? options.threads : int(std::thread::hardware_concurrency());
  std::printf(
      "tangram-pictures: %d written, %d already current, %d from the artist's folder, %d failed; "
      "%.2f s on %d threads\n",
      report.written, report.skipped, report.overridden, report.failed, report.seconds, threads);
  // One failed picture, or a stamp that could not be written, is enough for a non-zero status, so
  // a calling script can stop there.
  return report.failed == 0 ? 0 : 1;
}
