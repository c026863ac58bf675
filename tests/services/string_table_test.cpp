// Tests of the string table format: first "=", trimming, line breaks, skipped lines, repeated keys.
#include "services/string_table.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

using Quorvel_tangram::checkStringTableText;
using Quorvel_tangram::expandLineBreaks;
using Quorvel_tangram::parseStringTable;
using Quorvel_tangram::StringTable;

// The parser is lenient: it accepts an empty key and a key of two words, both of which
// checkStringTableText refuses further down.
TEST(StringTable, OneLineEntries) {
  struct Case {
    const char* line;
    const char* key;
    const char* text;
  };
  // The first "=" splits the line, so later ones belong to the text. Both sides are trimmed before
  // line breaks are expanded, which is why a break written at the end of a text survives.
  const Case cases[] = {
      {"a = b = c", "a", "b = c"},
      {"   a   =   b  ", "a", "b"},
      {"\tkey\t=\ttext\r", "key", "text"},
      {"k=v", "k", "v"},
      {"k =", "k", ""},
      {"= orphan", "", "orphan"},
      {"two words = many words here", "two words", "many words here"},
      {"k = line one\\nline two", "k", "line one\nline two"},
      {"k = \\\\n", "k", "\\\n"},                            // two backslashes before n: a backslash, then a break
      {"k = ends in a break\\n", "k", "ends in a break\n"},  // trimmed before the expansion
      {"k = \\n\\n", "k", "\n\n"},
      {"k = back\\slash", "k", "back\\slash"},
      {"k = caf\xc3\xa9", "k", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringTable table = parseStringTable(c.line);
    // This has to stop the test on failure, because the lines below dereference begin().
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, c.key);
    EXPECT_EQ(table.begin()->second, c.text);
  }
}

TEST(StringTable, LinesWithoutEqualsAddNothing) {
  // The heading is skipped because it has no "=", not because of its "#". The checker's cases show
  // that "# a = b" is read as an entry with the key "# a".
  const char* lines[] = {"", "   ", "# heading", "plain text", "\r", "a \\n b"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(parseStringTable(line).empty());
  }
}

TEST(StringTable, WholeTableWithCrLfAndComments) {
  // The carriage return after the written break in tipRemain must be trimmed before expansion; the
  // other way round, the trim would take the new line feed as well. The last entry checks that a
  // line needs no line feed to count.
  StringTable table = parseStringTable(
      "# Main menu\r\n"
      "btnStart = Play\r\n"
      "\r\n"
      "tipRemain = Hints left:\\n\r\n"
      "levelComplete=Well done!\n"
      "no equals here\n"
      "last = no line feed at the end");
  const StringTable expected = {{"btnStart", "Play"},
                                {"tipRemain", "Hints left:\n"},
                                {"levelComplete", "Well done!"},
                                {"last", "no line feed at the end"}};
  EXPECT_EQ(table, expected);
}

TEST(StringTable, ByteOrderMarkIsNotPartOfTheFirstKey) {
  // If the mark were kept, the first key would be three bytes longer and a lookup of "title" would
  // fail.
  StringTable table = parseStringTable("\xEF\xBB\xBFtitle = Tangram\nnext = \xEF\xBB\xBFkept");
  EXPECT_EQ(table.count("title"), 1u);
  EXPECT_EQ(table.at("next"), "\xEF\xBB\xBFkept") << "only a mark at the very start is skipped";
}

TEST(StringTable, RepeatedKeyKeepsTheFirstTextAndSaysWhere) {
  engine::LogCapture log;
  // The repeated key is indented, so it matches only after trimming. Lines are counted from 1, and
  // the second argument names the table in the message.
  StringTable table = parseStringTable("k = first\nother = x\n k = second", "English");
  EXPECT_EQ(table.at("k"), "first");
  EXPECT_EQ(table.size(), 2u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\"English\" line 3"), std::string::npos) << log.lines()[0];
}

TEST(StringTable, LineBreakExpansion) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only a backslash directly followed by n is replaced, and a backslash does not escape another
  // one: three backslashes and an n give two backslashes and a break. A lone backslash at the end
  // has no next character and stays as it is, and so does "\t".
  const Case cases[] = {{"", ""},        {"\\", "\\"},      {"n", "n"},
                        {"\\n", "\n"},   {"\\\\n", "\\\n"}, {"\\\\\\n", "\\\\\n"},
                        {"\\nn", "\nn"}, {"a\\", "a\\"},    {"\\t", "\\t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(expandLineBreaks(c.in), c.out);
  }
}

