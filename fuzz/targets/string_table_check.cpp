// Fuzz check of a string table read through Localization: a damaged table refused, lookups, language
// switches, and a table that written back out in the same format reads in unchanged.
#include <memory>

#include "engine/engine.h"
#include "engine/object.h"
#include "fuzz/targets/fuzz_checks.h"
#include "services/localization.h"

namespace tangram_fuzz {

using Quorvel_tangram::Localization;
using Quorvel_tangram::StringTable;

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The table as a file of the same format: a leading comment line (so no byte-order mark can start it),
// then "key = text" with line breaks written as backslash-n.
std::string writeBack(const StringTable& table) {
  std::string out = "# written back\n";
  for (const auto& [key, text] : table) {
    out += key + " = ";
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    out += '\n';
  }
  return out;
}

Localization& localization() {
  static engine::Engine eng;
  static Localization* l = engine::Object::create("Localization")->addComponent<Localization>();
  return *l;
}

}  // namespace

std::string checkStringTable(std::string_view input) {
  Localization& l = localization();
  l.languages = {{"Fuzzed", std::string(input)}, {"Other", "probe = other\n"}};
  l.data.clear();
  l.setCurrentData(std::nullopt);
  int notices = 0;
  const auto id = l.onLocalize.addListener([&] { ++notices; });
  const std::string missing = "\x01no such key\x02";
  std::string fault;
  const std::string answer = l.GetString(missing);
  if (const auto refusal = Quorvel_tangram::checkStringTableText(input)) {
    // A refused table is noted once and selects nothing (no English table stands in here); the next
    // table still answers at its own index.
    if (l.CurrentData())
      fault = "a refused table was selected";
    else if (answer != missing)
      fault = "a lookup with no usable table did not answer the key";
    else if (l.problems().size() != 1)
      fault = std::to_string(l.problems().size()) + " notes of one refused table";
    l.SetLanguage(1);
    if (fault.empty() && l.GetString("probe") != "other") fault = "the table after a refused one lost its index";
    l.onLocalize.removeListener(id);
    return fault;
  }
  const StringTable table = l.CurrentData() ? *l.CurrentData() : StringTable{};
  if (!l.CurrentData()) fault = "the first lookup selected no table";
  // The probe key may well be in the input (the fuzzer learns it); then it is not missing.
  else if (auto it = table.find(missing); it == table.end() ? answer != missing : answer != it->second)
    fault = "the lookup of a key the table may lack gave a wrong text";
  for (const auto& [key, text] : table) {
    if (!fault.empty()) break;
    if (!key.empty() && (isWhiteSpace(key.front()) || isWhiteSpace(key.back())))
      fault = "a key kept white space";
    else if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos)
      fault = "a key holds = or a line feed";
    else if (text.find("\\n") != std::string::npos)
      fault = "a text kept an unexpanded \\n";
    else if (!text.empty() && text.front() != '\n' && isWhiteSpace(text.front()))
      fault = "a text kept leading white space";
    else if (l.GetString(key) != text)
      fault = "lookup of a parsed key gave another text";
  }
  if (fault.empty()) {
    l.SetLanguage(1);
    if (l.GetString("probe") != "other") fault = "switching to the second table did not take";
    l.SetLanguage(7);
    if (l.GetString("probe") != "other") fault = "an index beyond the tables changed the language";
    l.SetLanguage(0);
    if (l.CurrentData() != table) fault = "switching back did not restore the first table";
    if (fault.empty() && notices != 3) fault = "language changes raised " + std::to_string(notices) + " notices, not 3";
  }
  if (fault.empty()) {
    l.languages = {{"Again", writeBack(table)}};
    l.data.clear();
    l.setCurrentData(std::nullopt);
    l.SetLanguage(0);
    if (!l.CurrentData() || *l.CurrentData() != table) fault = "the table written back reads in differently";
  }
  l.onLocalize.removeListener(id);
  return fault;
}

}  // namespace tangram_fuzz
