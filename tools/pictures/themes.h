// The picture themes: each paints a whole canvas from a seeded random sequence.
#pragma once

#include "tools/pictures/canvas.h"
#include "tools/pictures/rng.h"

namespace tangram_pictures {

/// Sky with sun, clouds, mountains, layered hills with trees and houses, often a lake.
void paintLandscape(Canvas& canvas, Rng& rng);
/// Night sky: stars, milky way or aurora, moon, silhouetted hills, sometimes a lake.
void paintNight(Canvas& canvas, Rng& rng);
/// Geometric art: triangle grids, Bauhaus tiles, tumbling blocks or interfering rings.
void paintGeometric(Canvas& canvas, Rng& rng);
/// A tile mosaic with grout lines over a bold motif.
void paintMosaic(Canvas& canvas, Rng& rng);
/// A field of flowers and leaves over a soft background.
void paintFlowers(Canvas& canvas, Rng& rng);
/// Abstract colour fields: marbling, wave stripes or stained glass.
void paintAbstract(Canvas& canvas, Rng& rng);
/// Under the sea: light rays, sand, seaweed, coral, fish and bubbles.
void paintUnderwater(Canvas& canvas, Rng& rng);
/// A town skyline at dusk with lit windows, reflected in a river.
void paintCity(Canvas& canvas, Rng& rng);

}  // namespace tangram_pictures
