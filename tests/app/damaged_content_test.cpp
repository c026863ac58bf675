// The installed game run on a tree with one damaged content file: the log says what is wrong, once, and the
// screen shows English texts or a notice instead of raw keys or a board that cannot be won.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::vector<std::string> lines;  // stdout and stderr together
  double seconds = 0;

  // The lines that contain fragment.
  std::vector<std::string> matching(const std::string& fragment) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.find(fragment) != std::string::npos) out.push_back(line);
    return out;
  }
  std::string all() const {
    std::string s;
    for (const std::string& line : lines) s += line + "\n";
    return s;
  }
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A game installed in a scratch folder as the install rules lay it out: bin/tangram (a hard link to the
// built program, or a copy) and share/tangram with the shipped and the generated content, file by file as
// symbolic links. A test damages one file by putting a file of its own in the link's place.
class DamagedContent : public ::testing::Test {
 protected:
  void SetUp() override { install(); }
  void TearDown() override { fs::remove_all(root); }

  // Lays out a fresh installed tree (again, for each case of a test).
  void install() {
    root = fs::path(TANGRAM_TEST_TMP) / "damaged" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    std::error_code linkError;
    fs::create_hard_link(TANGRAM_EXE, root / "bin" / "tangram", linkError);
    if (linkError) fs::copy_file(TANGRAM_EXE, root / "bin" / "tangram");
    for (const fs::path& source : {fs::path(TANGRAM_CONTENT_DIR), fs::path(TANGRAM_GENERATED_DIR)}) {
      for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = entry.path().lexically_relative(source);
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.front() == '.' || name == "README.md") continue;
        const fs::path target = share() / relative;
        if (fs::exists(target)) continue;  // the shipped file wins, as with the game's own search
        fs::create_directories(target.parent_path());
        fs::create_symlink(fs::absolute(entry.path()), target);
      }
    }
  }

  fs::path share() const { return root / "share" / "tangram"; }

  // Puts bytes where the shipped file relative (e.g. "strings/English.txt") was.
  void replace(const std::string& relative, const std::string& bytes) {
    const std::string shipped = readFile(share() / relative);
    fs::remove(share() / relative);
    std::ofstream(share() / relative, std::ios::binary) << bytes;
    ASSERT_NE(shipped, bytes);
  }

  // Runs the installed program headless with a script; a run that stalls is stopped after a minute.
  Outcome run(const std::string& args, const std::string& script) {
    const fs::path scriptFile = root / "play.txt";
    std::ofstream(scriptFile) << script;
    const std::string cmd = "timeout 60 '" + (root / "bin" / "tangram").string() + "' --data-dir '" +
                            (root / "data").string() + "' --headless " + args + " --script '" + scriptFile.string() +
                            "' 2>&1";
    Outcome r;
    const auto start = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) r.lines.push_back(line);
    return r;
  }

  nlohmann::json readDump() {
    std::ifstream in(dumpFile());
    return nlohmann::json::parse(in, nullptr, false);
  }
  fs::path dumpFile() const { return root / "state.json"; }

  fs::path root;
};

// The text of the first enabled label named name in a dump, or "(none)".
std::string labelText(const nlohmann::json& dump, const std::string& name) {
  for (const auto& label : dump["labels"])
    if (label["name"] == name) return label["text"];
  return "(none)";
}

TEST_F(DamagedContent, ADamagedStringTableIsNamedOnceAndTheMenuStaysEnglish) {
  std::string withoutStart;
  {
    std::istringstream shipped(readFile(share() / "strings" / "English.txt"));
    for (std::string line; std::getline(shipped, line);)
      if (line.rfind("btnStart", 0) != 0) withoutStart += line + "\n";
  }
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;  // empty: the file is removed
    std::string warning;
  };
  const Case cases[] = {
      {"English missing", "strings/English.txt", "",
       "warning: Localization: string table \"strings/English\" cannot be read; the built-in English texts are "
       "shown"},
      {"English garbage", "strings/English.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "English.txt\" line 1: is not UTF-8 text; table refused, the built-in English texts are shown"},
      {"English an HTML page", "strings/English.txt", "<html>\n<meta charset=\"utf-8\">\n</html>\n",
       "English.txt\" line 2: key \"<meta charset\" is not a name"},
      {"English lacks a key", "strings/English.txt", withoutStart,
       "English.txt\" lacks key \"btnStart\"; its built-in English text is shown"},
      {"French missing", "strings/French.txt", "",
       "warning: Localization: string table \"strings/French\" cannot be read; English is shown instead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install();
    if (c.bytes.empty())
      fs::remove(share() / c.file);
    else
      replace(c.file, c.bytes);
    // The main menu, then level selection: each scene parses the tables again.
    const Outcome r =
        run("--scene MainMenu", "frames 20\ndump " + dumpFile().string() + "\ntap @btnStart\nframes 120\n");
    EXPECT_EQ(r.code, 0) << r.all();
    const std::vector<std::string> warnings = r.matching("Localization:");
    EXPECT_EQ(warnings.size(), 1u) << r.all();
    const std::string warning = warnings.empty() ? "" : warnings[0];
    EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
    if (!c.bytes.empty()) {
      EXPECT_NE(warning.find("\"" + (share() / c.file).string() + "\""), std::string::npos) << warning;
    }
    const nlohmann::json dump = readDump();
    EXPECT_EQ(labelText(dump, "btnStartText"), "Play") << dump["labels"].dump();
    EXPECT_EQ(labelText(dump, "ToggleMusicLabel"), "Music") << dump["labels"].dump();
  }
}

