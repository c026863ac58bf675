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

/// An opaque RGB colour, 0xRRGGBB.
using Rgb = uint32_t;

/// The icon for launchers that cut it to their own shape (a web app's "maskable" icon, Apple's touch
/// icon): opaque, `background` to every edge, the icon of renderIcon inside the central circle of 80 %
/// of the side that every such shape keeps.
Icon renderMaskableIcon(int size, Rgb background);

}  // namespace tangram_pictures
