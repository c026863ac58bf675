// stb_image_write's JPEG encoder, checked against stb_image's decoder for the picture's PSNR.
#include "tools/pictures/jpeg.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <limits>

#include "tools/pictures/png.h"

namespace tangram_pictures {

namespace {
// stb keeps full-resolution colour above quality 90, which busy pictures need; smooth ones pass at 88.
constexpr int kQualityLadder[] = {88, 92, 94, 95, 96, 97, 98, 100};
}  // namespace

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Both failure cases return 0 dB, which is below any positive target, so a mismatch can never
  // pass for a good picture.
  if (a.size() != b.size() || a.empty()) return 0.0;
  double squared = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    double e = double(a[i]) - double(b[i]);
    squared += e * e;
  }
  if (squared == 0.0) return std::numeric_limits<double>::infinity();
  double mse = squared / double(a.size());
  // 255 is the largest possible error of an 8-bit sample. A mean squared error of 1 gives about
  // 48.1 dB, and 41 dB corresponds to an error of about 5.2.
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  std::vector<uint8_t> out;
  // The encoder gets only a raw pointer and the dimensions, so a buffer shorter than width ×
  // height × 3 would be read past its end.
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return out;
  if (!stbi_write_jpg_to_func(appendBytes, &out, width, height, 3, rgb.data(), quality)) out.clear();
  return out;
}

FaithfulJpeg encodeFaithfulJpeg(const std::vector<uint8_t>& rgb, int width, int height, double targetPsnr) {
  FaithfulJpeg best;
  for (int quality : kQualityLadder) {
    std::vector<uint8_t> bytes = encodeJpeg(rgb, width, height, quality);
    if (bytes.empty()) return {};
    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels keeps the decoded layout the same as `rgb`, as `psnr` compares byte by
    // byte.
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 3);
    if (!decoded) return {};
    std::vector<uint8_t> pixels(decoded, decoded + size_t(w) * size_t(h) * 3);
    stbi_image_free(decoded);
    // Each step replaces the last, so when even quality 100 misses the target, that final attempt
    // is returned. Callers that need the floor must check `psnr` themselves.
    best = {std::move(bytes), quality, psnr(rgb, pixels)};
    if (best.psnr >= targetPsnr) break;
  }
  return best;
}

}  // namespace tangram_pictures
