// Parser of the game's string tables.
#include "services/string_table.h"

#include "engine/log.h"

namespace Quorvel_tangram {

namespace {
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string_view trimWhiteSpace(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isWhiteSpace(text[begin])) ++begin;
  while (end > begin && isWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string expandLineBreaks(std::string_view text) {
  // One left-to-right pass equals replacing until none is left: a replacement yields a line
  // feed, which can never start or finish another backslash-n pair.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

StringTable parseStringTable(std::string_view text, std::string_view tableName) {
  StringTable table;
  // Editors may save a UTF-8 byte-order mark; it would otherwise become part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t lineStart = 0;
  int lineNumber = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    ++lineNumber;
    size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      std::string key(trimWhiteSpace(line.substr(0, equals)));
      std::string value = expandLineBreaks(trimWhiteSpace(line.substr(equals + 1)));
      if (!table.emplace(std::move(key), std::move(value)).second) {
        engine::logWarning("string table \"" + std::string(tableName) + "\" line " + std::to_string(lineNumber) +
                           ": key \"" + std::string(trimWhiteSpace(line.substr(0, equals))) +
                           "\" repeats an earlier key; the first text is kept");
      }
    }
    lineStart = lineEnd + 1;
  }
  return table;
}

}  // namespace Quorvel_tangram
