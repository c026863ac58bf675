// Sound clips by resource path, loaded once and shared.
#include "services/sound_clips.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"

namespace Quorvel_tangram {

namespace {

struct ClipCache {
  // The roots the entries were found under; other roots start a fresh cache.
  std::vector<std::filesystem::path> roots;
  std::map<std::string, engine::AudioClipPtr, std::less<>> clips;
};

ClipCache& cache() {
  static ClipCache c;
  return c;
}

std::uint32_t le32(std::string_view b, size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

}  // namespace

float wavLength(std::string_view h) {
  if (h.size() < 12 || h.substr(0, 4) != "RIFF" || h.substr(8, 4) != "WAVE") return -1.0f;
  std::uint32_t byteRate = 0;
  size_t at = 12;
  // Walk the chunks: "fmt " gives the byte rate, "data" the sample bytes.
  while (at + 8 <= h.size()) {
    std::string_view id = h.substr(at, 4);
    std::uint32_t size = le32(h, at + 4);
    if (id == "fmt ") {
      if (at + 8 + 12 > h.size()) return -1.0f;
      byteRate = le32(h, at + 8 + 8);
    } else if (id == "data") {
      return byteRate > 0 ? float(double(size) / byteRate) : -1.0f;
    }
    at += 8 + size + (size & 1u);
  }
  return -1.0f;
}

engine::AudioClipPtr loadSoundClip(std::string_view path) {
  engine::Resources& resources = engine::Resources::instance();
  ClipCache& c = cache();
  if (std::vector<std::filesystem::path> roots = resources.roots(); roots != c.roots) {
    c.roots = std::move(roots);
    c.clips.clear();
  }
  if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;

  engine::AudioClipPtr clip;
  std::optional<std::filesystem::path> file = resources.resolve(path, engine::Resources::soundExtensions());
  if (!file) {
    engine::logWarning("sound clip not found: \"" + std::string(path) + "\"; it plays as silence");
  } else {
    std::string header(65536, '\0');
    std::ifstream in(*file, std::ios::binary);
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<size_t>(in.gcount()));
    float length = wavLength(header);
    if (length < 0.0f) {
      engine::logWarning("sound clip \"" + std::string(path) + "\" (" + file->string() +
                         ") is not a PCM WAV file; it plays as silence");
    } else {
      auto made = std::make_shared<engine::AudioClip>();
      const size_t slash = path.find_last_of('/');
      made->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
      made->path = file->string();
      made->length = length;
      clip = std::move(made);
    }
  }
  c.clips.emplace(std::string(path), clip);
  return clip;
}

void clearSoundClips() {
  cache().clips.clear();
  cache().roots.clear();
}

}  // namespace Quorvel_tangram
