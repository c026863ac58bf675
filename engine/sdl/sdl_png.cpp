// PNG encoding and decoding through stb (the implementations come with libstb).
#include "engine/sdl/sdl_png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <system_error>

#include "engine/log.h"

namespace engine::sdl {

bool writePng(const std::filesystem::path& path, const RgbaImage& image) {
  // Four bytes per pixel: a 2 x 3 image must hold exactly 24. Widening the width first keeps the
  // product out of int arithmetic.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != std::size_t(image.width) * image.height * 4) {
    logError("screenshot: no pixels to write to " + path.string());
    return false;
  }
  if (path.has_parent_path()) {
    std::error_code ec;
    // With ec this reports failure without throwing; a directory that could not be made shows up
    // as the failed write below.
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    logError("screenshot: cannot write " + path.string());
    return false;
  }
  return true;
}

std::optional<RgbaImage> readPng(const std::filesystem::path& path) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb deliver RGBA whatever the file holds; channels receives the file's own
  // count.
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (!data) {
    logError("image: cannot read " + path.string() + ": " + stbi_failure_reason());
    return std::nullopt;
  }
  RgbaImage image;
  image.width = w;
  image.height = h;
  image.pixels.resize(std::size_t(w) * h * 4);
  // The pixels are copied into the image's own vector, so stb's buffer can be released straight
  // after.
  std::memcpy(image.pixels.data(), data, image.pixels.size());
  stbi_image_free(data);
  return image;
}

}  // namespace engine::sdl
