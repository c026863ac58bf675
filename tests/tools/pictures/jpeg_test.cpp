// JPEG pictures: the PSNR measure, and the encoder's climb up its quality ladder to stay faithful.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/pictures/jpeg.h"
#include "tools/pictures/picture.h"

using namespace tangram_pictures;

TEST(PictureJpeg, PsnrMeasuresTheMeanSquaredError) {
  struct Case {
    std::vector<uint8_t> a, b;
    double expected;
  };
  const double inf = INFINITY;
  for (const Case& c :
       {Case{{1, 2, 3}, {1, 2, 3}, inf}, Case{{0, 0, 0}, {1, 0, 0}, 10.0 * std::log10(255.0 * 255.0 * 3.0)},
        Case{{0, 0}, {255, 255}, 0.0}, Case{{1, 2}, {1, 2, 3}, 0.0}, Case{{}, {}, 0.0}}) {
    double got = psnr(c.a, c.b);
    if (std::isinf(c.expected))
      EXPECT_TRUE(std::isinf(got));
    else
      EXPECT_NEAR(got, c.expected, 1e-9);
  }
}

TEST(PictureJpeg, EncoderRejectsMismatchedBuffers) {
  EXPECT_TRUE(encodeJpeg(std::vector<uint8_t>(10), 4, 4, 90).empty());
  EXPECT_TRUE(encodeJpeg({}, 0, 0, 90).empty());
  EXPECT_TRUE(encodeFaithfulJpeg(std::vector<uint8_t>(10), 4, 4).bytes.empty());
}

TEST(PictureJpeg, FaithfulEncodingStopsAtTheFirstQualityThatKeepsTheTarget) {
  // A mosaic (level 47 of difficulty 4) is the busiest theme; level 0 of difficulty 0 is a smooth landscape.
  for (auto [difficulty, level] : {std::pair{4, 47}, std::pair{0, 0}}) {
    Picture picture = renderPicture(difficulty, level, 256);
    FaithfulJpeg any = encodeFaithfulJpeg(picture.rgb, picture.size, picture.size, 0.0);
    FaithfulJpeg faithful = encodeFaithfulJpeg(picture.rgb, picture.size, picture.size);
    FaithfulJpeg unreachable = encodeFaithfulJpeg(picture.rgb, picture.size, picture.size, 1000.0);
    ASSERT_FALSE(any.bytes.empty());
    EXPECT_EQ(std::vector<uint8_t>(any.bytes.begin(), any.bytes.begin() + 2), (std::vector<uint8_t>{0xFF, 0xD8}));
    EXPECT_GE(faithful.psnr, kTargetPicturePsnr) << difficulty << "/" << level;
    EXPECT_LE(any.quality, faithful.quality);
    EXPECT_LE(any.bytes.size(), faithful.bytes.size());
    // Past the ladder's top the best effort comes back rather than nothing.
    EXPECT_EQ(unreachable.quality, 100);
    EXPECT_FALSE(unreachable.bytes.empty());
  }
}
