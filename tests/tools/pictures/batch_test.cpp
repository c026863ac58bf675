// The batch run: all files written once, kept while the stamp is current, artist files respected.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "tools/pictures/batch.h"
#include "tools/pictures/picture.h"

using namespace tangram_pictures;
namespace fs = std::filesystem;

namespace {

// Runs the batch generator, its parallel loop and the contact sheet writer against real files,
// then compares the returned counts with what is on disk. Tests that need files make a scratch
// folder, often plant files or a stamp in it, call generateAll and read the folder back. The stamp
// left by one call decides how much the next call paints, so the order of calls within a test
// matters. The scratch folder is named after the running test, so it can be made only inside a
// test body, and a second one alive in the same test would be the same folder.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("tangram_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before its destructor may have left, since an old stamp or
    // picture would change the counts.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Looks at the top level only and adds 1 per .jpg, so the stamp and any .png stay out of the
// count.
int pictureCount(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".jpg";
  return n;
}

}  // namespace

TEST(PictureBatch, ParallelForRunsEveryIndexOnce) {
  std::vector<std::atomic<int>> hits(1000);
  // The counters are atomic because the callback may run on several threads at once. A skipped
  // index would leave 0 and a repeated one 2.
  parallelFor(1000, 4, [&](int i) { ++hits[size_t(i)]; });
  for (size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].load(), 1) << i;
  int calls = 0;
  parallelFor(0, 4, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(PictureBatch, WritesAllOnceThenKeepsThemWhileTheStampIsCurrent) {
  TempDir dir;
  GenerateOptions options{dir.path().string(), "", 0, 16, false};
  GenerateReport first = generateAll(options);
  EXPECT_EQ(first.written, 320);
  EXPECT_EQ(first.failed, 0);
  EXPECT_EQ(pictureCount(dir.path()), 320);
  EXPECT_TRUE(fs::exists(dir.path() / stampFileName()));
  // The last level of each difficulty, counted from 0, plus the first of all: 88 + 72 + 64 + 48 +
  // 48 = 320 pictures.
  for (const char* name : {"tex0_0.jpg", "tex0_87.jpg", "tex1_71.jpg", "tex2_63.jpg", "tex3_47.jpg", "tex4_47.jpg"})
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  EXPECT_FALSE(fs::exists(dir.path() / "tex0_88.jpg"));

  // The report alone could claim a skip, so an unchanged write time shows that the file itself was
  // left as it was.
  auto stamp = fs::last_write_time(dir.path() / "tex2_5.jpg");
  GenerateReport second = generateAll(options);
  EXPECT_EQ(second.written, 0);
  EXPECT_EQ(second.skipped, 320);
  EXPECT_EQ(fs::last_write_time(dir.path() / "tex2_5.jpg"), stamp);

  // A lost file is made again, and only that one.
  fs::remove(dir.path() / "tex3_9.jpg");
  GenerateReport third = generateAll(options);
  EXPECT_EQ(third.written, 1);
  EXPECT_EQ(third.skipped, 319);
  int w = 0, h = 0, c = 0;
  ASSERT_TRUE(stbi_info((dir.path() / "tex3_9.jpg").string().c_str(), &w, &h, &c));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
}

TEST(PictureBatch, StaleOrMissingStampRegeneratesEverything) {
  TempDir dir;
  GenerateOptions options{dir.path().string(), "", 0, 16, false};
  ASSERT_EQ(generateAll(options).written, 320);
  // Pictures from an older generator: the old stamp goes and every picture is painted again.
  fs::rename(dir.path() / stampFileName(), dir.path() / ".pictures-v0.stamp");
  GenerateReport again = generateAll(options);
  EXPECT_EQ(again.written, 320);
  EXPECT_FALSE(fs::exists(dir.path() / ".pictures-v0.stamp"));
  EXPECT_TRUE(fs::exists(dir.path() / stampFileName()));
  // The stamp is current after the run above, so without force this call would write 0 and skip
  // 320.
  options.force = true;
  EXPECT_EQ(generateAll(options).written, 320);
}

TEST(PictureBatch, ArtistPicturesAreNotGenerated) {
  TempDir dir;
  fs::path art = dir.path() / "art";
  fs::path out = dir.path() / "out";
  fs::create_directories(art);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // generator runs. Its content is no real image: the name alone makes it count as the artist's.
  std::ofstream(art / "tex1_3.png") << "artist";
  GenerateReport report = generateAll({out.string(), art.string(), 0, 16, false});
  EXPECT_EQ(report.overridden, 1);
  EXPECT_EQ(report.written, 319);
  EXPECT_FALSE(fs::exists(out / "tex1_3.jpg"));
  EXPECT_FALSE(fs::exists(out / "tex1_3.png"));
}

// The artist's picture comes after the generator made one: the generated file goes, in either format, so that
// the install (which merges both folders) holds the artist's alone; with a current stamp too.
TEST(PictureBatch, AnArtistsPictureAddedLaterRemovesTheOneGeneratedBefore) {
  for (const char* artist : {"tex0_0.png", "tex0_0.jpg"}) {
    SCOPED_TRACE(artist);
    // Made anew in each pass at the same path; the destructor empties it, so the second artist
    // format also starts with no stamp.
    TempDir dir;
    fs::path art = dir.path() / "art";
    fs::path out = dir.path() / "out";
    fs::create_directories(art);
    ASSERT_EQ(generateAll({out.string(), art.string(), 0, 16, false}).written, 320);
    ASSERT_TRUE(fs::exists(out / "tex0_0.jpg"));
    // Planted beside the generated .jpg, so that one run has to remove both formats.
    std::ofstream(out / "tex0_0.png") << "left by an older generator";
    std::ofstream(art / artist) << "artist";
    GenerateReport report = generateAll({out.string(), art.string(), 0, 16, false});
    EXPECT_EQ(report.overridden, 1);
    EXPECT_EQ(report.skipped, 319) << "the stamp is current: nothing else is made again";
    EXPECT_FALSE(fs::exists(out / "tex0_0.jpg"));
    EXPECT_FALSE(fs::exists(out / "tex0_0.png"));
    EXPECT_TRUE(fs::exists(out / "tex0_1.jpg"));
  }
}

TEST(PictureBatch, PngsOfAnOlderGeneratorAreReplacedByJpegs) {
  TempDir dir;
  std::ofstream(dir.path() / "tex2_7.png") << "old";
  ASSERT_EQ(generateAll({dir.path().string(), "", 0, 16, false}).written, 320);
  EXPECT_FALSE(fs::exists(dir.path() / "tex2_7.png"));
  int w = 0, h = 0, c = 0;
  EXPECT_TRUE(stbi_info((dir.path() / "tex2_7.jpg").string().c_str(), &w, &h, &c));
}

TEST(PictureBatch, UnwritableFolderIsReportedAndLeavesNoStamp) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so creating the folder fails even for
  // root, whom permission bits would not stop.
  fs::path blocker = dir.path() / "file";
  std::ofstream(blocker) << "x";
  GenerateReport report = generateAll({(blocker / "sub").string(), "", 0, 16, false});
  EXPECT_EQ(report.written, 0);
  EXPECT_EQ(report.failed, 320);
  EXPECT_FALSE(fs::exists(blocker / "sub" / stampFileName()));
}

