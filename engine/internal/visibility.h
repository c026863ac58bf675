// Internal: whether drawn things lie on screen, so changes off screen ask for no redraw.
#pragma once

#include "engine/math.h"

namespace engine {

class Object;
class RectTransform;

/// True when a world box overlaps what the window shows (the whole window).
bool boundsOnScreen(const Bounds& worldBounds);
/// True when a rect transform's world rectangle overlaps the window.
bool rectOnScreen(const RectTransform& rect);
/// True when any enabled drawn component of the object or its active descendants is on screen.
bool subtreeOnScreen(const Object& object);

}  // namespace engine
