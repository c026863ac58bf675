// What OpenGL runs on here: the GL_RENDERER string, and whether it names a software rasterizer.
#pragma once

#include <string>
#include <string_view>

namespace engine::sdl {

/// The GL_RENDERER string of the calling thread's current OpenGL context; empty without one.
std::string currentGlRenderer();

/// Opens a hidden OpenGL window (never mapped) and returns its GL_RENDERER string; empty when this video
/// driver has no OpenGL. Starts and stops SDL video itself: for a process of its own.
std::string probeGlRenderer();

/// Whether an OpenGL implementation draws on the CPU (Mesa's llvmpipe, softpipe and swrast): SDL's
/// software renderer then costs a fraction of the memory and start-up for the same frames.
bool isSoftwareRasterizer(std::string_view glRenderer);

}  // namespace engine::sdl
