// JPEG encoding of level pictures at the lowest quality that still looks the same as the lossless render.
#pragma once

#include <cstdint>
#include <vector>

namespace tangram_pictures {

/// The least PSNR, in dB, that a shipped picture may keep against its lossless render.
constexpr double kMinPicturePsnr = 40.0;
/// What the encoder aims for: a margin above the floor, so no picture sits on the edge of it.
constexpr double kTargetPicturePsnr = 41.0;

/// Peak signal-to-noise ratio of two equally long 8-bit buffers, in dB; infinity when they are equal,
/// 0 when their sizes differ.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

/// Encodes width × height RGB pixels (rows top first) as baseline JPEG at `quality` (1 to 100); empty on
/// failure.
std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality);

/// A picture encoded by `encodeFaithfulJpeg`, with the quality it took and the PSNR it keeps.
struct FaithfulJpeg {
  std::vector<uint8_t> bytes;  ///< empty on failure
  int quality = 0;
  double psnr = 0.0;
};

/// Encodes at the lowest quality of a fixed ladder whose decoded pixels keep at least `targetPsnr` against
/// `rgb`. Busy pictures (mosaics, fine patterns) climb the ladder; smooth ones stop at its first step.
FaithfulJpeg encodeFaithfulJpeg(const std::vector<uint8_t>& rgb, int width, int height,
                                double targetPsnr = kTargetPicturePsnr);

}  // namespace tangram_pictures
