// Pictures decoded ahead on the loader's worker are ready for the main thread without a second decode.
#include "engine/resources.h"

#include "engine/log.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <unistd.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(ResourcesPreload, DecodesAheadOnTheWorkerAndLoadFindsItReady) {
  engine::setLogToStderr(false);
  fs::path root = fs::temp_directory_path() / ("tangram_preload_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "Tangram/Materials");
  const int count = 12;
  for (int i = 0; i < count; ++i) {
    std::vector<std::uint8_t> px(size_t(64 * 64 * 4), std::uint8_t(i * 10));
    std::string file = (root / ("Tangram/Materials/tex0_" + std::to_string(i) + ".png")).string();
    ASSERT_NE(stbi_write_png(file.c_str(), 64, 64, 4, px.data(), 64 * 4), 0);
  }
  engine::Resources res({root});
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back("Tangram/Materials/tex0_" + std::to_string(i));

  for (const auto& p : paths) res.preload(p);
  res.preload(paths[0]);  // a second request for the same picture is ignored
  // Meanwhile the main thread loads one of them itself: it waits for that decode rather than repeating it.
  engine::TexturePtr early = res.loadTexture(paths[5]);
  ASSERT_TRUE(early);
  res.waitForPreloads();
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(res.isReady(paths[size_t(i)])) << paths[size_t(i)];
    engine::TexturePtr t = res.loadTexture(paths[size_t(i)]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->rgba[100], std::uint8_t(i * 10));
  }
  EXPECT_EQ(res.loadTexture(paths[5]), early) << "one decode, one shared texture";

  // Preloads from several threads at once, and a missing picture that logs and is not cached.
  engine::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (const auto& p : paths) res.preload(p);
      res.preload("Tangram/Materials/missing");
    });
  for (auto& t : threads) t.join();
  res.waitForPreloads();
  EXPECT_FALSE(res.isReady("Tangram/Materials/missing"));
  EXPECT_GE(capture.count("not found"), 1);
  fs::remove_all(root);
}

TEST(ResourcesPreload, DestroyingTheLoaderFinishesQueuedDecodes) {
  engine::setLogToStderr(false);
  fs::path root = fs::temp_directory_path() / ("tangram_preload_d_" + std::to_string(::getpid()));
  fs::create_directories(root);
  std::vector<std::uint8_t> px(size_t(256 * 256 * 4), 7);
  ASSERT_NE(stbi_write_png((root / "big.png").c_str(), 256, 256, 4, px.data(), 256 * 4), 0);
  {
    engine::Resources res({root});
    res.preload("big");
  }  // must neither hang nor crash
  fs::remove_all(root);
  SUCCEED();
}

}  // namespace
