// Making every level's picture into a folder, once per generator version, and the contact sheet.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tangram_pictures {

/// What `generateAll` is asked to do.
struct GenerateOptions {
  std::string outDir;       ///< where tex<d>_<l>.jpg go (created when missing)
  std::string overrideDir;  ///< an artist's folder; a picture present there is not generated
  int threads = 0;          ///< worker threads; 0 = every core
  int size = 0;             ///< picture side; 0 = the default size
  bool force = false;       ///< regenerate even when the stamp says the files are current
};

/// What `generateAll` did.
struct GenerateReport {
  int written = 0;     ///< pictures rendered and written
  int skipped = 0;     ///< pictures already present for this generator version
  int overridden = 0;  ///< pictures left to the artist's folder
  int failed = 0;      ///< pictures that could not be written
  double seconds = 0.0;
};

/// Name of the stamp file that marks `outDir` as complete for this generator version.
std::string stampFileName();

/// Renders and writes every missing picture with all threads; writes the stamp when none failed.
/// With a current stamp, pictures already on disk are kept; without one, all are made again.
GenerateReport generateAll(const GenerateOptions& options);

/// Writes one PNG holding every level's picture as a `thumb`-pixel thumbnail, one block of rows per
/// difficulty, 16 to a row. Each picture is painted at four times the thumbnail size and averaged
/// down. Returns false with a message in `error` on failure.
bool writeContactSheet(const std::string& file, int thumb, int threads, std::string& error);

/// Where the contact sheet puts each thumbnail.
struct SheetLayout {
  int width = 0, height = 0;
  std::vector<int> x, y;  ///< top-left corner per level, difficulties in order, levels in order
};

/// The contact sheet's size and thumbnail corners for thumbnails of `thumb` pixels.
SheetLayout layoutContactSheet(int thumb);

/// Runs fn(i) for i in [0, count) on `threads` workers (0 = every core).
void parallelFor(int count, int threads, const std::function<void(int)>& fn);

}  // namespace tangram_pictures
