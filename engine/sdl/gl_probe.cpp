// Asks OpenGL what draws it, through SDL, without the GL headers.
#include "engine/sdl/gl_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine::sdl {

// Reads the GL_RENDERER string through SDL's function lookup and classifies it by name.
// probeGlRenderer brings up video, a hidden window and a context, since the string can only be
// queried while a context is current, then undoes them in reverse order.
std::string currentGlRenderer() {
  using GetString = const unsigned char* (*)(unsigned int);
  if (!SDL_GL_GetCurrentContext()) return {};
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : std::string();
}

std::string probeGlRenderer() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
  std::string name;
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window) {
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
      // SDL_GL_CreateContext also makes the context current, which this call relies on. The string
      // is copied out before the context that owns it is deleted.
      name = currentGlRenderer();
      SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return name;
}

bool isSoftwareRasterizer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast"})
    if (lower.find(cpu) != std::string::npos) return true;
  return false;
}

}  // namespace engine::sdl
