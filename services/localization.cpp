// The scene's string tables: parsing, the selected language, lookups and language-change notices.
#include "services/localization.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace Quorvel_tangram {

namespace {
// Fifty times the shipped tables (1.4 KB) and lists (0.1 KB): room for long languages, none for a stray file.
constexpr engine::SizeLimit kStringTableLimit{64u << 10, "a string table"};
constexpr engine::SizeLimit kTableListLimit{16u << 10, "the list of string tables"};
}  // namespace

std::vector<TextResource> loadShippedStringTables() {
  std::vector<TextResource> tables;
  nlohmann::json list;
  if (!engine::Resources::instance().loadJson("strings/languages", list, kTableListLimit)) return tables;
  const nlohmann::json* paths = list.is_object() && list.contains("tables") ? &list["tables"] : nullptr;
  if (!paths || !paths->is_array()) {
    engine::logError("Localization: \"strings/languages\" has no \"tables\" array; no string tables loaded");
    return tables;
  }
  for (const nlohmann::json& entry : *paths) {
    if (!entry.is_string()) {
      engine::logError("Localization: an entry of \"strings/languages\" is not a resource path; skipped");
      continue;
    }
    const std::string path = entry.get<std::string>();
    const engine::Resources& resources = engine::Resources::instance();
    // A table over its limit is refused by the loader with its own line, and its slot stays as a missing one.
    std::optional<std::string> text = resources.loadText(path, kStringTableLimit);
    const size_t slash = path.find_last_of('/');
    TextResource table{slash == std::string::npos ? path : path.substr(slash + 1), {}, path};
    if (text) {
      table.text = std::move(*text);
      if (auto file = resources.resolve(path, engine::Resources::textExtensions())) table.file = file->string();
    } else {
      // The slot stays, so that the tables after it keep their language index.
      table.missing = true;
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

namespace {

std::string quotedFile(const TextResource& table) {
  return "\"" + (table.file.empty() ? table.name : table.file) + "\"";
}

std::string quotedKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) out += (out.empty() ? "\"" : ", \"") + key + "\"";
  return out;
}

}  // namespace

void Localization::Generate() {
  data.clear();
  problems_.clear();
  const StringTable builtIn =
      fallbackEnglish ? parseStringTable(fallbackEnglish->text, fallbackEnglish->name) : StringTable{};
  std::vector<const TextResource*> accepted;
  for (const TextResource& table : languages) {
    if (data.count(table.name)) {
      engine::logWarning("Localization: two string tables are named \"" + table.name + "\"; the first is kept");
      continue;
    }
    const bool isEnglish = table.name == kFallbackLanguage;
    const std::string instead = !isEnglish        ? "English is shown instead"
                                : builtIn.empty() ? "texts show their keys"
                                                  : "the built-in English texts are shown";
    if (table.missing) {
      problems_.push_back("Localization: string table " + quotedFile(table) + " cannot be read; " + instead);
      continue;
    }
    if (auto fault = checkStringTableText(table.text)) {
      const std::string line = fault->line > 0 ? " line " + std::to_string(fault->line) : "";
      problems_.push_back("Localization: string table " + quotedFile(table) + line + ": " + fault->reason +
                          "; table refused, " + instead);
      continue;
    }
    data.emplace(table.name, parseStringTable(table.text, table.name));
    accepted.push_back(&table);
  }

  english_ = builtIn;
  if (auto it = data.find(kFallbackLanguage); it != data.end())
    for (const auto& [key, text] : it->second) english_.insert_or_assign(key, text);

  // A table that lacks a key shows English for it, and says so: a translation that fell behind the
  // English table is found the first time the game runs, not by a player reading a raw key.
  for (const TextResource* table : accepted) {
    const bool isEnglish = table->name == kFallbackLanguage;
    const StringTable& reference = isEnglish ? builtIn : english_;
    const StringTable& own = data.find(table->name)->second;
    std::vector<std::string> lacking;
    for (const auto& entry : reference)
      if (!own.count(entry.first)) lacking.push_back(entry.first);
    if (lacking.empty()) continue;
    const bool one = lacking.size() == 1;
    problems_.push_back("Localization: string table " + quotedFile(*table) + " lacks " + (one ? "key " : "keys ") +
                        quotedKeys(lacking) + "; " + (one ? "its " : "their ") + (isEnglish ? "built-in " : "") +
                        (one ? "English text is shown" : "English texts are shown"));
  }
}

void Localization::reportProblems() const {
  for (const std::string& problem : problems_) engine::logWarning(problem);
}

void Localization::SetLanguage(int index) {
  if (data.empty()) Generate();
  if (index < 0 || index >= static_cast<int>(languages.size())) return;
  auto it = data.find(languages[static_cast<size_t>(index)].name);
  if (it != data.end()) {
    currentData_ = it->second;
  } else if (!english_.empty()) {
    // The language's table is missing or refused (Generate noted which): English stands in.
    currentData_ = english_;
  } else {
    return;
  }
  onLocalize.invoke();
}

std::string Localization::GetString(std::string_view key) {
  if (!currentData_) SetLanguage(0);
  if (!currentData_) {
    if (!reportedNoTables_) {
      engine::logWarning("Localization: no string table is assigned; texts show their keys");
      reportedNoTables_ = true;
    }
    return std::string(key);
  }
  if (auto it = currentData_->find(key); it != currentData_->end()) return it->second;
  if (auto it = english_.find(key); it != english_.end()) return it->second;
  return std::string(key);
}

std::string Localization::Get(std::string_view key) {
  Localization* instance = Instance();
  return instance ? instance->GetString(key) : std::string(key);
}

}  // namespace Quorvel_tangram
