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
  std::string file = {};  ///< where the text was read from, for log lines; the name stands in when empty
  bool missing = false;   ///< the file could not be read: the slot is kept, so later indices stay right
};

/// The language that stands in for a table that is missing or refused, and for a key a table lacks.
inline constexpr const char* kFallbackLanguage = "English";

/// Loads the shipped string tables in index order, as listed by the resource "strings/languages"
/// ({"tables": ["strings/English", ...]}); each table is named by the last part of its path. A table
/// that cannot be read keeps its slot, marked missing.
std::vector<TextResource> loadShippedStringTables();

/// The English table built into the program: the shipped English texts as they were at build time.
TextResource builtInEnglishTable();

/// One per scene that shows localized texts. Tables are parsed on first use; index 0 is the one the
/// game selects. A table that is missing or fails checkStringTableText is refused and English is shown
/// in its place; a key the selected table lacks answers its English text, and the key itself when no
/// English text has it.
class Localization : public Singleton<Localization> {
 public:
  /// Raised after each successful language change, subscribers in subscription order.
  engine::Signal<> onLocalize;
  /// The string tables in index order; set when the scene is built.
  std::vector<TextResource> languages;
  /// Every parsed table by language name; empty until the first SetLanguage or lookup.
  std::map<std::string, StringTable, std::less<>> data;
  /// English texts for where the English table of languages is missing, refused or lacks a key (the
  /// scenes give builtInEnglishTable()); none by default.
  std::optional<TextResource> fallbackEnglish;

  /// The selected table; nothing until a language is selected.
  const std::optional<StringTable>& CurrentData() const { return currentData_; }
  void setCurrentData(std::optional<StringTable> table) { currentData_ = std::move(table); }

  /// Parses every table of languages into data (a name seen twice keeps its first table), refusing
  /// missing and malformed tables, and notes one line per damaged table in problems().
  void Generate();
  /// What the last Generate found wrong with the tables: one line each, naming the file, the line and
  /// the reason, or the keys a table lacks. Generate does not log them, as every scene parses the same
  /// tables again: the application manager logs them once a run (reportProblems).
  const std::vector<std::string>& problems() const { return problems_; }
  /// Logs each of problems() as a warning.
  void reportProblems() const;
  /// Selects table index and raises onLocalize; an index beyond the tables changes nothing.
  void SetLanguage(int index);
  /// The text for key in the selected table (selecting table 0 first when none is), else its English
  /// text, else key.
  std::string GetString(std::string_view key);
  /// GetString on the scene's instance; the key itself when the scene has none.
  static std::string Get(std::string_view key);

 private:
  std::optional<StringTable> currentData_;
  StringTable english_;  // the English table over fallbackEnglish: the texts of last resort
  std::vector<std::string> problems_;
  bool reportedNoTables_ = false;
};

}  // namespace Quorvel_tangram
