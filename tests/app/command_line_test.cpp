// Command-line options: each option's good form, defaults, and bad arguments refused with a message.
#include "app/command_line.h"

#include <gtest/gtest.h>

using Quorvel_tangram::app::parseCommandLine;

TEST(CommandLine, DefaultsAreAPortraitWindow) {
  auto r = parseCommandLine({});
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.width, 540);
  EXPECT_EQ(r.options.height, 960);
  // Difficulty 0 is a valid argument, so "no level asked for" has to stay distinguishable from it:
  // both settings test false when neither --level nor --autoplay was given.
  EXPECT_FALSE(r.options.difficulty);
  EXPECT_FALSE(r.options.autoplayDifficulty);
  EXPECT_TRUE(r.options.script.empty());
}

TEST(CommandLine, EveryOptionIsRead) {
  // --level takes two values, the difficulty and then the level, so "2", "14" must both be
  // consumed before --scene is read as the next option.
  auto r = parseCommandLine({"--headless", "--size", "1080x1920", "--data-dir", "/tmp/d", "--level", "2", "14",
                             "--scene", "TestGame", "--script", "play.txt", "--software"});
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.softwareRenderer);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1920);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.difficulty, 2);
  EXPECT_EQ(o.level, 14);
  EXPECT_EQ(o.scene, "TestGame");
  EXPECT_EQ(o.script, "play.txt");

  // Parsed on its own because --opengl together with --software is refused.
  auto gl = parseCommandLine({"--opengl"});
  ASSERT_TRUE(gl.ok()) << gl.error;
  EXPECT_TRUE(gl.options.openGlRenderer);
  EXPECT_FALSE(gl.options.softwareRenderer);
}

TEST(CommandLine, AutoplayTakesAnOptionalLevel) {
  // Nothing follows the difficulty here, so the level stays unset instead of defaulting to 0,
  // which would name a real level.
  auto all = parseCommandLine({"--headless", "--autoplay", "3"});
  ASSERT_TRUE(all.ok()) << all.error;
  EXPECT_EQ(all.options.autoplayDifficulty, 3);
  EXPECT_FALSE(all.options.autoplayLevel);

  // The number after the difficulty is taken as the level, and parsing must then go on: --headless
  // after it still counts as an option.
  auto one = parseCommandLine({"--autoplay", "1", "7", "--headless"});
  ASSERT_TRUE(one.ok()) << one.error;
  EXPECT_EQ(one.options.autoplayDifficulty, 1);
  EXPECT_EQ(one.options.autoplayLevel, 7);
  EXPECT_TRUE(one.options.headless);
}

TEST(CommandLine, BadArgumentsAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  // Each fragment is only a part of the message, so the rest of the wording may change freely. An
  // option name or an empty string does not count as a value, and "0x960" is a width of zero.
  // After --autoplay 1, "-2" is refused as a level, while --script is recognised as an option and
  // refused for the combination.
  const Case cases[] = {
      {{"--fullscreen"}, "unknown option \"--fullscreen\""},
      {{"headless"}, "unknown option"},
      {{"--size"}, "--size"},
      {{"--size", "540"}, "--size"},
      {{"--size", "0x960"}, "--size"},
      {{"--size", "540x-1"}, "--size"},
      {{"--size", "99999x960"}, "--size"},
      {{"--size", "axb"}, "--size"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--scene", "--headless"}, "--scene needs a value"},
      {{"--script", ""}, "--script needs a value"},
      {{"--level", "2"}, "--level"},
      {{"--level", "5", "0"}, "--level"},
      {{"--level", "-1", "0"}, "--level"},
      {{"--level", "1", "-3"}, "--level"},
      {{"--level", "1", "x"}, "--level"},
      {{"--autoplay"}, "--autoplay"},
      {{"--autoplay", "9"}, "--autoplay"},
      {{"--autoplay", "1", "-2"}, "--autoplay level"},
      {{"--autoplay", "1", "--script", "a.txt"}, "cannot be combined"},
      {{"--software", "--opengl"}, "--software and --opengl cannot be combined"},
  };
  for (const Case& c : cases) {
    auto r = parseCommandLine(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.args[0] << " -> " << r.error;
  }
}

// A level past the last of its difficulty was accepted and failed later as "the line is not JSON", and a
// level too large for an int read as an unknown option: both are refused with the difficulty's count.
TEST(CommandLine, LevelsAreCheckedAgainstTheirDifficultysCount) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when accepted
  };
  // Levels count from 0, so 88 levels end at 87: 87 passes and 88 is refused. The twenty-digit
  // level does not fit even in 64 bits, yet the message must repeat it digit for digit, so it has
  // to come from the argument's text.
  const Case cases[] = {
      {{"--level", "0", "87"}, ""},
      {{"--level", "4", "47"}, ""},
      {{"--autoplay", "0", "87"}, ""},
      {{"--level", "0", "88"}, "--level: difficulty 0 has 88 levels, 0 to 87; there is no level 88"},
      {{"--level", "4", "48"}, "--level: difficulty 4 has 48 levels, 0 to 47; there is no level 48"},
      {{"--level", "1", "99999999999999999999"},
       "--level: difficulty 1 has 72 levels, 0 to 71; there is no level 99999999999999999999"},
      {{"--autoplay", "0", "9999999999"},
       "--autoplay level: difficulty 0 has 88 levels, 0 to 87; there is no level 9999999999"},
      {{"--autoplay", "3", "48"}, "--autoplay level: difficulty 3 has 48 levels, 0 to 47; there is no level 48"},
  };
  for (const Case& c : cases) {
    // Reads three arguments without a check, so each case in this table needs at least three.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    auto r = parseCommandLine(c.args);
    // Compares the whole message, unlike the fragments above; an accepted case must leave the
    // error empty.
    EXPECT_EQ(r.error, c.error);
  }
}
