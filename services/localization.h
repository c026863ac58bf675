// The scene's string tables: parsing, the selected language, lookups and language-change notices.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/signal.h"
#include "services/singleton.h"
#include "services/string_table.h"

namespace Quorvel_tangram {

/// A text resource: its name (the language name for a string table) and its text.
struct TextResource {
  std::string name;
  std::string text;
};

/// Loads the shipped string tables in index order, as listed by the resource "strings/languages"
/// ({"tables": ["strings/English", ...]}); each table is named by the last part of its path.
/// Tables that cannot be read are left out with a log line.
std::vector<TextResource> loadShippedStringTables();

/// One per scene that shows localized texts. Tables are parsed on first use; index 0 is the one the
/// game selects. Lookups of a missing key answer the key itself.
class Localization : public Singleton<Localization> {
 public:
  /// Raised after each successful language change, subscribers in subscription order.
  engine::Signal<> onLocalize;
  /// The string tables in index order; set when the scene is built.
  std::vector<TextResource> languages;
  /// Every parsed table by language name; empty until the first SetLanguage or lookup.
  std::map<std::string, StringTable, std::less<>> data;

  /// The selected table; nothing until a language is selected.
  const std::optional<StringTable>& CurrentData() const { return currentData_; }
  void setCurrentData(std::optional<StringTable> table) { currentData_ = std::move(table); }

  /// Parses every table of languages into data (a name seen twice keeps its first table).
  void Generate();
  /// Selects table index and raises onLocalize; an index beyond the tables changes nothing.
  void SetLanguage(int index);
  /// The text for key in the selected table (selecting table 0 first when none is), else key.
  std::string GetString(std::string_view key);
  /// GetString on the scene's instance; the key itself when the scene has none.
  static std::string Get(std::string_view key);

 private:
  std::optional<StringTable> currentData_;
  bool reportedNoTables_ = false;
};

}  // namespace Quorvel_tangram
