// Resource lookup: root and extension order, refused paths, text/JSON/bytes, PNG decoding and the cache.
#include "engine/resources.h"

#include "engine/log.h"
#include "engine/widgets.h"  // the decoded picture and the Image widget must coexist in one file

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <fstream>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The tests build small resource trees on disk and check what an engine::Resources makes of them:
// which file a name resolves to, what is refused, what is logged and what stays cached. The
// fixture provides two empty roots, content and generated, and helpers that fill them with raw
// bytes or with pictures whose pixels can be predicted. A derived fixture further down switches
// the loader to decoding on the main loop and holds its fetch callbacks, so a test decides when a
// picture arrives or fails. Files have to be written before the call that should find them.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::setLogToStderr(false);
    // The process id and the test name together keep test processes that run at the same time out
    // of each other's folders.
    base_ = fs::temp_directory_path() / ("tangram_res_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed skips TearDown, and its process id can come round again, so leftovers
    // are cleared before the folders are made.
    fs::remove_all(base_);
    content_ = base_ / "content";
    generated_ = base_ / "generated";
    fs::create_directories(content_);
    fs::create_directories(generated_);
  }
  void TearDown() override { fs::remove_all(base_); }

  static void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of this
    // statement, so the file is complete before a loader opens it.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A PNG of w x h pixels whose colour encodes the position, so a decode can be checked exactly.
  static void writePng(const fs::path& file, int w, int h, int channels, std::uint8_t tag) {
    fs::create_directories(file.parent_path());
    std::vector<std::uint8_t> px(size_t(w * h * channels));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) px[size_t((y * w + x) * channels + c)] = pixelValue(x, y, c, tag);
    // The last argument is the length of a row in bytes. A failed ASSERT leaves just this helper,
    // not the test that called it, which then goes on without the file.
    ASSERT_NE(stbi_write_png(file.c_str(), w, h, channels, px.data(), w * channels), 0);
  }
  // The sum wraps modulo 256 in the cast. For example x 2, y 1, channel 1 and tag 5 give 14 + 31 +
  // 50 + 5 = 100. The different factors make swapped rows, columns or channels show up as wrong
  // values.
  static std::uint8_t pixelValue(int x, int y, int c, std::uint8_t tag) {
    return std::uint8_t(x * 7 + y * 31 + c * 50 + tag);
  }

  fs::path base_, content_, generated_;
};

TEST_F(ResourcesTest, ContentRootWinsAndGeneratedRootFillsIn) {
  write(content_ / "Tangram/0.txt", "shipped");
  write(generated_ / "Tangram/0.txt", "generated");
  write(generated_ / "sound/click.wav", "RIFF");
  engine::Resources res({content_, generated_});
  EXPECT_EQ(res.loadText("Tangram/0"), "shipped");
  EXPECT_EQ(res.resolve("sound/click", engine::Resources::soundExtensions()), generated_ / "sound/click.wav");
  auto bytes = res.loadBytes("sound/click", engine::Resources::soundExtensions());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "RIFF");
  // The same name now has to give the other root's text, so a text read earlier from content must
  // not be served again.
  res.setRoots({generated_});
  EXPECT_EQ(res.loadText("Tangram/0"), "generated");
}

TEST_F(ResourcesTest, ExtensionsAreTriedInOrderWithinARoot) {
  write(content_ / "cfg.txt", "{\"from\": \"txt\"}");
  write(content_ / "cfg.json", "{\"from\": \"json\"}");
  engine::Resources res({content_});
  EXPECT_EQ(res.loadText("cfg"), "{\"from\": \"txt\"}");
  nlohmann::json j;
  // Both files are valid JSON and differ in the value of "from", so the value tells which one was
  // opened. loadText took the .txt from the same folder: the extensions tried depend on the kind
  // of load.
  ASSERT_TRUE(res.loadJson("cfg", j));
  EXPECT_EQ(j["from"], "json");
  // The exact name is not tried unless asked for with "".
  EXPECT_FALSE(res.resolve("cfg.txt", {".txt"}));
  // The extension is appended to the name, so the lookup above searched for cfg.txt.txt. An empty
  // extension leaves the name as it is.
  EXPECT_EQ(res.resolve("cfg.txt", {""}), content_ / "cfg.txt");
}

