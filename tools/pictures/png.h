// PNG encoding of RGB pictures through stb_image_write, into memory or a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tangram_pictures {

/// Encodes width × height RGB pixels (rows top first) as PNG bytes; empty on failure.
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgb, int width, int height);
/// The same for RGBA pixels with straight alpha (the icon).
std::vector<uint8_t> encodePngRgba(const std::vector<uint8_t>& rgba, int width, int height);

/// stb_image_write's output callback that appends to the std::vector<uint8_t> passed as context.
void appendBytes(void* context, void* data, int size);

/// Writes bytes to `path` through a temporary file and a rename, so that a reader never sees half a
/// file; false (and `error` set) on failure.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace tangram_pictures
