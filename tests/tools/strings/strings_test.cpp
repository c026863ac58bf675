// String tables: every line obeys the table format, keys are unique and shared by all languages,
// and English carries every key the screens and scenes show.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

const std::string kContent = TANGRAM_TEST_CONTENT_DIR;

// A missing file reads as an empty string. The tests rely on this: an empty table then fails the
// size or key checks, and an empty JSON text makes the parser throw.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\v\f");
  // Without this return, text made only of whitespace would pass npos to substr as the start,
  // which throws.
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(b, e - b + 1);
}

std::string expandBreaks(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Scans left to right and turns a backslash followed by n into a newline, keeping any other
    // backslash. Two backslashes and an n therefore become one backslash and a newline.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 starts with the bits 110 and
    // needs one, 0xE2 starts with 1110 and needs two. A stray continuation byte or a value such as
    // 0xFF gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    // Rejects a sequence cut off by the end of the text: a lone 0xC3 as the last of 5 bytes gives
    // 4 + 1 >= 5. For plain ASCII the added 1 makes the bound impossible to reach.
    if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + size_t(k)]) >> 6) != 0x2) return false;
    // Moves past the lead byte and its continuation bytes, so the next round starts on a lead byte
    // again.
    i += size_t(extra) + 1;
  }
  return true;
}

// A strict reading of a table: the game's parser accepts any text, so this is where a malformed
// table is caught. Problems are returned one per line, with the line number.
struct Checked {
  std::map<std::string, std::string> entries;
  std::vector<std::string> problems;
};

// Collects problems instead of stopping at the first, so one run shows all that is wrong with a
// table. An entry with a problem is still stored, which lets the key comparisons go on.
Checked checkTable(const std::string& text) {
  Checked out;
  if (!validUtf8(text)) out.problems.push_back("not valid UTF-8");
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::string where = "line " + std::to_string(number) + ": ";
    std::string t = trim(line);
    // Only the first equals sign separates key from text, so "a = b = c" gives the key a and the
    // text "b = c".
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      if (!t.empty() && t[0] != '#') out.problems.push_back(where + "text that is neither an entry nor a # comment");
      continue;
    }
    if (!t.empty() && t[0] == '#') {
      out.problems.push_back(where + "a comment holding '=' would be read as an entry");
      continue;
    }
    std::string key = trim(line.substr(0, eq));
    // The order matters: trimming comes before expansion, so a break written as \n at the end of a
    // text survives as a real newline. Trimming also removes the carriage return that getline
    // leaves from Windows line ends.
    std::string value = expandBreaks(trim(line.substr(eq + 1)));
    if (key.empty()) out.problems.push_back(where + "empty key");
    // The key is already trimmed, so this finds only spaces or tabs inside it.
    if (key.find_first_of(" \t") != std::string::npos) out.problems.push_back(where + "key with a space: " + key);
    // Trims again after expansion, so a text made only of written breaks counts as empty.
    if (trim(value).empty()) out.problems.push_back(where + "empty text for " + key);
    // emplace does not overwrite, so the first text of a repeated key stays in the map and the
    // later one is only reported.
    if (!out.entries.emplace(key, value).second) out.problems.push_back(where + "repeated key " + key);
  }
  return out;
}

std::vector<std::string> tablePaths() {
  nlohmann::json index = nlohmann::json::parse(readFile(kContent + "/strings/languages.json"));
  std::vector<std::string> out;
  // Each entry is a path below the content directory without its extension, such as
  // strings/English. A missing "tables" field makes at() throw, which fails the calling test.
  for (const auto& t : index.at("tables")) out.push_back(t.get<std::string>());
  return out;
}

}  // namespace

TEST(StringTables, IndexListsEnglishFirstAndAtLeastThreeExistingTables) {
  std::vector<std::string> tables = tablePaths();
  ASSERT_GE(tables.size(), 3u);
  EXPECT_EQ(tables[0], "strings/English");
  std::set<std::string> names;
  for (const std::string& t : tables) {
    // Compares only the name after the last slash, so tables of the same name in different folders
    // clash too. Without a slash, npos + 1 wraps to 0 and the whole entry is used.
    EXPECT_TRUE(names.insert(t.substr(t.rfind('/') + 1)).second) << "two tables named like " << t;
    EXPECT_FALSE(readFile(kContent + "/" + t + ".txt").empty()) << t << ".txt is missing or empty";
  }
}

