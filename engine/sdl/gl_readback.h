// Reads a multisampled OpenGL window's back buffer through a resolve, as the screen would show it.
#pragma once

#include <cstdint>

namespace engine::sdl {

/// Resolves the current context's multisampled back buffer into a plain one and reads it: RGBA8, rows top
/// down. Mesa's llvmpipe reads the back buffer of a multisampled window unresolved (its edges unsmoothed),
/// though the swap shows them smoothed. Call after the renderer's queue is flushed. False, with nothing
/// read, where the context cannot blit between framebuffers (WebGL 1, OpenGL before 3.0).
bool readResolvedBackBuffer(int width, int height, std::uint8_t* rgba);

}  // namespace engine::sdl
