// Scenery pieces shared by the outdoor themes: trees, houses, birds, ridge lines.
#pragma once

#include <functional>

#include "tools/pictures/canvas.h"
#include "tools/pictures/rng.h"

namespace tangram_pictures {

/// A ridge line: the top v of a hill layer at each u.
using Ridge = std::function<float(float)>;

/// A ridge of fractal hills around `base` with height `amp`, at `freq` bumps across the picture.
Ridge hillRidge(float base, float amp, float freq, uint32_t seed);
/// A mountain ridge: sharp peaks rising up to `amp` above `base`.
Ridge mountainRidge(float base, float amp, float freq, uint32_t seed);

/// Fills everything below a ridge (down to v1) with colour(u, v, depthBelowRidge).
void fillBelowRidge(Canvas& canvas, const Ridge& ridge, float v1,
                    const std::function<Rgb(float, float, float)>& colour);

/// A layered conifer standing at (u, v) (its foot), `height` tall.
void drawConifer(Canvas& canvas, float u, float v, float height, Rgb colour, Rgb light);
/// A round-crowned tree with a trunk, foot at (u, v).
void drawRoundTree(Canvas& canvas, float u, float v, float height, Rgb crown, Rgb light, Rgb trunk);
/// A small house with a pitched roof and a window, foot centre at (u, v).
void drawHouse(Canvas& canvas, float u, float v, float width, Rgb wall, Rgb roof, Rgb window);
/// A flying bird as a thin "v", span `size`.
void drawBird(Canvas& canvas, float u, float v, float size, Rgb colour);

}  // namespace tangram_pictures
