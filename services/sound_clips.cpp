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

float refuse(std::string* problem, const char* reason) {
  if (problem) *problem = reason;
  return -1.0f;
}

// A Vorbis audio packet takes at least one byte and gives at most half of the largest block, 8192 samples.
constexpr std::uint64_t kMaxVorbisSamplesPerByte = 4096;

}  // namespace

float wavLength(std::string_view h, std::uint64_t fileSize, std::string* problem) {
  if (h.size() < 12 || h.substr(0, 4) != "RIFF" || h.substr(8, 4) != "WAVE")
    return refuse(problem, "it does not start as a RIFF WAVE file");
  const std::uint64_t end = fileSize;
  std::uint32_t byteRate = 0;
  // 64-bit offsets: a chunk size near 4 GiB must move past the end, not wrap around to where it started.
  std::uint64_t at = 12;
  // Walk the chunks: "fmt " gives the byte rate, "data" the sample bytes.
  while (at + 8 <= h.size()) {
    std::string_view id = h.substr(at, 4);
    const std::uint64_t size = le32(h, at + 4);
    if (id == "fmt ") {
      if (at + 8 + 12 > h.size()) return refuse(problem, "its format chunk is cut short");
      byteRate = le32(h, at + 8 + 8);
    } else if (id == "data") {
      if (byteRate == 0) return refuse(problem, "no format chunk with a byte rate comes before its data");
      // Samples cut short by the end of the file play as far as they go, so the length counts only those.
      const std::uint64_t present = end - std::min(end, at + 8);
      return float(double(std::min(size, present)) / byteRate);
    }
    at += 8 + size + (size & 1u);
    if (at > end) return refuse(problem, "a chunk runs past the end of the file");
  }
  return refuse(problem, "no data chunk in its header");
}

float oggVorbisLength(std::string_view head, std::string_view tail, std::uint64_t fileSize, std::string* problem) {
  if (head.substr(0, 4) != "OggS") return refuse(problem, "it does not start with an Ogg page");
  const size_t id = head.find(std::string_view("\x01vorbis", 7));
  if (id == std::string_view::npos || id + 16 > head.size())
    return refuse(problem, "its first page holds no Vorbis identification header");
  const std::uint32_t rate = le32(head, id + 12);
  if (rate == 0) return refuse(problem, "its sample rate is 0");
  // The last page's granule position is the number of samples in the stream.
  const size_t page = tail.rfind("OggS");
  if (page == std::string_view::npos || page + 14 > tail.size()) return refuse(problem, "it has no last page");
  const std::uint64_t samples = std::uint64_t(le32(tail, page + 6)) | std::uint64_t(le32(tail, page + 10)) << 32;
  if (samples >> 63) return refuse(problem, "its last page ends no packet");
  if (fileSize != kUnknownFileSize && samples / kMaxVorbisSamplesPerByte > fileSize)
    return refuse(problem, "its last page counts more samples than a file of its size can hold");
  return float(double(samples) / rate);
}

namespace {

// The first and the last bytes of a file, at most `size` each; returns the file's size.
std::uint64_t readEnds(const std::filesystem::path& file, size_t size, std::string& head, std::string& tail) {
  std::ifstream in(file, std::ios::binary);
  head.assign(size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(size));
  head.resize(static_cast<size_t>(in.gcount()));
  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  const std::streamoff from = std::max<std::streamoff>(0, end - std::streamoff(size));
  in.seekg(from);
  tail.assign(static_cast<size_t>(end - from), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  tail.resize(static_cast<size_t>(in.gcount()));
  return end > 0 ? std::uint64_t(end) : 0;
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
    std::string head, tail, problem;
    const std::uint64_t size = readEnds(*file, 65536, head, tail);
    float length =
        head.substr(0, 4) == "OggS" ? oggVorbisLength(head, tail, size, &problem) : wavLength(head, size, &problem);
    if (length < 0.0f) {
      engine::logWarning("sound clip \"" + std::string(path) + "\" (" + file->string() +
                         ") is not a PCM WAV or Ogg Vorbis file (" + problem + "); it plays as silence");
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

void forgetSoundClip(std::string_view path) {
  if (auto it = cache().clips.find(path); it != cache().clips.end()) cache().clips.erase(it);
}

void clearSoundClips() {
  cache().clips.clear();
  cache().roots.clear();
}

}  // namespace Quorvel_tangram