TEST(PictureBatch, ContactSheetHoldsEveryThumbnailInItsCell) {
  TempDir dir;
  const int thumb = 16;
  std::string file = (dir.path() / "sheet.png").string();
  std::string error;
  ASSERT_TRUE(writeContactSheet(file, thumb, 0, error)) << error;
  SheetLayout layout = layoutContactSheet(thumb);
  ASSERT_EQ(layout.x.size(), size_t(320));
  int w = 0, h = 0, c = 0;
  // Asking for 3 channels gives tightly packed RGB rows of w * 3 bytes, which the index below
  // relies on.
  uint8_t* px = stbi_load(file.c_str(), &w, &h, &c, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, layout.width);
  EXPECT_EQ(h, layout.height);
  // Thumbnails of three levels sit at their cells and equal the averaged-down picture.
  struct Probe {
    int index, difficulty, level;
  };
  // The index runs through the difficulties in order: 0 to 87 are difficulty 0, so 88 is
  // difficulty 1, level 0, and 319 = 272 + 47 is the last level of difficulty 4.
  for (Probe probe : {Probe{0, 0, 0}, Probe{88, 1, 0}, Probe{319, 4, 47}}) {
    // Painted at 64 pixels and averaged down by 4 to 16, the thumbnail's size; PNG is lossless, so
    // the bytes can be compared exactly.
    Picture expected = downsample(renderPicture(probe.difficulty, probe.level, thumb * 4), 4);
    int ox = layout.x[size_t(probe.index)], oy = layout.y[size_t(probe.index)];
    // These stop the test before the raw indexing below could read past the decoded buffer.
    ASSERT_LE(ox + thumb, w);
    ASSERT_LE(oy + thumb, h);
    // y counts pixel rows but x counts bytes, 48 for 16 pixels, so only the cell's left edge ox is
    // multiplied by 3.
    for (int y = 0; y < thumb; ++y)
      for (int x = 0; x < thumb * 3; ++x)
        ASSERT_EQ(px[(size_t(oy + y) * size_t(w)) * 3 + size_t(ox) * 3 + size_t(x)],
                  expected.rgb[size_t(y) * size_t(thumb) * 3 + size_t(x)])
            << "level " << probe.level << " of difficulty " << probe.difficulty;
  }
  // Thumbnails never overlap: cells in one row are a thumbnail plus a gap apart.
  EXPECT_GE(layout.x[1] - layout.x[0], thumb);
  // Picture 88 opens the next difficulty, so it must lie below the whole thumbnail of picture 87,
  // with a gap.
  EXPECT_GT(layout.y[88], layout.y[87] + thumb);
  stbi_image_free(px);
  EXPECT_FALSE(writeContactSheet(file, 0, 0, error));
}
