// Named colour sets for the pattern themes, and picking a colour from a set by a smooth field.
#pragma once

#include <array>

#include "tools/pictures/canvas.h"
#include "tools/pictures/rng.h"

namespace tangram_pictures {

/// Five colours that go together, darkest first.
using Palette5 = std::array<Rgb, 5>;

/// One of the pattern palettes, chosen by the sequence.
Palette5 pickPalette(Rng& rng);

/// A colour along the palette as a smooth ramp, t in [0, 1].
Rgb paletteRamp(const Palette5& palette, float t);

}  // namespace tangram_pictures
