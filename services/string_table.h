// Parser of the game's string tables: lines of "key = text", one table per language.
#pragma once

#include <map>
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

}  // namespace Quorvel_tangram
