// Fuzz check of strings/languages.json: the tables it lists are read from inside the data folder only, each
// under its file's name and with that file's text; anything else is refused with a line.
#include "engine/resources.h"
#include "fuzz/targets/fuzz_checks.h"
#include "services/localization.h"

namespace tangram_fuzz {

namespace {

const char* const kEnglish = "title = Tangram\nbtnStart = Play\n";
const char* const kFrench = "\xEF\xBB\xBFtitle = Tangram\nbtnStart = Jouer\n";

}  // namespace

std::string checkLanguageList(std::string_view input) {
  static const std::filesystem::path root = scratchDir() / "languages" / "data";
  static const bool ready = writeFile(root / "strings" / "English.txt", kEnglish) &&
                            writeFile(root / "strings" / "French.txt", kFrench) &&
                            writeFile(root.parent_path() / "outside.txt", "title = read from outside\n");
  if (!ready || !writeFile(root / "strings" / "languages.json", input)) return "";
  if (engine::Resources::instance().roots() != std::vector<std::filesystem::path>{root})
    engine::Resources::instance().setRoots({root});
  for (const Quorvel_tangram::TextResource& table : Quorvel_tangram::loadShippedStringTables()) {
    if (table.name == "English" && table.text == kEnglish) continue;
    // The loader drops the byte-order mark.
    if (table.name == "French" && table.text == std::string(kFrench + 3)) continue;
    // The list itself is a file of the data folder too.
    std::string_view list = input;
    if (list.starts_with("\xEF\xBB\xBF")) list.remove_prefix(3);
    if (table.name == "languages" && table.text == list) continue;
    // A table that could not be read keeps its slot, empty, so that the later tables keep their language.
    if (table.missing && table.text.empty()) continue;
    if (table.text.find("outside") != std::string::npos) return "a table was read from outside the data folder";
    return "a table named \"" + table.name + "\" that is no file of the data folder";
  }
  return "";
}

}  // namespace tangram_fuzz
