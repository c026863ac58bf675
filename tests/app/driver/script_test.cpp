// The play-script parser: every command's good form, and bad lines refused with their line named.
#include "app/driver/script.h"

#include <gtest/gtest.h>

#include <fstream>

using Quorvel_tangram::app::framesFor;
using Quorvel_tangram::app::parseScript;
using Quorvel_tangram::app::ScriptCommand;
using K = ScriptCommand::Kind;

TEST(Script, GoodLinesParseToTheirCommands) {
  auto s = parseScript(
      "# a comment\n"
      "frames 3\n"
      "wait 0.5\n"
      "press 10 20.5\n"
      "  move -4 7  \n"
      "release 1e2 3\n"
      "\n"
      "drag 1 2 3 4 0.25\n"
      "tap 5 6\n"
      "tap @btnRetry\n"
      "tap @Level 12\n"
      "key back\n"
      "shot out/start.png\n"
      "dump state dir/a.JSON\r\n"
      "solve\n"
      "size 780 360\n"
      "live\n");
  ASSERT_TRUE(s.ok()) << s.error;
  ASSERT_EQ(s.commands.size(), 15u);
  const auto& c = s.commands;
  EXPECT_EQ(c[0].kind, K::Frames);
  EXPECT_EQ(c[0].frames, 3);
  EXPECT_EQ(c[0].line, 2);
  EXPECT_EQ(c[1].kind, K::Wait);
  EXPECT_DOUBLE_EQ(c[1].seconds, 0.5);
  EXPECT_EQ(c[2].kind, K::Press);
  EXPECT_FLOAT_EQ(c[2].x, 10);
  EXPECT_FLOAT_EQ(c[2].y, 20.5f);
  EXPECT_EQ(c[3].kind, K::Move);
  EXPECT_FLOAT_EQ(c[3].x, -4);
  EXPECT_EQ(c[4].kind, K::Release);
  // Exponents are read in coordinates, 1e2 as 100, though a count of 1e12 is refused.
  EXPECT_FLOAT_EQ(c[4].x, 100);
  EXPECT_EQ(c[5].kind, K::Drag);
  EXPECT_EQ(c[5].line, 8);
  EXPECT_FLOAT_EQ(c[5].x2, 3);
  EXPECT_FLOAT_EQ(c[5].y2, 4);
  EXPECT_DOUBLE_EQ(c[5].seconds, 0.25);
  EXPECT_EQ(c[6].kind, K::Tap);
  EXPECT_FLOAT_EQ(c[6].y, 6);
  EXPECT_EQ(c[7].kind, K::TapNamed);
  EXPECT_EQ(c[7].text, "btnRetry");
  EXPECT_EQ(c[8].kind, K::TapNamed);
  // A name runs to the end of the line, so it may hold blanks.
  EXPECT_EQ(c[8].text, "Level 12");
  EXPECT_EQ(c[9].kind, K::KeyBack);
  EXPECT_EQ(c[10].kind, K::Shot);
  EXPECT_EQ(c[10].text, "out/start.png");
  EXPECT_EQ(c[11].kind, K::Dump);
  // The path keeps its blank and its capitals, the extension matches in either case, and the
  // carriage return of a Windows line end is gone.
  EXPECT_EQ(c[11].text, "state dir/a.JSON");
  EXPECT_EQ(c[12].kind, K::Solve);
  EXPECT_EQ(c[13].kind, K::Size);
  // size puts its width in x and its height in y.
  EXPECT_FLOAT_EQ(c[13].x, 780);
  EXPECT_FLOAT_EQ(c[13].y, 360);
  EXPECT_EQ(c[14].kind, K::Live);
}