TEST(StringTables, EveryTableFollowsTheFormatAndHasTheEnglishKeys) {
  std::vector<std::string> tables = tablePaths();
  // Takes the first table as the reference, which relies on the index listing English first.
  Checked english = checkTable(readFile(kContent + "/" + tables[0] + ".txt"));
  ASSERT_GT(english.entries.size(), 20u);
  for (const std::string& t : tables) {
    // English goes through this loop as well, and this is where its own format problems are
    // reported.
    Checked table = checkTable(readFile(kContent + "/" + t + ".txt"));
    for (const std::string& p : table.problems) ADD_FAILURE() << t << ": " << p;
    for (const auto& [key, text] : english.entries) EXPECT_TRUE(table.entries.count(key)) << t << " lacks " << key;
    // The opposite direction of the line above. Together they require the same keys in both
    // tables.
    for (const auto& [key, text] : table.entries)
      EXPECT_TRUE(english.entries.count(key)) << t << " has an extra key " << key;
  }
}

TEST(StringTables, EnglishHasEveryKeyTheScreensAndScenesShow) {
  Checked english = checkTable(readFile(kContent + "/strings/English.txt"));
  const char* required[] = {// looked up by the screens themselves
                            "btneasy", "btnmedium", "btnadvanced", "btnhard", "btnexpert", "levelTitle", "continue",
                            "lb_ins", "tipRemain", "noTip", "levelComplete", "quitTitle",
                            // carried by the scenes' text localizers
                            "title", "btnStart", "btnMore", "btnReview", "btnGC", "ToggleMusic", "ToggleSfx",
                            "chooseLevel", "back", "level", "btnRetry", "btnTip", "btnMain", "btnMenu",
                            "levelUnplayable", "tipTitle", "btnYes", "btnNo", "btnAdHint", "loading", "btnConti",
                            "btnBack", "leaderboardTitle", "achievementsTitle", "tapToClose",
                            // the storage notice of the executable's overlay
                            "storageNotice"};
  for (const char* key : required) EXPECT_TRUE(english.entries.count(key)) << key;
}

TEST(StringTables, TheHintDialogsTextsKeepTheCountOnItsLineAndPointAtTheVideoControl) {
  for (const std::string& t : tablePaths()) {
    SCOPED_TRACE(t);
    Checked table = checkTable(readFile(kContent + "/" + t + ".txt"));
    // The count follows the text on its last line ("Hints left: 3"), not alone under it.
    ASSERT_TRUE(table.entries.count("tipRemain"));
    EXPECT_NE(table.entries["tipRemain"].back(), '\n');
    // With no hint left, Yes only closes the dialog: the text sends the player to the video control by its
    // caption instead of promising a video.
    // The caption may stand on two lines on its button; the player reads it as one.
    ASSERT_TRUE(table.entries.count("noTip") && table.entries.count("btnAdHint"));
    std::string caption = table.entries["btnAdHint"];
    std::replace(caption.begin(), caption.end(), '\n', ' ');
    EXPECT_NE(table.entries["noTip"].find(caption), std::string::npos) << table.entries["noTip"];
  }
}

TEST(StringTables, ReadmeDocumentsEveryKey) {
  std::string readme = readFile(kContent + "/README.md");
  Checked english = checkTable(readFile(kContent + "/strings/English.txt"));
  // The backticks are part of the search, so a short key such as level is not taken as documented
  // merely because levelTitle is.
  for (const auto& [key, text] : english.entries)
    EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << key << " is not in content/README.md";
}

TEST(StringTables, StrictReadingCatchesMalformedTables) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Each text breaks one rule and is otherwise acceptable, so dropping a single check from
  // checkTable makes its case fail here.
  const Case cases[] = {
      {"repeated key", "a = 1\na = 2\n"}, {"empty key", " = text\n"},           {"empty text", "a =   \n"},
      {"stray text", "a = 1\nhello\n"},   {"comment with equals", "# x = y\n"}, {"key with space", "my key = v\n"},
      {"bad UTF-8", "a = \xff\xfe\n"},
  };
  for (const Case& c : cases) EXPECT_FALSE(checkTable(c.text).problems.empty()) << c.what;
  // Everything the strict reading must accept: a comment, blank lines, outer spaces, a Windows
  // line end, an equals sign in the text and a backslash before a written break. After C++
  // escaping, the text of x is two backslashes and an n.
  Checked good = checkTable("# heading\n\n  a = b = c  \r\nx=\\\\n\n");
  EXPECT_TRUE(good.problems.empty());
  EXPECT_EQ(good.entries["a"], "b = c");
  EXPECT_EQ(good.entries["x"], "\\\n");
}
