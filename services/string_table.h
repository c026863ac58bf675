// Parser of the game's string tables: lines of "key = text", one table per language.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvel_tangram {

/// One parsed string table: key to display text.
using StringTable = std::map<std::string, std::string, std::less<>>;

/// Removes white space (space, tab, CR, LF, vertical tab, form feed) from both ends.
std::string_view trimWhiteSpace(std::string_view text);

/// Turns every backslash followed by the letter n into a line feed. A backslash cannot be
/// escaped, so two backslashes before n give one backslash and a line break.
std::string expandLineBreaks(std::string_view text);

/// Parses a table: each line holding an "=" gives the trimmed text before the first "=" as the
/// key and the trimmed rest, with line breaks expanded, as the text. Lines without "=" are skipped.
/// A key seen again keeps its first text and logs one line naming the table and the line number.
/// A UTF-8 byte-order mark at the start of the text is skipped.
StringTable parseStringTable(std::string_view text, std::string_view tableName = {});

/// Why a table's text is not a string table: the 1-based line at fault (0 for the table as a whole)
/// and the reason, in words for a log line.
struct StringTableFault {
  int line = 0;
  std::string reason;
};

/// Checks a table's text before it is used: UTF-8 throughout, no control characters but tabs and line
/// ends, every line holding an "=" starts with a key made of letters, digits, "_", "." or "-", and at
/// least one line is an entry. The first fault found, or nothing for a good table. A byte-order mark
/// at the start is accepted.
std::optional<StringTableFault> checkStringTableText(std::string_view text);

}  // namespace Quorvel_tangram
