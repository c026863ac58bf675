// The SDL backend without the scene graph: off-screen display, PNG round trip, texture upload, text cache.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_png.h"
#include "engine/sdl/sdl_text.h"
#include "engine/sdl/sdl_textures.h"
#include "engine/texture.h"

using engine::sdl::Display;
using engine::sdl::RgbaImage;

namespace {

// Call it from inside a running test: GoogleTest has no current test info elsewhere, and the
// pointer is used unchecked.
std::filesystem::path tmpDir() {
  // One folder per test: CTest runs the tests of this file in parallel processes.
  auto dir = std::filesystem::path(TANGRAM_TEST_TMP) / "sdl_backend" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Succeeds when the folder is already there, so files from an earlier run may remain.
  std::filesystem::create_directories(dir);
  return dir;
}

// Clears the whole target to an opaque colour. The renderer keeps that draw colour, so code that
// draws shapes afterwards sets its own.
void fill(Display& d, Uint8 r, Uint8 g, Uint8 b) {
  SDL_SetRenderDrawColor(d.renderer(), r, g, b, 255);
  SDL_RenderClear(d.renderer());
}

// Draws texture t over the whole display with two triangles (v = 0 at the top, SDL's convention).
void drawFull(Display& d, SDL_Texture* t) {
  float w = float(d.width()), h = float(d.height());
  // Each vertex holds position, colour and texture coordinate. White leaves the texture's colours
  // unchanged.
  SDL_Vertex v[4] = {{{0, 0}, {255, 255, 255, 255}, {0, 0}},
                     {{w, 0}, {255, 255, 255, 255}, {1, 0}},
                     {{w, h}, {255, 255, 255, 255}, {1, 1}},
                     {{0, h}, {255, 255, 255, 255}, {0, 1}}};
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  int idx[6] = {0, 1, 2, 0, 2, 3};
  // A fatal assertion returns from this helper alone, which is why it must be void; the calling
  // test goes on.
  ASSERT_EQ(SDL_RenderGeometry(d.renderer(), t, v, 4, idx, 6), 0) << SDL_GetError();
}

}  // namespace

TEST(SdlDisplay, HeadlessReadsBackWhatWasDrawnAndResizes) {
  auto d = Display::createHeadless(64, 48);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->headless());
  EXPECT_EQ(d->width(), 64);
  EXPECT_EQ(d->height(), 48);
  fill(*d, 10, 20, 30);
  // Covers x 8 to 17 and y 4 to 9, so (17, 9) is the last pixel inside and (18, 9) the first one
  // outside.
  SDL_Rect r{8, 4, 10, 6};
  SDL_SetRenderDrawColor(d->renderer(), 200, 100, 50, 255);
  SDL_RenderFillRect(d->renderer(), &r);
  RgbaImage img = d->readPixels();
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.pixels.size(), 64u * 48 * 4);
  // Pixels read as 0xRRGGBBAA: 10, 20, 30, 255 becomes 0A 14 1E FF.
  EXPECT_EQ(img.at(0, 0), 0x0A141EFFu);
  EXPECT_EQ(img.at(8, 4), 0xC86432FFu);
  EXPECT_EQ(img.at(17, 9), 0xC86432FFu);
  EXPECT_EQ(img.at(18, 9), 0x0A141EFFu);
  // x = 64 is one past the last column; reading outside the image gives 0, which no opaque pixel
  // can equal.
  EXPECT_EQ(img.at(64, 0), 0u);

  // The generation must change with the surface, because texture uploaders are bound to it and use
  // it to notice that their textures are out of date.
  int gen = d->generation();
  ASSERT_TRUE(d->resize(30, 20));
  EXPECT_EQ(d->width(), 30);
  EXPECT_EQ(d->height(), 20);
  EXPECT_NE(d->generation(), gen);
  // Asking for the current size counts as success, while a zero side is refused.
  EXPECT_TRUE(d->resize(30, 20));
  EXPECT_FALSE(d->resize(0, 20));
  EXPECT_EQ(d->width(), 30) << "a refused resize keeps the old surface";
}

