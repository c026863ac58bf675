// Draws every level of a level file side by side into one PNG, for looking at the content.
#pragma once

#include <string>

namespace Quorvel_tangram::levels {

/// Renders the levels of the file at path into a PNG grid of cols columns; false with a message
/// when the file cannot be read or the PNG cannot be written.
bool writeContactSheet(const std::string& path, const std::string& pngPath, int cols, std::string& error);

}  // namespace Quorvel_tangram::levels