TEST(StringTableCheck, DamagedTablesAreRefusedNamingTheLineAndTheReason) {
  struct Case {
    const char* what;
    std::string text;
    int line;  // 0: the table as a whole
    const char* reason;
  };
  const Case cases[] = {
      {"a NUL byte", std::string("a = 1\nb = x\0y\n", 12), 2, "control character 0x00"},
      {"a control character", "a = 1\n\x01\n", 2, "control character 0x01"},
      {"DEL", "a = \x7F\n", 1, "control character 0x7F"},
      {"a byte that starts no character", "a = 1\nb = \xFF\n", 2, "not UTF-8"},
      {"Latin-1 text", "a = caf\xE9\n", 1, "not UTF-8"},
      {"an overlong slash", "a = \xC0\xAF\n", 1, "not UTF-8"},
      {"an overlong three-byte form", "a = \xE0\x80\xAF\n", 1, "not UTF-8"},
      {"a surrogate", "a = \xED\xA0\x80\n", 1, "not UTF-8"},
      {"past U+10FFFF", "a = \xF4\x90\x80\x80\n", 1, "not UTF-8"},
      {"a character cut at the end", "a = 1\nb = \xE2\x80", 2, "not UTF-8"},
      {"a continuation byte alone", "a = \x80\n", 1, "not UTF-8"},
      {"no key", "a = 1\n\n  = text\n", 3, "no key"},
      {"a key of two words", "a = 1\ntwo words = x\n", 2, "key \"two words\" is not a name"},
      {"an HTML error page", "<html>\n<meta charset=\"utf-8\">\n", 2, "key \"<meta charset\" is not a name"},
      {"a comment holding =", "# a = b\nc = d\n", 1, "key \"# a\" is not a name"},
      {"no entry at all", "# heading\n\njust words\n", 0, "not one line holds \"key = text\""},
      {"JSON", "{\"title\": \"Tangram\"}\n", 0, "not one line holds"},
      {"empty", "", 0, "not one line holds"},
      {"only a byte-order mark", "\xEF\xBB\xBF", 0, "not one line holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fault = checkStringTableText(c.text);
    EXPECT_TRUE(fault.has_value());
    // Skipping just this case avoids dereferencing an empty result and lets the remaining cases
    // run.
    if (!fault) continue;
    EXPECT_EQ(fault->line, c.line);
    EXPECT_NE(fault->reason.find(c.reason), std::string::npos) << fault->reason;
  }
}

TEST(StringTableCheck, GoodTablesPass) {
  // These mark what the checks must leave alone: dots, dashes, digits and underscores in keys,
  // tabs and carriage returns among the control characters, empty texts, and UTF-8 characters of
  // two to four bytes.
  const char* tables[] = {
      "\xEF\xBB\xBF# heading\ntitle = Tangram",  // a mark, a comment, no line feed at the end
      "title = Tangram\r\n\r\n# Game\r\nlb_ins = Drag\\nand drop\r\n",
      "\tkey.one-2_x\t=\ttab\tbetween\n",
      "a = b = c\nempty =\n",
      "noTip = No hints left.\\nTap \xE2\x80\x9CWatch a video\xE2\x80\x9D \xF0\x9F\x8E\xAC caf\xC3\xA9\n",
  };
  for (const char* text : tables) {
    SCOPED_TRACE(text);
    const auto fault = checkStringTableText(text);
    // The streamed message is evaluated only when the expectation fails, so fault is dereferenced
    // only when it holds a value.
    EXPECT_FALSE(fault.has_value()) << fault->line << ": " << fault->reason;
  }
}

TEST(StringTableCheck, AKeyTooLongToQuoteIsCutBetweenCharacters) {
  // 39 letters, then a two-byte character across the 40th byte.
  const std::string key = std::string(39, 'k') + "\xC3\xA9" + std::string(20, 'k');
  const auto fault = checkStringTableText(key + " = x\n");
  ASSERT_TRUE(fault.has_value());
  // A plain cut at 40 bytes would leave the first half of the two-byte character and make the
  // message itself invalid UTF-8. The whole character is dropped, leaving 39 letters and the dots.
  EXPECT_NE(fault->reason.find("\"" + std::string(39, 'k') + "...\""), std::string::npos) << fault->reason;
}

}  // namespace
