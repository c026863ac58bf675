// Contact sheet of a level file: each level's pieces in flat colours with dark seams.
#include "tools/levels/contact_sheet.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include "tools/levels/grid.h"

namespace Quorvel_tangram::levels {
namespace {

// Draws each non-empty line of a level file as one square tile in a grid image. A level's outlines
// are moved to their targets and turned into a table of atom labels, and each pixel then looks up
// the atom under its centre. Colours, seams and grid dots all follow from those labels and the
// pixel position.
constexpr int kTile = 180;
constexpr int kMargin = 10;

struct Rgb {
  unsigned char r, g, b;
};

// Colours repeat after 15, so piece 15 looks like piece 0. The index must not be negative; the
// caller paints empty atoms black itself.
Rgb pieceColour(int p) {
  static const Rgb kPalette[] = {{230, 90, 70},   {250, 180, 60}, {120, 190, 90}, {70, 150, 210},  {160, 110, 200},
                                 {240, 130, 170}, {90, 200, 190}, {200, 200, 90}, {150, 90, 60},   {110, 120, 230},
                                 {250, 150, 110}, {60, 170, 120}, {200, 80, 130}, {140, 200, 240}, {230, 220, 170}};
  return kPalette[p % 15];
}

}  // namespace

bool writeContactSheet(const std::string& path, const std::string& pngPath, int cols, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  const int count = static_cast<int>(lines.size());
  // Rounds up so that a partly filled last row gets space: 7 levels in 3 columns give (7 + 2) / 3
  // = 3 rows.
  const int rows = (count + cols - 1) / cols;
  const int w = cols * (kTile + kMargin) + kMargin, h = rows * (kTile + kMargin) + kMargin;
  std::vector<unsigned char> img(static_cast<std::size_t>(w) * h * 3, 255);
  for (int li = 0; li < count; ++li) {
    const auto j = nlohmann::json::parse(lines[li], nullptr, false);
    // A line that does not parse leaves its tile white, and later levels keep their places because
    // the position comes from li.
    if (j.is_discarded()) continue;
    const int n = j["b"][2]["x"].get<int>();
    std::vector<int> label(4 * n * n, -1);
    for (std::size_t p = 0; p < j["p"].size(); ++p) {
      const auto& piece = j["p"][p];
      std::vector<DPoint> ring;
      for (const auto& v : piece["v"])
        ring.push_back({v["x"].get<double>() + piece["o"]["x"].get<double>(),
                        v["y"].get<double>() + piece["o"]["y"].get<double>()});
      // Where pieces overlap, the later one owns the atom.
      for (const Atom& a : atomsInsideRing(ring, {0, 0}, {n, n})) label[atomIndex(n, a)] = static_cast<int>(p);
    }
    const int ox = kMargin + (li % cols) * (kTile + kMargin), oy = kMargin + (li / cols) * (kTile + kMargin);
    auto labelAt = [&](int px, int py) {
      // Image rows run downwards and board rows upwards, hence the flip. With n = 5, py = 0 gives
      // gy of about 4.99, which is the top row of cells.
      const double gx = (px + 0.5) * n / kTile, gy = (kTile - py - 0.5) * n / kTile;
      const int cx = std::min(n - 1, static_cast<int>(gx)), cy = std::min(n - 1, static_cast<int>(gy));
      const double u = gx - cx, v = gy - cy, d1 = v - u, d2 = u + v - 1;
      // The signs against the two cell diagonals pick the quarter: 0 bottom, 1 right, 2 top, 3
      // left. For u = 0.5 and v = 0.1 both are negative, so t is 0.
      const int t = d1 < 0 ? (d2 < 0 ? 0 : 1) : (d2 >= 0 ? 2 : 3);
      return label[atomIndex(n, {cx, cy, t})];
    };
    for (int py = 0; py < kTile; ++py)
      for (int px = 0; px < kTile; ++px) {
        const int l = labelAt(px, py);
        // Looking only right and down marks one side of each border, which keeps seams one pixel
        // wide.
        const bool seam = (px + 1 < kTile && labelAt(px + 1, py) != l) || (py + 1 < kTile && labelAt(px, py + 1) != l);
        // n / kTile is one pixel measured in cells, so this picks the first pixel of each cell. At
        // n = 5 a cell is 36 pixels, and pixel 36 qualifies while 37 does not.
        const bool gridDot = std::fmod((px + 0.5) * n / kTile, 1.0) < double(n) / kTile &&
                             std::fmod((py + 0.5) * n / kTile, 1.0) < double(n) / kTile;
        Rgb c = l < 0 ? Rgb{0, 0, 0} : pieceColour(l);
        if (seam)
          c = {40, 40, 40};
        else if (gridDot)
          c = {static_cast<unsigned char>(c.r / 2), static_cast<unsigned char>(c.g / 2),
               static_cast<unsigned char>(c.b / 2)};
        unsigned char* out = &img[(static_cast<std::size_t>(oy + py) * w + ox + px) * 3];
        out[0] = c.r, out[1] = c.g, out[2] = c.b;
      }
  }
  if (!stbi_write_png(pngPath.c_str(), w, h, 3, img.data(), w * 3)) {
    error = "cannot write " + pngPath;
    return false;
  }
  return true;
}

}  // namespace Quorvel_tangram::levels
