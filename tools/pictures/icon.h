// The game's icon: a level's picture cut into the seven classic tangram pieces.
#pragma once

#include <cstdint>
#include <vector>

namespace tangram_pictures {

/// An RGBA image: size × size pixels, rows top first, straight (not premultiplied) alpha.
struct Icon {
  int size = 0;
  std::vector<uint8_t> rgba;
};

/// Renders the icon at `size` pixels: the picture of one level cut into the seven tangram pieces, with
/// transparent gaps between them and one small triangle slid out, as a player is about to place it.
/// Every edge is anti-aliased by 4 × 4 supersampling. Deterministic.
Icon renderIcon(int size);

}  // namespace tangram_pictures
