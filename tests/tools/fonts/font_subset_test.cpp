// The page's font subset: every string of every shipped table has all its glyphs in it and draws exactly as
// with the whole font (outlines, hinting, advances, and the 'kern' pairs the page's SDL_ttf kerns by); the
// code's own ASCII texts are covered; and it really is cut down.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scene_names.h"
#include "screens/main_script.h"
#include "services/string_table.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every table's texts as (where, text), where = "Table key".
std::vector<std::pair<std::string, std::string>> everyString() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TANGRAM_TEST_CONTENT_DIR) + "/strings")) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().stem().string();
    for (const auto& [key, text] : Quorvel_tangram::parseStringTable(readFile(entry.path()), name))
      out.emplace_back(name + " " + key, text);
  }
  return out;
}

// The code points of UTF-8 text (the tables are checked to be UTF-8 elsewhere).
std::vector<std::uint32_t> codePoints(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

class FontSubset : public ::testing::Test {
 protected:
  static constexpr int kPixelSize = 40;
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    whole_ = TTF_OpenFont(TANGRAM_TEST_FONT, kPixelSize);
    subset_ = TTF_OpenFont(TANGRAM_TEST_SUBSET_FONT, kPixelSize);
    ASSERT_NE(whole_, nullptr) << TTF_GetError();
    ASSERT_NE(subset_, nullptr) << TTF_GetError();
  }
  void TearDown() override {
    if (whole_) TTF_CloseFont(whole_);
    if (subset_) TTF_CloseFont(subset_);
    TTF_Quit();
  }
  // The code points of text that font has no glyph for, as "U+00E9 U+2026".
  static std::string missing(TTF_Font* font, const std::string& text) {
    std::string out;
    char buf[16];
    for (std::uint32_t cp : codePoints(text)) {
      if (cp == '\n' || TTF_GlyphIsProvided32(font, cp)) continue;
      std::snprintf(buf, sizeof buf, " U+%04X", cp);
      out += buf;
    }
    return out;
  }
  TTF_Font* whole_ = nullptr;
  TTF_Font* subset_ = nullptr;
};

TEST_F(FontSubset, EveryStringOfEveryTableHasAllItsGlyphs) {
  const auto strings = everyString();
  ASSERT_GT(strings.size(), 100u) << "the four tables were not all read";
  for (const auto& [where, text] : strings) {
    EXPECT_EQ(missing(whole_, text), "") << where << ": the whole font lacks these";
    EXPECT_EQ(missing(subset_, text), "") << where << ": the subset lacks these";
  }
  // The texts the code writes itself are ASCII: numbers, "Test advertisement", "X", the leaderboard lines.
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += c;
  EXPECT_EQ(missing(subset_, ascii), "");
}

// The game screen's heading joins two table words with a mark of the code's own ("Expert · Level").
TEST_F(FontSubset, TheHeadingsTheGameComposesHaveAllTheirGlyphs) {
  const auto strings = everyString();
  int headings = 0;
  for (const auto& [where, text] : strings) {
    if (!where.ends_with(" level")) continue;
    const std::string table = where.substr(0, where.find(' '));
    for (const char* button : Quorvel_tangram::sceneNames::kDifficultyButtons)
      for (const auto& [otherWhere, difficulty] : strings)
        if (otherWhere == table + " " + button) {
          const std::string heading = Quorvel_tangram::MainScript::levelHeading(difficulty, text);
          EXPECT_EQ(missing(subset_, heading), "") << table << ": " << heading;
          ++headings;
        }
  }
  EXPECT_EQ(headings, 4 * 5) << "the difficulty names of the four tables were not all found";
}

// The page's SDL_ttf has no HarfBuzz: it lays a line out glyph by glyph, by each glyph's advance and the
// 'kern' table's pairs. So every glyph a table uses must draw the same pixels with the same metrics, and
// every pair kern the same. (The desktop's SDL_ttf shapes with HarfBuzz from GPOS, where the subset rounds
// a pixel apart on a few pairs such as "Vi"; but the desktop draws with the whole font.)
TEST_F(FontSubset, EveryGlyphOfEveryStringDrawsAsWithTheWholeFont) {
  std::vector<std::uint32_t> used;
  for (const auto& [where, text] : everyString())
    for (std::uint32_t cp : codePoints(text))
      if (cp != '\n' && std::find(used.begin(), used.end(), cp) == used.end()) used.push_back(cp);
  for (char c = 0x21; c < 0x7F; ++c)
    if (std::find(used.begin(), used.end(), std::uint32_t(c)) == used.end()) used.push_back(std::uint32_t(c));
  ASSERT_GT(used.size(), 100u);
  const SDL_Color white{255, 255, 255, 255};
  for (std::uint32_t cp : used) {
    int m[2][5];
    TTF_GlyphMetrics32(whole_, cp, &m[0][0], &m[0][1], &m[0][2], &m[0][3], &m[0][4]);
    TTF_GlyphMetrics32(subset_, cp, &m[1][0], &m[1][1], &m[1][2], &m[1][3], &m[1][4]);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(m[0][k], m[1][k]) << "U+" << std::hex << cp << ": metric " << k;
    SDL_Surface* a = TTF_RenderGlyph32_Blended(whole_, cp, white);
    SDL_Surface* b = TTF_RenderGlyph32_Blended(subset_, cp, white);
    ASSERT_NE(a, nullptr) << cp;
    ASSERT_NE(b, nullptr) << cp;
    ASSERT_EQ(a->w, b->w) << "U+" << std::hex << cp;
    ASSERT_EQ(a->h, b->h) << "U+" << std::hex << cp;
    bool same = true;
    for (int y = 0; y < a->h && same; ++y)
      same = std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                         static_cast<std::size_t>(a->w) * 4) == 0;
    EXPECT_TRUE(same) << "U+" << std::hex << cp << " draws other pixels with the subset";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
}

TEST_F(FontSubset, KernsEveryPairOfEveryStringAsTheWholeFont) {
  int kerned = 0;
  for (const auto& [where, text] : everyString()) {
    const auto cps = codePoints(text);
    for (std::size_t i = 1; i < cps.size(); ++i) {
      const int a = TTF_GetFontKerningSizeGlyphs32(whole_, cps[i - 1], cps[i]);
      const int b = TTF_GetFontKerningSizeGlyphs32(subset_, cps[i - 1], cps[i]);
      EXPECT_EQ(a, b) << where << ": U+" << std::hex << cps[i - 1] << " U+" << cps[i];
      kerned += a != 0;
    }
  }
  EXPECT_GT(kerned, 10) << "no kerned pair was compared";
}

TEST_F(FontSubset, LeavesOutWhatNoTableUses) {
  // Cyrillic, Greek and the euro sign are in DejaVu Sans but in no table: the check above can fail.
  for (std::uint32_t cp : {0x0416u, 0x03A9u, 0x20ACu}) {
    EXPECT_TRUE(TTF_GlyphIsProvided32(whole_, cp)) << cp;
    EXPECT_FALSE(TTF_GlyphIsProvided32(subset_, cp)) << cp;
  }
  const auto whole = std::filesystem::file_size(TANGRAM_TEST_FONT);
  const auto subset = std::filesystem::file_size(TANGRAM_TEST_SUBSET_FONT);
  EXPECT_LT(subset * 10, whole) << "the subset is " << subset << " bytes of the font's " << whole;
}

}  // namespace
