// Parser of the game's string tables.
#include "services/string_table.h"

#include <utility>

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

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a well-formed one (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// A key as a log line may quote it: at most 40 characters (it is plain text once the line passed the
// UTF-8 and control character checks).
std::string quotedKey(std::string_view key) {
  constexpr size_t kShown = 40;
  if (key.size() <= kShown) return "\"" + std::string(key) + "\"";
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return "\"" + std::string(key.substr(0, cut)) + "...\"";
}

// The fault of one line of a table, or nothing.
std::optional<std::string> lineFault(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      return std::string("holds the control character 0x") + hex[c >> 4] + hex[c & 15];
    }
    const size_t length = utf8SequenceLength(line, i);
    if (length == 0) return std::string("is not UTF-8 text");
    i += length;
  }
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = trimWhiteSpace(line.substr(0, equals));
  if (key.empty()) return std::string("has no key before its \"=\"");
  for (char c : key)
    if (!isKeyCharacter(c)) return "key " + quotedKey(key) + " is not a name (letters, digits, \"_\", \".\" or \"-\")";
  return std::nullopt;
}

}  // namespace

std::optional<StringTableFault> checkStringTableText(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool anyEntry = false;
  int lineNumber = 0;
  for (size_t lineStart = 0; lineStart <= text.size();) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    ++lineNumber;
    if (auto reason = lineFault(line)) return StringTableFault{lineNumber, std::move(*reason)};
    anyEntry = anyEntry || line.find('=') != std::string_view::npos;
    lineStart = lineEnd + 1;
  }
  if (!anyEntry) return StringTableFault{0, "not one line holds \"key = text\""};
  return std::nullopt;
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