TEST_F(ResourcesTest, OggMusicBeatsTheWavItWasEncodedFromButNotAnArtistsWav) {
  // The generated folder holds the music as the synthesised WAV and as the Ogg made from it: the game plays
  // the Ogg, as an installed game (which ships only the Ogg) does. An artist's WAV in content still wins.
  write(generated_ / "sound/bgmusic.wav", "RIFF");
  write(generated_ / "sound/bgmusic.ogg", "OggS");
  write(generated_ / "sound/click.wav", "RIFF");
  engine::Resources res({content_, generated_});
  const auto& sound = engine::Resources::soundExtensions();
  EXPECT_EQ(res.resolve("sound/bgmusic", sound), generated_ / "sound/bgmusic.ogg");
  EXPECT_EQ(res.resolve("sound/click", sound), generated_ / "sound/click.wav") << "a WAV alone is still found";
  // The order of roots outranks the order of extensions: all sound extensions are tried in content
  // before generated is looked at, so this WAV beats an Ggg-preferred match in the later root.
  write(content_ / "sound/bgmusic.wav", "RIFF");
  EXPECT_EQ(res.resolve("sound/bgmusic", sound), content_ / "sound/bgmusic.wav");
}

TEST_F(ResourcesTest, MissingResourceIsEmptyWithOneLogLine) {
  engine::Resources res({content_, generated_});
  engine::LogCapture capture;
  EXPECT_FALSE(res.loadText("Tangram/9"));
  EXPECT_FALSE(res.loadTexture("Tangram/Materials/tex9_9"));
  // A value other than the default null shows whether a failed load wrote to the output.
  nlohmann::json j = 5;
  EXPECT_FALSE(res.loadJson("AdMobSettings", j));
  EXPECT_EQ(j, 5) << "output untouched";
  // One line each from the text, the texture and the JSON lookup, although several extensions and
  // two roots were tried for them.
  EXPECT_EQ(capture.count("not found"), 3);
  EXPECT_EQ(capture.count("\"Tangram/9\""), 1);
}

TEST_F(ResourcesTest, PathsThatEscapeTheRootsAreRefused) {
  // This file really exists next to the root, so "../secret" would find it if the path check let
  // it through. A refusal is therefore distinct from a plain miss.
  write(base_ / "secret.txt", "outside");
  write(content_ / "ok.txt", "inside");
  engine::Resources res({content_});
  // The last entry is built with an explicit length of 4 to keep its embedded zero byte. Without
  // the length the string would end at "ok", which is an accepted name with a file behind it.
  const std::vector<std::string> bad = {
      "../secret", "a/../../secret", "/etc/passwd", "..",   "a\\b", "",
      "a//b",      "./ok",           "ok/",         "C:/x", "/",    std::string("ok\0x", 4)};
  for (const auto& p : bad) {
    // A fresh capture per path starts the count at zero. The single expected line covers both
    // calls below, so the check and the load together report once.
    engine::LogCapture capture;
    EXPECT_FALSE(engine::Resources::isSafePath(p)) << p;
    EXPECT_FALSE(res.loadText(p)) << p;
    EXPECT_EQ(capture.count("refused"), 1) << p;
  }
  // Dots are refused when they make up a whole path segment; inside a longer name, as in "..x" or
  // "a.b", they are ordinary characters.
  for (const char* p : {"ok", "Tangram/Materials/tex2_14", "a.b/c", "..x", "x.."})
    EXPECT_TRUE(engine::Resources::isSafePath(p)) << p;
  EXPECT_EQ(res.loadText("ok"), "inside");
}

