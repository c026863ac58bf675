// A fingerprint of what a draw item's pixels depend on, so that a frame can tell which items changed.
#pragma once

#include <cstdint>

#include "engine/draw_list.h"

namespace engine::sdl {

/// Hashes everything an item's pixels depend on apart from the camera and the window: its component, its
/// world map, colours, mesh and texture (with their versions), sprite rectangle, rectangle, text and font
/// size. Equal looks in two frames (under the same camera and window) draw the same pixels.
std::uint64_t drawLook(const DrawItem& item);

}  // namespace engine::sdl