TEST(Script, BadLinesStopTheParseAndNameTheLine) {
  struct Case {
    const char* line;
    const char* reasonFragment;
  };
  // Many of these lines are close to a good one. The C library's strtod would take nan, inf and
  // 0x10 as numbers, so these cases hold wait to a stricter reading; .png alone is refused because
  // a shot needs a name before the ending.
  const Case cases[] = {
      {"jump 3", "unknown command \"jump\""},
      {"Frames 3", "unknown command"},
      {"frames", "frames takes one count"},
      {"size 780", "width and a height"},
      {"size 0 360", "width and a height"},
      {"size 780.5 360", "width and a height"},
      {"size 9000 360", "width and a height"},
      {"size -1 2", "width and a height"},
      {"frames 2 3", "frames takes one count"},
      {"frames -1", "whole number"},
      {"frames 1.5", "whole number"},
      {"frames 1e12", "whole number"},
      {"frames x", "whole number"},
      {"wait", "seconds"},
      {"wait -1", "seconds"},
      {"wait nan", "seconds"},
      {"wait inf", "seconds"},
      {"wait 0x10", "seconds"},
      {"press 1", "two coordinates"},
      {"press 1 2 3", "two coordinates"},
      {"press a b", "two coordinates"},
      {"move 1 1e9", "two coordinates"},
      {"release 1,2", "two coordinates"},
      {"drag 1 2 3 4", "X1 Y1 X2 Y2 SECONDS"},
      {"drag 1 2 3 4 -1", "X1 Y1 X2 Y2 SECONDS"},
      {"tap", "X Y or @NAME"},
      {"tap 1", "X Y or @NAME"},
      {"tap @", "X Y or @NAME"},
      {"tap btnRetry", "X Y or @NAME"},
      {"key", "the only key is back"},
      {"key home", "the only key is back"},
      {"shot", "ending in .png"},
      {"shot a.jpg", "ending in .png"},
      {"shot .png", "ending in .png"},
      {"dump a.txt", "ending in .json"},
      {"solve 3", "solve takes nothing"},
      {"live now", "live takes nothing"},
  };
  for (const Case& c : cases) {
    // The bad line stands third, after a good command and a comment, so the error must count every
    // line. The good command before it must not survive either: commands comes back empty, so a
    // caller cannot run half a script.
    std::string text = std::string("frames 1\n# note\n") + c.line + "\nframes 2\n";
    auto s = parseScript(text);
    EXPECT_FALSE(s.ok()) << c.line;
    EXPECT_TRUE(s.commands.empty()) << c.line;
    EXPECT_NE(s.error.find("line 3"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(std::string("\"") + c.line + "\""), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(c.reasonFragment), std::string::npos) << c.line << " -> " << s.error;
  }
}

TEST(Script, EmptyScriptIsGoodAndMissingFileIsAnError) {
  EXPECT_TRUE(parseScript("").ok());
  EXPECT_TRUE(parseScript("\n\n# only comments\n").commands.empty());
  // A file that cannot be read comes back as an error naming the path, not as an empty script,
  // which would count as good.
  auto missing = Quorvel_tangram::app::loadScript("/nonexistent/dir/play.txt");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("/nonexistent/dir/play.txt"), std::string::npos);
}

TEST(Script, LoadScriptReadsAFile) {
  // The suffix is joined to the folder's name without a separator, so the file lies beside that
  // folder, not in it.
  std::string path = std::string(TANGRAM_TEST_TMP) + "_script.txt";
  { std::ofstream(path) << "frames 4\ntap @btnBack\n"; }
  auto s = Quorvel_tangram::app::loadScript(path);
  ASSERT_TRUE(s.ok()) << s.error;
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[1].text, "btnBack");
  std::remove(path.c_str());
}

TEST(Script, DurationsRoundToWholeFramesAtSixtyPerSecond) {
  EXPECT_EQ(framesFor(0), 0);
  EXPECT_EQ(framesFor(-2), 0);
  EXPECT_EQ(framesFor(1), 60);
  EXPECT_EQ(framesFor(0.5), 30);
  EXPECT_EQ(framesFor(0.4), 24);
  // Rounding goes to the nearest frame: 0.4 of a frame gives 0 and 0.6 gives 1, where cutting off
  // would give 0 for both.
  EXPECT_EQ(framesFor(1.0 / 60 * 0.4), 0);
  EXPECT_EQ(framesFor(1.0 / 60 * 0.6), 1);
}
