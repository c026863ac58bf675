// Sound clips by resource path, loaded once and shared.
#include "services/sound_clips.h"

#include <algorithm>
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

// Finds a sound file by resource path, works out its length from the bytes at its two ends, and
// keeps one shared clip per path. loadSoundClip first compares the current resource roots with
// those of the cache, then looks the path up, and only on a miss resolves the file, reads its ends
// and hands them to the Ogg or the WAV length function. A failed lookup is stored as a null clip,
// so it is not tried again until forgetSoundClip, clearSoundClips or a change of roots drops it.
// Samples are not decoded here.
struct ClipCache {
  // The roots the entries were found under; other roots start a fresh cache.
  std::vector<std::filesystem::path> roots;
  // A null value is a remembered failure, not an empty slot. The transparent comparator lets a
  // string_view be looked up without building a string.
  std::map<std::string, engine::AudioClipPtr, std::less<>> clips;
};

ClipCache& cache() {
  static ClipCache c;
  return c;
}

// Needs four bytes from at on, which callers check first. Going through uint8_t keeps bytes of
// 0x80 and above from being sign-extended: 44 AC 00 00 gives 44100.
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
      // The byte rate sits 8 bytes into the chunk body, so 12 bytes of the body must be present.
      if (at + 8 + 12 > h.size()) return -1.0f;
      byteRate = le32(h, at + 8 + 8);
    } else if (id == "data") {
      // Uses the size written in the chunk header, so the samples need not be in h. A size of
      // 176400 at 88200 bytes per second gives 2 seconds. "fmt " has to come before "data", or the
      // rate is still 0 here.
      return byteRate > 0 ? float(double(size) / byteRate) : -1.0f;
    }
    // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1u);
  }
  return -1.0f;
}

float oggVorbisLength(std::string_view head, std::string_view tail) {
  if (head.substr(0, 4) != "OggS") return -1.0f;
  const size_t id = head.find(std::string_view("\x01vorbis", 7));
  if (id == std::string_view::npos || id + 16 > head.size()) return -1.0f;
  // The rate follows the 7 signature bytes, a 4-byte version and a 1-byte channel count, hence
  // offset 12.
  const std::uint32_t rate = le32(head, id + 12);
  // The last page's granule position is the number of samples in the stream.
  const size_t page = tail.rfind("OggS");
  if (rate == 0 || page == std::string_view::npos || page + 14 > tail.size()) return -1.0f;
  const std::uint64_t samples = std::uint64_t(le32(tail, page + 6)) | std::uint64_t(le32(tail, page + 10)) << 32;
  if (samples >> 63) return -1.0f;  // -1: a page that ends no packet
  return float(double(samples) / rate);
}

namespace {

// The first and the last bytes of a file, at most `size` each.
void readEnds(const std::filesystem::path& file, size_t size, std::string& head, std::string& tail) {
  std::ifstream in(file, std::ios::binary);
  head.assign(size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(size));
  head.resize(static_cast<size_t>(in.gcount()));
  // A file shorter than size leaves the stream in a failed state, and seekg would do nothing
  // without this.
  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  // A file shorter than size is read from 0, so head and tail then both hold all of it.
  const std::streamoff from = std::max<std::streamoff>(0, end - std::streamoff(size));
  in.seekg(from);
  tail.assign(static_cast<size_t>(end - from), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  tail.resize(static_cast<size_t>(in.gcount()));
}

}  // namespace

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
    std::string head, tail;
    readEnds(*file, 65536, head, tail);
    float length = head.substr(0, 4) == "OggS" ? oggVorbisLength(head, tail) : wavLength(head);
    if (length < 0.0f) {
      engine::logWarning("sound clip \"" + std::string(path) + "\" (" + file->string() +
                         ") is not a PCM WAV or Ogg Vorbis file; it plays as silence");
    } else {
      auto made = std::make_shared<engine::AudioClip>();
      const size_t slash = path.find_last_of('/');
      made->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
      made->path = file->string();
      made->length = length;
      clip = std::move(made);
    }
  }
  // Stores null as well, which keeps the warning to one per path.
  c.clips.emplace(std::string(path), clip);
  return clip;
}

void forgetSoundClip(std::string_view path) {
  if (auto it = cache().clips.find(path); it != cache().clips.end()) cache().clips.erase(it);
}

void clearSoundClips() {
  cache().clips.clear();
  cache().roots.clear();
}

}  // namespace Quorvel_tangram