TEST(SdlDisplay, BadSizeIsRefusedWithALogLine) {
  engine::LogCapture log;
  EXPECT_FALSE(Display::createHeadless(0, 10));
  EXPECT_EQ(log.count("display: bad size 0x10"), 1);
}

TEST(SdlPng, WrittenImageReadsBackPixelForPixel) {
  RgbaImage img;
  img.width = 5;
  img.height = 3;
  // Gives the 15 pixels differing bytes, wrapping at 256: the alpha of pixel 3 is 48 + 9 + 200 =
  // 257, stored as 1. Varied alpha would expose a writer or reader that alters colours by their
  // transparency.
  for (int i = 0; i < 15; ++i)
    for (int c = 0; c < 4; ++c) img.pixels.push_back(std::uint8_t(i * 16 + c * 3 + (c == 3 ? 200 : 0)));
  auto path = tmpDir() / "nested" / "round.png";
  // Removes the folder left by an earlier run, so writing has to create it again.
  std::filesystem::remove_all(path.parent_path());
  ASSERT_TRUE(engine::sdl::writePng(path, img));
  auto back = engine::sdl::readPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 5);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->pixels, img.pixels);
}

TEST(SdlPng, FailuresAreLoggedNotThrown) {
  engine::LogCapture log;
  RgbaImage empty;
  EXPECT_FALSE(engine::sdl::writePng(tmpDir() / "empty.png", empty));
  // A 2 x 2 image needs 16 bytes and this one has 3, so the size check must refuse it.
  RgbaImage bad{2, 2, std::vector<std::uint8_t>(3)};
  EXPECT_FALSE(engine::sdl::writePng(tmpDir() / "bad.png", bad));
  RgbaImage ok{1, 1, {1, 2, 3, 4}};
  // The image is valid here; the path fails because folders cannot be created under /proc, even by
  // root.
  EXPECT_FALSE(engine::sdl::writePng("/proc/no/such/dir/x.png", ok));
  EXPECT_FALSE(engine::sdl::readPng(tmpDir() / "missing.png"));
  // One line for each of the three refused writes; the failed read has its own prefix.
  EXPECT_EQ(log.count("screenshot: "), 3);
  EXPECT_EQ(log.count("image: cannot read"), 1);
}

TEST(SdlTextures, UploadsOnceAndAgainAfterAChange) {
  auto d = Display::createHeadless(4, 4);
  ASSERT_TRUE(d);
  engine::sdl::TextureUploader up;
  // Binding comes before the first get, since it supplies the renderer that textures are created
  // on.
  up.bind(d->renderer(), d->generation());
  // 2 x 2: red, green on the top row; blue, white below.
  auto t = std::make_shared<engine::Texture>();
  t->name = "quad";
  t->width = t->height = 2;
  t->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const auto* u = up.get(*t);
  ASSERT_TRUE(u);
  // All four alpha bytes are 255; the translucent case below must clear this flag.
  EXPECT_TRUE(u->opaque);
  // An unchanged texture returns the same record and causes no second upload.
  EXPECT_EQ(up.get(*t), u);
  EXPECT_EQ(up.uploadCount(), 1u);
  fill(*d, 0, 0, 0);
  // Each texel covers 2 x 2 pixels of the 4 x 4 display, so the corners show all four colours and
  // would reveal a flip or swapped channels.
  drawFull(*d, u->texture);
  RgbaImage img = d->readPixels();
  EXPECT_EQ(img.at(0, 0), 0xFF0000FFu);
  EXPECT_EQ(img.at(3, 0), 0x00FF00FFu);
  EXPECT_EQ(img.at(0, 3), 0x0000FFFFu);
  EXPECT_EQ(img.at(3, 3), 0xFFFFFFFFu);

  t->rgba[3] = 100;  // top-left becomes translucent
  // The version goes up together with the bytes; changing pixels without it gives the uploader no
  // sign of the change.
  ++t->version;
  const auto* u2 = up.get(*t);
  ASSERT_TRUE(u2);
  EXPECT_FALSE(u2->opaque);
  EXPECT_EQ(up.uploadCount(), 2u);

  up.releaseAll();
  // Releasing clears the SDL texture but leaves the record on the engine texture, so the pointer
  // can still be followed here.
  EXPECT_EQ(static_cast<engine::sdl::UploadedTexture*>(t->backend.get())->texture, nullptr);
  // A new generation stands in for a recreated surface; the same texture then uploads a third time
  // although its version did not change.
  up.bind(d->renderer(), d->generation() + 1);
  EXPECT_TRUE(up.get(*t));
  EXPECT_EQ(up.uploadCount(), 3u);
}