TEST_F(ResourcesTest, MalformedJsonGivesAClearMessageAndNoException) {
  write(content_ / "AdMobSettings.json", "{\"mReal\": false, \"ids\": [1, 2,,]}");
  engine::Resources res({content_});
  engine::LogCapture capture;
  nlohmann::json j = "untouched";
  // Starts as true so that the check for false proves loadJson returned and its result was
  // assigned.
  bool ok = true;
  EXPECT_NO_THROW(ok = res.loadJson("AdMobSettings", j));
  EXPECT_FALSE(ok);
  EXPECT_EQ(j, "untouched");
  // An ASSERT, because the next line reads the first element and an empty list has none.
  ASSERT_EQ(capture.lines().size(), 1u);
  const std::string line = capture.lines()[0];
  EXPECT_NE(line.find((content_ / "AdMobSettings.json").string()), std::string::npos) << line;
  EXPECT_NE(line.find("parse error"), std::string::npos) << line;
}

TEST_F(ResourcesTest, TextLosesAByteOrderMarkOnly) {
  // The three escaped bytes are the UTF-8 byte order mark. A hex escape takes in all hex digits
  // that follow, so the text after the mark has to start with a letter such as k. The newlines
  // must come through unchanged.
  write(content_ / "strings/English.txt", "\xEF\xBB\xBFkey = text\nb = c\n");
  engine::Resources res({content_});
  EXPECT_EQ(res.loadText("strings/English"), "key = text\nb = c\n");
}

// Every read of an outside file stops at the limit of its kind: a regular file by its size, a device or a
// pipe (which says no size) after limit + 1 bytes, and a folder is no file at all.
TEST_F(ResourcesTest, ReadsStopAtTheLimitOfTheirKind) {
  const engine::SizeLimit limit{1024, "a test file"};
  // The limit is inclusive: 1024 bytes are read whole, and 1025 are one too many.
  write(content_ / "at-limit.txt", std::string(1024, 'a'));
  write(content_ / "over.txt", std::string(1025, 'a'));
  fs::create_directories(content_ / "folder.txt");
  struct Case {
    fs::path file;
    const char* reason;  // "" when read whole
  };
  const Case cases[] = {
      {content_ / "at-limit.txt", ""},
      {content_ / "over.txt", "is 1025 bytes, more than the 1 KiB a test file may hold"},
      {"/dev/zero", "holds more than the 1 KiB a test file may hold"},
      {content_ / "folder.txt", "is a folder, not a file"},
      {content_ / "missing.txt", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string reason;
    const std::optional<std::string> bytes = engine::readBoundedFile(c.file, limit, reason);
    EXPECT_EQ(reason, c.reason);
    // The expected reason doubles as the success flag: bytes must be present exactly when that
    // reason is empty.
    EXPECT_EQ(bytes.has_value(), std::string(c.reason).empty());
    if (bytes) {
      EXPECT_EQ(bytes->size(), 1024u);
    }
  }
  // Through the loader: one line naming the file and the reason, and nothing read; the same file refused
  // again (every screen loads the tables) is not said again.
  engine::Resources res({content_});
  engine::LogCapture capture;
  EXPECT_FALSE(res.loadText("over", limit));
  EXPECT_EQ(res.loadText("at-limit", limit)->size(), 1024u);
  nlohmann::json j;
  EXPECT_FALSE(res.loadJson("over", j, limit));
  EXPECT_FALSE(res.loadText("over", limit));
  // Three refusals of over.txt, two as text and one as JSON, add up to one line, so the report is
  // remembered for the file and not for the kind of load.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find((content_ / "over.txt").string() + " is 1025 bytes, more than the 1 KiB"),
            std::string::npos)
      << capture.lines()[0];
}

