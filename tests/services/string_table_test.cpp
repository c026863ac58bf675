// Tests of the string table format: first "=", trimming, line breaks, skipped lines, repeated keys.
#include "services/string_table.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

using Quorvel_tangram::expandLineBreaks;
using Quorvel_tangram::parseStringTable;
using Quorvel_tangram::StringTable;

// In these literals a doubled backslash is one backslash in the file, so "\\n" is the two
// characters a translator types and "\n" is a real line break.
TEST(StringTable, OneLineEntries) {
  struct Case {
    const char* line;
    const char* key;
    const char* text;
  };
  // The line is split at its first equals sign, both sides are trimmed, and only then are breaks
  // expanded. In the other order the text made of two breaks would be trimmed away to nothing.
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
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, c.key);
    EXPECT_EQ(table.begin()->second, c.text);
  }
}

// A blank line must give an empty table, not an entry with an empty key as "= orphan" does above.
TEST(StringTable, LinesWithoutEqualsAddNothing) {
  const char* lines[] = {"", "   ", "# heading", "plain text", "\r", "a \\n b"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(parseStringTable(line).empty());
  }
}

// Both line endings are mixed on purpose. In the tipRemain line the typed \n becomes part of the
// text, while the real CR LF after it only ends the line.
TEST(StringTable, WholeTableWithCrLfAndComments) {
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
  // A backslash does not escape another one: only a backslash directly before n is replaced. Two
  // backslashes and n therefore give one backslash and a break, three give two and a break, and a
  // lone backslash at the end or before t stays.
  const Case cases[] = {{"", ""},        {"\\", "\\"},      {"n", "n"},
                        {"\\n", "\n"},   {"\\\\n", "\\\n"}, {"\\\\\\n", "\\\\\n"},
                        {"\\nn", "\nn"}, {"a\\", "a\\"},    {"\\t", "\\t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(expandLineBreaks(c.in), c.out);
  }
}

}  // namespace
