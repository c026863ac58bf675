// A resolve blit into a renderbuffer, then glReadPixels, with the renderer's framebuffer bindings kept.
#include "engine/sdl/gl_readback.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace engine::sdl {

namespace {

// The GL names used here, without pulling in the GL headers (SDL loads OpenGL at run time).
constexpr unsigned kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9, kRenderbuffer = 0x8D41;
constexpr unsigned kRgba8 = 0x8058, kColorAttachment0 = 0x8CE0, kColorBufferBit = 0x4000, kNearest = 0x2600;
constexpr unsigned kRgba = 0x1908, kUnsignedByte = 0x1401, kBack = 0x0405, kReadFramebufferBinding = 0x8CAA,
                   kDrawFramebufferBinding = 0x8CA6, kFramebufferComplete = 0x8CD5, kPackAlignment = 0x0D05;

template <typename F>
F proc(const char* name) {
  // Gives null when the lookup fails, so a caller has to test the pointer before using it.
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

}  // namespace

// Copies the back buffer into a temporary framebuffer with one sample per pixel, reads that, then
// flips the rows. rgba must have room for width * height * 4 bytes; it is left untouched on each
// path that returns false.
bool readResolvedBackBuffer(int width, int height, std::uint8_t* rgba) {
#ifdef __EMSCRIPTEN__
  (void)width, (void)height, (void)rgba;
  return false;  // WebGL 1 has no blit; the browser resolves its own reads
#else
  using GenDelete = void (*)(int, unsigned*);
  using Bind = void (*)(unsigned, unsigned);
  auto genFramebuffers = proc<GenDelete>("glGenFramebuffers");
  auto deleteFramebuffers = proc<GenDelete>("glDeleteFramebuffers");
  auto genRenderbuffers = proc<GenDelete>("glGenRenderbuffers");
  auto deleteRenderbuffers = proc<GenDelete>("glDeleteRenderbuffers");
  auto bindFramebuffer = proc<Bind>("glBindFramebuffer");
  auto bindRenderbuffer = proc<Bind>("glBindRenderbuffer");
  auto renderbufferStorage = proc<void (*)(unsigned, unsigned, int, int)>("glRenderbufferStorage");
  auto framebufferRenderbuffer = proc<void (*)(unsigned, unsigned, unsigned, unsigned)>("glFramebufferRenderbuffer");
  auto checkFramebufferStatus = proc<unsigned (*)(unsigned)>("glCheckFramebufferStatus");
  auto blitFramebuffer =
      proc<void (*)(int, int, int, int, int, int, int, int, unsigned, unsigned)>("glBlitFramebuffer");
  auto getIntegerv = proc<void (*)(unsigned, int*)>("glGetIntegerv");
  auto readBuffer = proc<void (*)(unsigned)>("glReadBuffer");
  auto pixelStorei = proc<void (*)(unsigned, int)>("glPixelStorei");
  auto readPixels = proc<void (*)(int, int, int, int, unsigned, unsigned, void*)>("glReadPixels");
  // Tested before the first OpenGL call, so giving up here leaves the renderer's state as it was.
  if (!genFramebuffers || !deleteFramebuffers || !genRenderbuffers || !deleteRenderbuffers || !bindFramebuffer ||
      !bindRenderbuffer || !renderbufferStorage || !framebufferRenderbuffer || !checkFramebufferStatus ||
      !blitFramebuffer || !getIntegerv || !readBuffer || !pixelStorei || !readPixels)
    return false;

  // The renderer may be drawing into a framebuffer of its own; both bindings are remembered so
  // that its later drawing lands in the same target.
  int readBinding = 0, drawBinding = 0;
  getIntegerv(kReadFramebufferBinding, &readBinding);
  getIntegerv(kDrawFramebufferBinding, &drawBinding);
  unsigned framebuffer = 0, renderbuffer = 0;
  genFramebuffers(1, &framebuffer);
  genRenderbuffers(1, &renderbuffer);
  bindRenderbuffer(kRenderbuffer, renderbuffer);
  // This storage has a single sample, which is what makes the blit below a resolve. A multisampled
  // source also requires equal source and target sizes.
  renderbufferStorage(kRenderbuffer, kRgba8, width, height);
  bindFramebuffer(kDrawFramebuffer, framebuffer);
  framebufferRenderbuffer(kDrawFramebuffer, kColorAttachment0, kRenderbuffer, renderbuffer);
  const bool complete = checkFramebufferStatus(kDrawFramebuffer) == kFramebufferComplete;
  if (complete) {
    // Framebuffer 0 is the window's. The read buffer choice belongs to the bound framebuffer, so
    // the binding has to come first.
    bindFramebuffer(kReadFramebuffer, 0);
    readBuffer(kBack);
    blitFramebuffer(0, 0, width, height, 0, 0, width, height, kColorBufferBit, kNearest);
    // The resolved copy now becomes the source; a framebuffer object reads from colour attachment
    // 0 by default.
    bindFramebuffer(kReadFramebuffer, framebuffer);
    // Packs the rows without gaps, as the flip below expects: at an alignment of 8, a row 3 pixels
    // wide would take 16 bytes instead of 12.
    pixelStorei(kPackAlignment, 1);
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba);
  }
  // Restoring and deleting also run when the framebuffer was incomplete, so the failure return
  // below leaks nothing.
  bindFramebuffer(kReadFramebuffer, unsigned(readBinding));
  bindFramebuffer(kDrawFramebuffer, unsigned(drawBinding));
  bindRenderbuffer(kRenderbuffer, 0);
  deleteRenderbuffers(1, &renderbuffer);
  deleteFramebuffers(1, &framebuffer);
  if (!complete) return false;
  // OpenGL's rows run bottom up.
  const std::size_t row = std::size_t(width) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from both ends towards the middle: with height 5, rows 0 and 4, then 1 and 3, while
  // row 2 stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(swap.data(), rgba + row * top, row);
    std::memcpy(rgba + row * top, rgba + row * bottom, row);
    std::memcpy(rgba + row * bottom, swap.data(), row);
  }
  return true;
#endif
}

}  // namespace engine::sdl