TEST(SdlTextures, MalformedTextureIsRefusedOnce) {
  auto d = Display::createHeadless(4, 4);
  ASSERT_TRUE(d);
  engine::sdl::TextureUploader up;
  up.bind(d->renderer(), d->generation());
  engine::Texture t;
  t.name = "short";
  t.width = 4;
  t.height = 4;
  // 4 x 4 pixels need 64 bytes, so 10 are too few.
  t.rgba.resize(10);
  engine::LogCapture log;
  EXPECT_FALSE(up.get(t));
  // The second refusal is silent, which keeps a bad texture requested every frame from flooding
  // the log.
  EXPECT_FALSE(up.get(t));
  EXPECT_EQ(log.count("texture \"short\""), 1);
  EXPECT_EQ(up.uploadCount(), 0u);
}

TEST(SdlText, RendersOncePerStringAndSizeAndEvictsTheOldest) {
  auto d = Display::createHeadless(200, 60);
  ASSERT_TRUE(d);
  // Room for two entries, so the third distinct string forces an eviction.
  engine::sdl::TextCache cache(d->renderer(), TANGRAM_FONT, 2);
  const auto* a = cache.get("Level 12", 32);
  ASSERT_TRUE(a);
  EXPECT_GT(a->width, 60);
  EXPECT_GT(a->height, 20);
  EXPECT_LT(a->height, 60);
  // Copied now because the entry behind this pointer is evicted further down.
  const int oneLine = a->height;
  EXPECT_EQ(cache.get("Level 12", 32)->texture, a->texture);
  EXPECT_EQ(cache.renderCount(), 1u);
  // The size is part of the key, so the same text at 64 is a second render.
  const auto* big = cache.get("Level 12", 64);
  ASSERT_TRUE(big);
  EXPECT_GT(big->width, a->width);
  EXPECT_EQ(cache.renderCount(), 2u);
  // The third render drops "Level 12" at 32, the oldest both by insertion and by last use. Asking
  // for it again makes the fourth.
  ASSERT_TRUE(cache.get("x", 32));
  EXPECT_EQ(cache.size(), 2u);
  cache.get("Level 12", 32);  // evicted as the oldest: rendered again
  EXPECT_EQ(cache.renderCount(), 4u);
  auto lines = cache.get("one\ntwo", 32);
  ASSERT_TRUE(lines);
  // Half a line of slack allows for line spacing: with a 40 pixel line, two lines must be taller
  // than 60.
  EXPECT_GT(lines->height, oneLine * 3 / 2) << "a line break makes two lines";
  // Empty text and size zero both give a null entry, so callers must check before drawing.
  EXPECT_FALSE(cache.get("", 32));
  EXPECT_FALSE(cache.get("zero", 0));
}

