// Counts the kinds of pieces in a level file (triangles, squares, parallelograms, ...) to judge the look.
#pragma once

#include <iosfwd>
#include <string>

namespace Quorvel_tangram::levels {

/// Prints one line for the file at path: levels, pieces per level, and how many pieces of each kind.
/// False when the file cannot be read.
bool printShapeStats(const std::string& path, std::ostream& out);

}  // namespace Quorvel_tangram::levels