TEST_F(DamagedContent, ALevelThatCannotBePlayedSaysSoOnTheBoardAndInTheLog) {
  const std::string levels = readFile(share() / "Tangram" / "0");
  const std::string rest = levels.substr(levels.find('\n'));
  const nlohmann::json first = nlohmann::json::parse(levels.substr(0, levels.find('\n')));
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> damage;
    const char* reason;
  };
  const Case cases[] = {
      {"target far away", [](nlohmann::json& l) { l["p"][0]["o"]["x"] = 1e30; },
       "piece 0 target (1e+30, 0) is not a grid point of the 5 x 5 board"},
      {"negative target", [](nlohmann::json& l) { l["p"][0]["o"]["x"] = -7; }, "piece 0 target (-7, 0) is not a grid"},
      {"vertex far away", [](nlohmann::json& l) { l["p"][0]["v"][1]["x"] = 1e30; },
       "piece 0 point 1 (1e+30, 0) lies farther than 32 cells"},
      {"zero-area piece",
       [](nlohmann::json& l) {
         l["p"][0]["v"] = nlohmann::json::parse(R"([{"x":0,"y":0},{"x":1,"y":1},{"x":2,"y":2},{"x":0,"y":0}])");
       },
       "piece 0 outline encloses no area"},
      {"1000 x 1000 grid",
       [](nlohmann::json& l) {
         l["b"][2] = {{"x", 1000}, {"y", 1000}};
       },
       "from 1 to 32"},
      {"8000 pieces",
       [](nlohmann::json& l) {
         nlohmann::json many = nlohmann::json::array();
         for (int i = 0; i < 8000; ++i) many.push_back(l["p"][0]);
         l["p"] = many;
       },
       "8000 pieces, more than the 48 a level may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install();
    nlohmann::json damaged = first;
    c.damage(damaged);
    replace("Tangram/0", damaged.dump() + rest);
    const Outcome r = run("--level 0 0", "frames 10\ndump " + dumpFile().string() + "\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_LT(r.seconds, 30) << "the refusal bounds the work of the line";
    const std::vector<std::string> warnings = r.matching("GameData.init");
    EXPECT_EQ(warnings.size(), 1u) << r.all();
    const std::string warning = warnings.empty() ? "" : warnings[0];
    const std::string file = (share() / "Tangram" / "0").string();
    EXPECT_EQ(warning.rfind("warning: GameData.init: level 0 of \"Tangram/0\" (\"" + file + "\" line 1): ", 0), 0u)
        << warning;
    EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
    EXPECT_NE(warning.find("; the level cannot be played"), std::string::npos) << warning;
    EXPECT_EQ(r.matching("Tangram.initGame").size(), 0u) << "one line a level: " << r.all();

    const nlohmann::json dump = readDump();
    EXPECT_TRUE(dump.is_object()) << r.all();
    if (!dump.is_object()) continue;
    EXPECT_EQ(labelText(dump, "lb_unplayable"), "This level is damaged\nand cannot be played.");
    EXPECT_TRUE(dump["game"]["pieces"].empty()) << "no board that cannot be won";
  }
}

TEST_F(DamagedContent, ASoundLevelShowsItsPiecesAndNoNotice) {
  const Outcome r = run("--level 0 0", "frames 10\ndump " + dumpFile().string() + "\n");
  ASSERT_EQ(r.code, 0) << r.all();
  EXPECT_TRUE(r.matching("warning:").empty()) << r.all();
  const nlohmann::json dump = readDump();
  EXPECT_EQ(labelText(dump, "lb_unplayable"), "(none)");
  EXPECT_FALSE(dump["game"]["pieces"].empty());
}

}  // namespace