// A picture's header gives its size: one with more pixels than a phone can keep is refused before its
// pixels are decoded, with the size in the reason; the largest allowed one still decodes.
TEST_F(ResourcesTest, PicturesBeyondThePixelLimitAreRefusedFromTheirHeader) {
  // 4096 x 4096 is 16777216, exactly the limit; one more column adds 4096 pixels and goes over it.
  // A single channel keeps the test's own pixel buffers at about 16 MiB.
  writePng(content_ / "wide.png", 4097, 4096, 1, 0);
  writePng(content_ / "largest.png", 4096, 4096, 1, 0);
  engine::Resources res({content_});
  std::string error;
  EXPECT_FALSE(engine::decodeImage(*res.loadBytes("wide", {".png"}), &error));
  EXPECT_EQ(error, "4097 x 4096 pixels is more than the 16777216 a picture may have");
  auto largest = engine::decodeImage(*res.loadBytes("largest", {".png"}), &error);
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->width, 4096);
  // The one grey channel of the file is expanded to four, so the decoded picture takes 64 MiB.
  EXPECT_EQ(largest->rgba.size(), 4096u * 4096u * 4u);
}

TEST_F(ResourcesTest, PngDecodesToExactRgbaRowsTopToBottom) {
  writePng(content_ / "Tangram/Materials/tex0_1.png", 5, 3, 4, 9);
  writePng(content_ / "rgb.png", 4, 2, 3, 1);
  engine::Resources res({content_});
  auto t = res.loadTexture("Tangram/Materials/tex0_1");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 5);
  EXPECT_EQ(t->height, 3);
  EXPECT_EQ(t->name, "Tangram/Materials/tex0_1");
  // An ASSERT, because the loop below indexes up to the last byte of this size.
  ASSERT_EQ(t->rgba.size(), 5u * 3u * 4u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(t->rgba[size_t((y * 5 + x) * 4 + c)], pixelValue(x, y, c, 9)) << x << "," << y << "," << c;
  auto rgb = res.loadTexture("rgb");
  ASSERT_TRUE(rgb);
  ASSERT_EQ(rgb->rgba.size(), 4u * 2u * 4u);
  EXPECT_EQ(rgb->rgba[3], 255) << "a picture without alpha is opaque";
  // The file has three bytes a pixel and the decoded rows have four. Pixel (2, 1) therefore starts
  // at (1 * 4 + 2) * 4 = 24, and its green value at 25 must be 14 + 31 + 50 + 1 = 96.
  EXPECT_EQ(rgb->rgba[(1 * 4 + 2) * 4 + 1], pixelValue(2, 1, 1, 1));
}

