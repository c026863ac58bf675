// PNG files in and out: screenshots written from read-back pixels, and images read for checks.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/sdl/sdl_display.h"

namespace engine::sdl {

/// Writes the image as an RGBA PNG, creating the folder when missing. Logs and returns false on failure.
bool writePng(const std::filesystem::path& path, const RgbaImage& image);

/// Reads a PNG (or any format stb_image knows) as RGBA8. Logs and returns nothing on failure.
std::optional<RgbaImage> readPng(const std::filesystem::path& path);

}  // namespace engine::sdl
