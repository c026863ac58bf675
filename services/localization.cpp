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
    std::optional<std::string> text = engine::Resources::instance().loadText(path, kStringTableLimit);
    if (!text) continue;  // the loader has said what is missing
    const size_t slash = path.find_last_of('/');
    tables.push_back({slash == std::string::npos ? path : path.substr(slash + 1), std::move(*text)});
  }
  return tables;
}

void Localization::Generate() {
  data.clear();
  for (const TextResource& table : languages) {
    if (data.count(table.name)) {
      engine::logWarning("Localization: two string tables are named \"" + table.name + "\"; the first is kept");
      continue;
    }
    data.emplace(table.name, parseStringTable(table.text, table.name));
  }
}

void Localization::SetLanguage(int index) {
  if (data.empty()) Generate();
  if (index < 0 || index >= static_cast<int>(languages.size())) return;
  auto it = data.find(languages[static_cast<size_t>(index)].name);
  if (it == data.end()) return;
  currentData_ = it->second;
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
  auto it = currentData_->find(key);
  return it != currentData_->end() ? it->second : std::string(key);
}

std::string Localization::Get(std::string_view key) {
  Localization* instance = Instance();
  return instance ? instance->GetString(key) : std::string(key);
}

}  // namespace Quorvel_tangram