TEST_F(ResourcesTest, UndecodablePictureIsNullWithALogLine) {
  // The file opens with a PNG signature but has no picture behind it, so it is found and opened
  // and then fails in the decoder, unlike a missing file.
  write(content_ / "broken.png", "\x89PNG\r\n\x1a\n but then nothing useful");
  engine::Resources res({content_});
  engine::LogCapture capture;
  EXPECT_FALSE(res.loadTexture("broken"));
  // Asked for again, ahead and then for the set-up as a level does, the same file is not reported again.
  res.preload("broken");
  res.waitForPreloads();
  EXPECT_FALSE(res.loadTexture("broken"));
  EXPECT_EQ(capture.count("cannot decode picture \"broken\""), 1);
  std::string error;
  // Empty input has to fail with a reason too, not just damaged data.
  EXPECT_FALSE(engine::decodeImage({}, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ResourcesTest, TexturesAreCachedUntilEvicted) {
  writePng(content_ / "p.png", 2, 2, 4, 0);
  engine::Resources res({content_});
  auto a = res.loadTexture("p");
  auto b = res.loadTexture("p");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(res.isReady("p"));
  res.evict("p");
  EXPECT_FALSE(res.isReady("p"));
  auto c = res.loadTexture("p");
  // Eviction drops the cache's hold on the texture, while a still keeps the old one alive. Its
  // address cannot be reused, so a different pointer proves that a new texture was made.
  EXPECT_NE(a, c);
  EXPECT_EQ(a->rgba, c->rgba);
  // A picture missing at first is found once it appears (it is not cached as missing).
  EXPECT_FALSE(res.loadTexture("late"));
  writePng(content_ / "late.png", 1, 1, 4, 3);
  EXPECT_TRUE(res.loadTexture("late"));
  res.clearCache();
  EXPECT_FALSE(res.isReady("late"));
}

// The web build's mode: no worker thread, pictures fetched on demand into a root, decoded on the main loop.
class MainLoopResourcesTest : public ResourcesTest {
 protected:
  // One request the loader has made: the path below a root, extension included, and the callback
  // to call with true once the file is there or with false when it cannot be had.
  struct Fetch {
    std::string file;
    std::function<void(bool)> done;
  };
  void SetUp() override {
    // The base set-up comes first because it creates the folders that the loader is given as
    // roots.
    ResourcesTest::SetUp();
    res_ = std::make_unique<engine::Resources>(std::vector<fs::path>{content_, generated_});
    // The callback records the request and returns without answering, so the picture stays on its
    // way until a test calls done.
    res_->decodeOnMainLoop([this](const std::string& file, std::function<void(bool)> done) {
      fetches_.push_back({file, std::move(done)});
    });
  }
  // The fetch of file completes: the server's copy lands in the generated root first.
  void arrive(size_t i, std::uint8_t tag) {
    // The file must be on disk before done is called, since the decode that follows reads it from
    // the root. The bytes are PNG even when the requested name ends in .jpg, so decoding has to go
    // by the content. The 3 x 2 size sets the picture apart from the 1 x 1 grey one.
    writePng(generated_ / fetches_.at(i).file, 3, 2, 4, tag);
    fetches_.at(i).done(true);
  }
  std::unique_ptr<engine::Resources> res_;
  std::vector<Fetch> fetches_;
};

TEST_F(MainLoopResourcesTest, ALatePictureIsGreyUntilItArrivesThenTheSameTextureTakesItsPixels) {
  engine::LogCapture capture;
  res_->preload("Tangram/Materials/tex0_4");
  ASSERT_EQ(fetches_.size(), 1u);
  EXPECT_EQ(fetches_[0].file, "Tangram/Materials/tex0_4.jpg") << "the first of the picture extensions";
  res_->preload("Tangram/Materials/tex0_4");
  EXPECT_EQ(fetches_.size(), 1u) << "a picture on its way is not asked for twice";

  engine::TexturePtr t = res_->loadTexture("Tangram/Materials/tex0_4");
  ASSERT_TRUE(t) << "a level is built while its picture is still on its way";
  EXPECT_FALSE(res_->isReady("Tangram/Materials/tex0_4"));
  ASSERT_EQ(t->rgba.size(), 4u);
  EXPECT_EQ(t->rgba[0], engine::Resources::kLatePictureGrey);
  EXPECT_EQ(t->rgba[3], 255);
  const auto greyVersion = t->version;
  EXPECT_FALSE(res_->runQueuedDecode()) << "nothing to decode before the file is there";
  // The same object has to come back, because whoever took t earlier sees the real pixels only if
  // they are put into that object.
  EXPECT_EQ(res_->loadTexture("Tangram/Materials/tex0_4"), t);
  EXPECT_EQ(capture.count("picture \"Tangram/Materials/tex0_4\" is late; its pieces are grey"), 1)
      << "one line however often it is asked for";

  arrive(0, 5);
  EXPECT_EQ(t->width, 1) << "the decode waits for the main loop's turn";
  EXPECT_TRUE(res_->runQueuedDecode());
  EXPECT_TRUE(res_->isReady("Tangram/Materials/tex0_4"));
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 2);
  EXPECT_NE(t->version, greyVersion) << "the backend uploads the new pixels";
  // Index (1 * 3 + 2) * 4 + 1 = 21 is the green value of the last pixel, expected to be 100.
  EXPECT_EQ(t->rgba[(1 * 3 + 2) * 4 + 1], pixelValue(2, 1, 1, 5));
  EXPECT_EQ(capture.count("late picture \"Tangram/Materials/tex0_4\" arrived"), 1);
  EXPECT_EQ(res_->loadTexture("Tangram/Materials/tex0_4"), t);
  EXPECT_FALSE(res_->runQueuedDecode());
}

TEST_F(MainLoopResourcesTest, APictureOnDiskIsDecodedAheadOrAtOnceAndNeverFetched) {
  writePng(content_ / "a.png", 2, 2, 4, 1);
  writePng(content_ / "b.png", 2, 2, 4, 2);
  // The file exists, so no fetch starts, but preload still leaves the decoding to the main loop:
  // isReady stays false until runQueuedDecode has had its turn.
  res_->preload("a");
  EXPECT_FALSE(res_->isReady("a"));
  EXPECT_TRUE(res_->runQueuedDecode());
  EXPECT_TRUE(res_->isReady("a"));
  engine::TexturePtr b = res_->loadTexture("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 2) << "a picture on disk is not shown grey";
  EXPECT_TRUE(fetches_.empty());
  const auto version = b->version;
  // The result is left unchecked on purpose of neither outcome mattering: what counts is that the
  // version stays put and that the next call finds the queue empty.
  res_->runQueuedDecode();
  EXPECT_EQ(b->version, version) << "b's queued decode found it done and decoded nothing twice";
  EXPECT_FALSE(res_->runQueuedDecode());
}

TEST_F(MainLoopResourcesTest, APictureThatCannotComeStaysGreyWithALogLineAndIsAskedForAgainLater) {
  engine::LogCapture capture;
  engine::TexturePtr t = res_->loadTexture("Tangram/Materials/tex1_0");
  // loadTexture starts the fetch by itself when no preload came before it.
  ASSERT_EQ(fetches_.size(), 1u);
  fetches_[0].done(false);
  ASSERT_EQ(fetches_.size(), 2u) << "a missing .jpg is asked for as .png next";
  EXPECT_EQ(fetches_[1].file, "Tangram/Materials/tex1_0.png");
  EXPECT_EQ(capture.count("did not arrive"), 0);
  fetches_[1].done(false);
  EXPECT_EQ(capture.count("picture \"Tangram/Materials/tex1_0\" did not arrive"), 1);
  EXPECT_EQ(t->width, 1);
  // After the last extension has failed the request counts as finished, so a new one starts
  // another fetch, the third in the list.
  res_->preload("Tangram/Materials/tex1_0");
  ASSERT_EQ(fetches_.size(), 3u);
  arrive(2, 7);
  EXPECT_TRUE(res_->runQueuedDecode());
  EXPECT_TRUE(res_->isReady("Tangram/Materials/tex1_0"));
}

TEST_F(MainLoopResourcesTest, AnEvictedPictureArrivingLateIsNotDecoded) {
  res_->preload("p");
  // The fetch cannot be called back, so its callback still comes after the eviction and must find
  // that the picture is no longer wanted.
  res_->evict("p");
  arrive(0, 1);
  // True here means that an entry was taken off the queue, not that a picture was decoded.
  EXPECT_TRUE(res_->runQueuedDecode());
  EXPECT_FALSE(res_->isReady("p")) << "the level moved on: the decode is skipped";
  EXPECT_EQ(res_->loadTexture("p")->width, 3) << "asked for again, the arrived file decodes at once";
}

TEST(ResourcesGlobal, DefaultRootsAreContentThenGenerated) {
  // This is the process-wide loader. The fixtures above build loaders of their own, so the
  // setRoots call there leaves these roots alone.
  auto roots = engine::Resources::instance().roots();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0], fs::path(TANGRAM_CONTENT_DIR));
  EXPECT_EQ(roots[1], fs::path(TANGRAM_GENERATED_DIR));
}

}  // namespace