TEST(SdlText, DrawnTextLeavesGlyphPixelsInItsBox) {
  auto d = Display::createHeadless(200, 60);
  ASSERT_TRUE(d);
  engine::sdl::TextCache cache(d->renderer(), TANGRAM_FONT);
  fill(*d, 0, 0, 0);
  const auto* e = cache.get("HH", 40);
  ASSERT_TRUE(e);
  // The colour mod multiplies the texture's colours, so white glyphs come out red with green and
  // blue at zero.
  SDL_SetTextureColorMod(e->texture, 255, 0, 0);
  // Uses the entry's own size, so the text is copied without scaling.
  SDL_Rect dst{10, 5, e->width, e->height};
  SDL_RenderCopy(d->renderer(), e->texture, nullptr, &dst);
  RgbaImage img = d->readPixels();
  int red = 0, outside = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t p = img.at(x, y);
      // Ignores the alpha byte, which is 255 even on the black background.
      bool lit = (p & 0xFFFFFF00u) != 0;
      bool inBox = x >= dst.x && x < dst.x + dst.w && y >= dst.y && y < dst.y + dst.h;
      if (lit && !inBox) ++outside;
      // Counts pixels at full red; smoothed glyph edges are darker and do not match.
      if (inBox && p == 0xFF0000FFu) ++red;
      if (lit) {
        EXPECT_EQ(p & 0x00FFFF00u, 0u) << "only red is drawn, at " << x << "," << y;
      }
    }
  EXPECT_GT(red, 100) << "solid glyph stems";
  EXPECT_EQ(outside, 0);
}

TEST(SdlText, MissingFontFailsOnceWithALogLine) {
  auto d = Display::createHeadless(10, 10);
  ASSERT_TRUE(d);
  engine::LogCapture log;
  engine::sdl::TextCache cache(d->renderer(), "/nonexistent/font.ttf");
  EXPECT_FALSE(cache.get("a", 20));
  // A different string, so the single log line comes from remembering the failed font and not from
  // a cached result for the text.
  EXPECT_FALSE(cache.get("b", 20));
  EXPECT_EQ(log.count("text: cannot open font /nonexistent/font.ttf"), 1);
}

TEST(SdlText, LinesOfACentredStringAreCentredEachOnItsOwn) {
  auto d = Display::createHeadless(300, 120);
  ASSERT_TRUE(d);
  engine::sdl::TextCache cache(d->renderer(), TANGRAM_FONT);
  using A = engine::sdl::TextCache::LineAlign;
  // Leftmost lit column of the first (short) line, drawn at x = 0.
  auto firstLineLeft = [&](A align, int& width) {
    fill(*d, 0, 0, 0);
    const auto* e = cache.get("ii\nwwwwwwww", 30, align);
    // The lambda returns a value, so a fatal assertion would not compile here; the check and early
    // return replace it.
    EXPECT_TRUE(e);
    if (!e) return -1;
    width = e->width;
    SDL_Rect dst{0, 0, e->width, e->height};
    SDL_RenderCopy(d->renderer(), e->texture, nullptr, &dst);
    RgbaImage img = d->readPixels();
    // Columns are the outer loop, so the first lit pixel found is the leftmost. Searching just the
    // upper half of the block leaves out the long second line.
    for (int x = 0; x < img.width; ++x)
      for (int y = 0; y < e->height / 2; ++y)
        if ((img.at(x, y) & 0xFFFFFF00u) != 0) return x;
    return -1;
  };
  int wl = 0, wc = 0, wr = 0;
  int left = firstLineLeft(A::Left, wl), centre = firstLineLeft(A::Center, wc), right = firstLineLeft(A::Right, wr);
  EXPECT_EQ(wl, wc) << "the block is as wide as its longest line either way";
  EXPECT_LT(left, 5);
  // The short line must start in the middle third when centred: for a block 240 wide, between 80
  // and 160. Right-aligned it must start beyond 180.
  EXPECT_GT(centre, wc / 3);
  EXPECT_LT(centre, wc * 2 / 3);
  EXPECT_GT(right, wr * 3 / 4);
  EXPECT_EQ(cache.renderCount(), 3u) << "each alignment is its own texture";
  // Two requests for a line without a break add one render, taking the count from 3 to 4.
  cache.get("one line", 30, A::Left);
  cache.get("one line", 30, A::Center);
  EXPECT_EQ(cache.renderCount(), 4u) << "a single line is shared by every alignment";
}
