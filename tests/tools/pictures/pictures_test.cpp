// Pictures: same bytes every time, the promised size, different across levels and across regions.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/pictures/batch.h"
#include "tools/pictures/picture.h"
#include "tools/pictures/png.h"

using namespace tangram_pictures;

namespace {

struct LevelId {
  int difficulty, level;
};

std::vector<LevelId> allLevels() {
  std::vector<LevelId> out;
  for (int d = 0; d < 5; ++d)
    for (int l = 0; l < kLevelsPerDifficulty[size_t(d)]; ++l) out.push_back({d, l});
  return out;
}

// Mean absolute difference per channel between two equally sized pixel runs, in 0..255.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

// The pixels of block (bx, by) when the picture is cut into n × n blocks.
std::vector<uint8_t> block(const Picture& p, int n, int bx, int by) {
  int side = p.size / n;
  std::vector<uint8_t> out;
  for (int y = by * side; y < (by + 1) * side; ++y) {
    const uint8_t* row = &p.rgb[(size_t(y) * size_t(p.size) + size_t(bx * side)) * 3];
    out.insert(out.end(), row, row + side * 3);
  }
  return out;
}

// Standard deviation of the luminance of a pixel run: how much detail a block holds.
double lumaSpread(const std::vector<uint8_t>& px) {
  double sum = 0.0, sq = 0.0;
  size_t n = px.size() / 3;
  for (size_t i = 0; i < n; ++i) {
    double l = 0.3 * px[i * 3] + 0.59 * px[i * 3 + 1] + 0.11 * px[i * 3 + 2];
    sum += l;
    sq += l * l;
  }
  double mean = sum / double(n);
  return std::sqrt(std::max(0.0, sq / double(n) - mean * mean));
}

// The two region measures the variety test applies: the least detail in any block, and the least
// difference between any two blocks, over an n × n cut.
struct RegionStats {
  double leastSpread = 1e9, leastDifference = 1e9;
};

RegionStats regionStats(const Picture& p, int n) {
  RegionStats s;
  std::vector<std::vector<uint8_t>> blocks;
  for (int by = 0; by < n; ++by)
    for (int bx = 0; bx < n; ++bx) blocks.push_back(block(p, n, bx, by));
  for (size_t i = 0; i < blocks.size(); ++i) {
    s.leastSpread = std::min(s.leastSpread, lumaSpread(blocks[i]));
    for (size_t j = i + 1; j < blocks.size(); ++j)
      s.leastDifference = std::min(s.leastDifference, meanDifference(blocks[i], blocks[j]));
  }
  return s;
}

}  // namespace

TEST(Pictures, SameLevelGivesTheSameBytesEveryTime) {
  // One level of every theme, rendered and encoded twice.
  std::map<Theme, LevelId> oneOfEach;
  for (LevelId id : allLevels()) oneOfEach.emplace(themeFor(id.difficulty, id.level), id);
  ASSERT_EQ(oneOfEach.size(), size_t(kThemeCount));
  for (auto [theme, id] : oneOfEach) {
    Picture a = renderPicture(id.difficulty, id.level, 256);
    Picture b = renderPicture(id.difficulty, id.level, 256);
    EXPECT_EQ(a.rgb, b.rgb) << themeName(theme);
    EXPECT_EQ(encodePng(a.rgb, a.size, a.size), encodePng(b.rgb, b.size, b.size)) << themeName(theme);
  }
}

TEST(Pictures, FullSizePngDecodesToTheRenderedPixels) {
  Picture p = renderPicture(2, 14);
  ASSERT_EQ(p.size, 1024);
  ASSERT_EQ(p.rgb.size(), size_t(1024) * 1024 * 3);
  std::vector<uint8_t> png = encodePng(p.rgb, p.size, p.size);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  int w = 0, h = 0, channels = 0;
  uint8_t* decoded = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 3);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 1024);
  EXPECT_TRUE(std::equal(p.rgb.begin(), p.rgb.end(), decoded));
  stbi_image_free(decoded);
}

TEST(Pictures, EncoderRejectsMismatchedBuffers) {
  EXPECT_TRUE(encodePng(std::vector<uint8_t>(10), 4, 4).empty());
  EXPECT_TRUE(encodePng({}, 0, 0).empty());
}

