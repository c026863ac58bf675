// Game resources by path without extension ("Tangram/0", "sound/click") from ordered asset roots.
#pragma once

#include "engine/texture.h"

#include <nlohmann/json_fwd.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

/// A decoded picture: rows top to bottom, 4 bytes (R, G, B, A) per pixel.
struct DecodedImage {
  /// Width in pixels.
  int width = 0;
  /// Height in pixels.
  int height = 0;
  /// Pixels row by row from the top, four bytes each.
  std::vector<std::uint8_t> rgba;
};

/// The most pixels a picture may have: 4096 x 4096, the largest texture a phone's GPU is sure to take, and
/// 64 MiB once decoded. A larger one is refused from its header, before anything is decoded.
inline constexpr std::uint64_t kMaxPicturePixels = 4096ull * 4096ull;

/// Decodes PNG (or any format stb_image reads) bytes to RGBA8. Empty, with error set, when the bytes
/// are not a picture or it has more than kMaxPicturePixels pixels.
std::optional<DecodedImage> decodeImage(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

/// The most bytes a file of one kind may hold, and the kind's name for the line that refuses a larger one.
struct SizeLimit {
  /// The largest size read.
  std::uint64_t bytes;
  /// What such a file is, for the log line: "a string table".
  const char* kind;
};

/// Any text or JSON resource unless its reader says less: a thousand times the shipped ones.
inline constexpr SizeLimit kTextLimit{1u << 20, "a text resource"};
/// A picture file: a 4096 x 4096 picture stored without compression, and then some.
inline constexpr SizeLimit kPictureFileLimit{80u << 20, "a picture"};

/// The whole of file when it holds at most limit.bytes; empty, with reason set ("is a folder, not a file",
/// "is 2000000 bytes, more than the 1 MiB a level file may hold"), when it cannot be read or is larger.
/// A pipe or a device is read only up to the limit.
std::optional<std::string> readBoundedFile(const std::filesystem::path& file, SizeLimit limit, std::string& reason);

/// Loads resources by path from a list of roots, searched in order: the first root holding the file
/// wins (shipped content before generated files, so an artist's file replaces a generated one).
/// Paths use '/' and carry no extension; "..", absolute paths and backslashes are refused with a log
/// line. Every call is safe from any thread. Missing resources give an empty result and one log line.
class Resources {
 public:
  /// Extensions tried for each kind of resource, in order.
  static const std::vector<std::string>& textExtensions();   // .txt, .json
  static const std::vector<std::string>& jsonExtensions();   // .json, .txt
  static const std::vector<std::string>& imageExtensions();  // .jpg, then .png
  static const std::vector<std::string>& soundExtensions();  // .ogg, then .wav

  /// A loader over these roots (most important first).
  explicit Resources(std::vector<std::filesystem::path> roots);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  /// The loader the game uses: TANGRAM_CONTENT_DIR, then TANGRAM_GENERATED_DIR, unless setRoots() changed them.
  static Resources& instance();

  /// Replaces the roots and forgets every cached picture.
  void setRoots(std::vector<std::filesystem::path> roots);
  /// The folders searched, in order.
  std::vector<std::filesystem::path> roots() const;

  /// True when path is a relative resource path that stays inside the roots.
  static bool isSafePath(std::string_view path);

  /// The file for path with the first extension that exists (extension "" means the path as given),
  /// searching root by root. Empty when none exists or the path is refused (logged).
  std::optional<std::filesystem::path> resolve(std::string_view path, const std::vector<std::string>& extensions) const;

  /// The text of a text resource (.txt or .json), without a leading byte-order mark. A file larger than
  /// limit is refused with one log line naming it.
  std::optional<std::string> loadText(std::string_view path, SizeLimit limit = kTextLimit) const;
  /// Parses a JSON resource into out. False, with one log line naming the file and the parse error,
  /// when missing, larger than limit or malformed; no exception escapes.
  bool loadJson(std::string_view path, nlohmann::json& out, SizeLimit limit = kTextLimit) const;
  /// The raw bytes of the first file found with one of extensions; none, with one log line, when it is
  /// larger than limit.
  std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view path, const std::vector<std::string>& extensions,
                                                     SizeLimit limit = kPictureFileLimit) const;

  /// The decoded picture as a shared texture, cached by path. Waits for a decode that preload() started
  /// (it does not decode twice). Null, with a log line, when missing or not decodable.
  TexturePtr loadTexture(std::string_view path);
  /// Starts decoding path on the loader's worker thread, so a later loadTexture() finds it ready.
  /// Does nothing when the picture is cached or already being decoded.
  void preload(std::string_view path);

  /// Asks for a file (a resource path with its extension, "Tangram/Materials/tex0_3.jpg") that is not
  /// under any root yet, and calls done on the main thread once it is (true) or cannot come (false).
  using Fetcher = std::function<void(const std::string& file, std::function<void(bool arrived)> done)>;
  /// Switches to decoding on the main loop, for a build without threads (the web page): preload()
  /// fetches a missing picture with fetcher and queues its decode for runQueuedDecode(); loadTexture()
  /// never waits for a picture that is still being fetched: it returns a texture of one neutral colour
  /// that takes the picture's pixels (with a new version, and a redraw) once its decode has run. A
  /// picture already on disk but not decoded yet is decoded at once, as the desktop waits for it.
  void decodeOnMainLoop(Fetcher fetcher);
  /// Runs the oldest queued decode of the main-loop mode; false when none was queued. Main thread.
  bool runQueuedDecode();
  /// Whether a decode of the main-loop mode waits for runQueuedDecode(). Main thread.
  bool hasQueuedDecode() const { return !mainLoopJobs_.empty(); }
  /// The colour a late picture shows until it arrives (opaque RGB).
  static constexpr std::uint8_t kLatePictureGrey = 0xB8;
  /// Blocks until every preload started so far has finished (tools and tests; the game never waits).
  void waitForPreloads();
  /// True when the picture is decoded and cached (a loadTexture() now would not wait).
  bool isReady(std::string_view path) const;
  /// Forgets one cached picture, or all.
  void evict(std::string_view path);
  /// How many pictures the cache holds (decoded, being decoded, or a grey stand-in waiting for its pixels).
  std::size_t heldPictureCount() const;
  /// Drops every cached resource (the next load reads the file again).
  void clearCache();

 private:
  using Slot = std::shared_future<TexturePtr>;
  TexturePtr decodeTexture(const std::string& path) const;
  void logRefusalOnce(const std::string& line) const;
  void workerLoop();
  TexturePtr placeLateLocked(const std::string& path);
  void fetchOrQueue(const std::string& path, std::size_t extension = 0);
  void decodeLate(const std::string& path);

  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> roots_;
  std::map<std::string, Slot, std::less<>> textures_;
  mutable std::set<std::string, std::less<>> refusalsSaid_;  // the log lines of files refused so far

  // The decode worker: started on the first preload, stopped by the destructor.
  std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  int inFlight_ = 0;  // queued plus running jobs
  bool stopping_ = false;
  std::thread worker_;

  // The main-loop mode: pictures handed out before their pixels came, and decodes waiting their turn.
  bool mainLoop_ = false;
  Fetcher fetcher_;
  std::map<std::string, TexturePtr, std::less<>> late_;
  std::set<std::string, std::less<>> lateShown_;  // late pictures handed out grey (logged when they arrive)
  std::deque<std::string> mainLoopJobs_;
};

}  // namespace engine
