// stb_image_write behind a byte-vector interface, and the atomic file write.
#include "tools/pictures/png.h"

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace tangram_pictures {

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

namespace {
std::vector<uint8_t> encodePngChannels(const std::vector<uint8_t>& pixels, int width, int height, int channels) {
  // The encoder's settings are globals of the library: set them once, before any thread encodes.
  // A fixed Paeth filter skips the per-row trial of all five filters, about a third of the encoding
  // time, for files a few per cent larger.
  static std::once_flag configured;
  std::call_once(configured, [] {
    stbi_write_force_png_filter = 4;
    stbi_write_png_compression_level = 6;
  });
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height) * size_t(channels)) return out;
  if (!stbi_write_png_to_func(appendBytes, &out, width, height, channels, pixels.data(), width * channels)) out.clear();
  return out;
}
}  // namespace

std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgb, int width, int height) {
  return encodePngChannels(rgb, width, height, 3);
}

std::vector<uint8_t> encodePngRgba(const std::vector<uint8_t>& rgba, int width, int height) {
  return encodePngChannels(rgba, width, height, 4);
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::hash<std::thread::id> hasher;
  std::string temp =
      path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(hasher(std::this_thread::get_id()) % 1000000);
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    error = "cannot create " + temp;
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) {
    error = "cannot write " + temp;
    std::remove(temp.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot rename " + temp + " to " + path + ": " + ec.message();
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tangram_pictures