TEST(Pictures, NamesSeedsAndThemesFollowTheLevel) {
  EXPECT_EQ(pictureFileName(2, 14), "tex2_14.jpg");
  EXPECT_EQ(pictureFileName(0, 0), "tex0_0.jpg");
  std::map<Theme, int> uses;
  std::map<uint64_t, int> seeds;
  for (LevelId id : allLevels()) {
    ++uses[themeFor(id.difficulty, id.level)];
    ++seeds[pictureSeed(id.difficulty, id.level)];
    if (id.level > 0) {
      EXPECT_NE(themeFor(id.difficulty, id.level), themeFor(id.difficulty, id.level - 1))
          << "levels " << id.level - 1 << " and " << id.level << " of difficulty " << id.difficulty;
    }
  }
  EXPECT_EQ(seeds.size(), size_t(320)) << "two levels share a seed";
  ASSERT_EQ(uses.size(), size_t(kThemeCount));
  for (auto [theme, count] : uses) EXPECT_GE(count, 30) << themeName(theme);
}

TEST(Pictures, EveryLevelDiffersFromEveryOther) {
  // At 32 pixels a side, any two of the 320 pictures must differ clearly, not just by noise.
  std::vector<Picture> small;
  std::vector<LevelId> ids = allLevels();
  small.resize(ids.size());
  parallelFor(int(ids.size()), 0, [&](int i) {
    small[size_t(i)] = downsample(renderPicture(ids[size_t(i)].difficulty, ids[size_t(i)].level, 128), 4);
  });
  double least = 1e9;
  size_t leastA = 0, leastB = 0;
  for (size_t i = 0; i < small.size(); ++i) {
    for (size_t j = i + 1; j < small.size(); ++j) {
      double d = meanDifference(small[i].rgb, small[j].rgb);
      if (d < least) {
        least = d;
        leastA = i;
        leastB = j;
      }
    }
  }
  std::printf("closest pair: tex%d_%d and tex%d_%d, mean difference %.1f\n", ids[leastA].difficulty, ids[leastA].level,
              ids[leastB].difficulty, ids[leastB].level, least);
  EXPECT_GT(least, 8.0);
}

TEST(Pictures, EveryRegionOfEveryPictureHasDetailAndDiffersFromTheOthers) {
  // Cut each picture into 4 × 4 blocks, about the size of a piece on the larger boards: every block
  // must hold some detail and no two blocks may look alike, so that a piece's picture tells where
  // it belongs.
  std::vector<LevelId> ids = allLevels();
  std::vector<RegionStats> stats(ids.size());
  parallelFor(int(ids.size()), 0, [&](int i) {
    stats[size_t(i)] = regionStats(renderPicture(ids[size_t(i)].difficulty, ids[size_t(i)].level, 128), 4);
  });
  double leastSpread = 1e9, leastDifference = 1e9;
  for (size_t i = 0; i < ids.size(); ++i) {
    leastSpread = std::min(leastSpread, stats[i].leastSpread);
    leastDifference = std::min(leastDifference, stats[i].leastDifference);
    EXPECT_GT(stats[i].leastSpread, 1.5) << "a flat region in tex" << ids[i].difficulty << "_" << ids[i].level << " ("
                                         << themeName(themeFor(ids[i].difficulty, ids[i].level)) << ")";
    EXPECT_GT(stats[i].leastDifference, 3.0)
        << "two look-alike regions in tex" << ids[i].difficulty << "_" << ids[i].level << " ("
        << themeName(themeFor(ids[i].difficulty, ids[i].level)) << ")";
  }
  std::printf("least block detail %.2f, least block difference %.2f\n", leastSpread, leastDifference);
}

TEST(Pictures, RegionMeasuresCatchFlatAndRepeatedPictures) {
  // The measures above must flag the faults they guard against.
  Picture flat{64, std::vector<uint8_t>(64 * 64 * 3, 120)};
  EXPECT_LT(regionStats(flat, 4).leastSpread, 0.01);
  Picture tiled{64, std::vector<uint8_t>(64 * 64 * 3)};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c)
        tiled.rgb[(size_t(y) * 64 + size_t(x)) * 3 + size_t(c)] = uint8_t((x % 16) * 12 + (y % 16) * 3);
  RegionStats s = regionStats(tiled, 4);
  EXPECT_GT(s.leastSpread, 1.5);
  EXPECT_LT(s.leastDifference, 0.01);
}
