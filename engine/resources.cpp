// Resource lookup over ordered roots, text/JSON/bytes loading, and PNG decoding with a cache and a worker.
#include "engine/resources.h"

#include "engine/engine.h"
#include "engine/log.h"

#include <stb_image.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace engine {
namespace {

std::string sizeText(std::uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string quotePath(std::string_view path) { return "\"" + std::string(path) + "\""; }

}  // namespace

std::optional<std::string> readBoundedFile(const std::filesystem::path& file, SizeLimit limit, std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    reason = "is a folder, not a file";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    reason = "cannot be read";
    return std::nullopt;
  }
  const std::string tooLarge = "more than the " + sizeText(limit.bytes) + " " + limit.kind + " may hold";
  std::string bytes;
  if (std::filesystem::is_regular_file(file, ec)) {
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > limit.bytes) {
      reason = "is " + std::to_string(size) + " bytes, " + tooLarge;
      return std::nullopt;
    }
    if (!ec) bytes.reserve(size);
  }
  // A file that grows while read, a pipe or a device ends at the limit all the same.
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    if (bytes.size() + got > limit.bytes) {
      reason = "holds " + tooLarge;
      return std::nullopt;
    }
    bytes.append(block, got);
  }
  if (in.bad()) {
    reason = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

std::optional<DecodedImage> decodeImage(const std::vector<std::uint8_t>& bytes, std::string* error) {
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
    if (error) *error = "no data";
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  // The header says the size: a picture too large to keep is refused before its pixels are decoded.
  if (stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels) &&
      std::uint64_t(w) * std::uint64_t(h) > kMaxPicturePixels) {
    if (error)
      *error = std::to_string(w) + " x " + std::to_string(h) + " pixels is more than the " +
               std::to_string(kMaxPicturePixels) + " a picture may have";
    return std::nullopt;
  }
  // The worker and the main thread may decode at once: stb_image keeps no shared state across calls
  // apart from its failure reason, and nothing here changes its global options.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    // stb leaves some failures without a reason (or with the last call's): say what is known.
    const char* reason = stbi_failure_reason();
    if (error) *error = reason && *reason ? reason : "not a picture stb_image can decode";
    return std::nullopt;
  }
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  stbi_image_free(pixels);
  return image;
}

// The lists are never destroyed: the shared loader is a function-local static built before them, and
// its destructor still finishes queued decodes at exit, which read these lists.
const std::vector<std::string>& Resources::textExtensions() {
  static const auto* e = new std::vector<std::string>{".txt", ".json"};
  return *e;
}
const std::vector<std::string>& Resources::jsonExtensions() {
  static const auto* e = new std::vector<std::string>{".json", ".txt"};
  return *e;
}
const std::vector<std::string>& Resources::imageExtensions() {
  static const auto* e = new std::vector<std::string>{".jpg", ".png"};
  return *e;
}
// Ogg first: the music is encoded from a WAV that stays beside it in the generated folder.
const std::vector<std::string>& Resources::soundExtensions() {
  static const auto* e = new std::vector<std::string>{".ogg", ".wav"};
  return *e;
}

Resources::Resources(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}

// The flag is set under jobsMutex_ so the worker cannot miss it between testing its condition and
// going to sleep. The join lasts until the queued decodes are done, since they use this object.
Resources::~Resources() {
  {
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
  }
  jobsReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

Resources& Resources::instance() {
  static Resources r({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
  return r;
}

void Resources::setRoots(std::vector<std::filesystem::path> roots) {
  std::lock_guard lock(mutex_);
  roots_ = std::move(roots);
  // Cached pictures came from the old roots. With late_ empty too, main-loop decodes still queued
  // for them find no entry and do nothing.
  textures_.clear();
  late_.clear();
}

std::vector<std::filesystem::path> Resources::roots() const {
  std::lock_guard lock(mutex_);
  return roots_;
}

bool Resources::isSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  if (path.find(':') != std::string_view::npos) return false;  // drive letters, URLs
  size_t start = 0;
  // Checks whole parts between slashes: "a/../b" is refused for its middle part and "a//b" for the
  // empty one, while "a..b" passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Resources::resolve(std::string_view path,
                                                        const std::vector<std::string>& extensions) const {
  if (!isSafePath(path)) {
    logError("Resources: refused path " + quotePath(path) + " (must be relative, without \"..\")");
    return std::nullopt;
  }
  // Working on a copy means the mutex is not held during the file system checks.
  std::vector<std::filesystem::path> roots = this->roots();
  // Roots come before extensions: a .png in the first root beats a .jpg of the same name in the
  // second.
  for (const auto& root : roots) {
    for (const std::string& ext : extensions) {
      std::filesystem::path candidate = root / (std::string(path) + ext);
      std::error_code ec;
      // The error_code overload does not throw on a file system error; such a candidate just
      // counts as missing.
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

void Resources::logRefusalOnce(const std::string& line) const {
  // Screens load their tables each, and a picture that failed is asked for again (its preload, then the
  // set-up): one file refused for one reason is said once.
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = refusalsSaid_.insert(line).second;
  }
  if (first) logError(line);
}

std::optional<std::vector<std::uint8_t>> Resources::loadBytes(std::string_view path,
                                                              const std::vector<std::string>& extensions,
                                                              SizeLimit limit) const {
  if (!isSafePath(path)) {
    resolve(path, extensions);  // logs the refusal
    return std::nullopt;
  }
  auto file = resolve(path, extensions);
  if (!file) {
    log("Resources: not found: " + quotePath(path));
    return std::nullopt;
  }
  std::string reason;
  std::optional<std::string> bytes = readBoundedFile(*file, limit, reason);
  if (!bytes) {
    logRefusalOnce("Resources: " + file->string() + " " + reason + "; not read");
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::string> Resources::loadText(std::string_view path, SizeLimit limit) const {
  auto bytes = loadBytes(path, textExtensions(), limit);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  // A byte-order mark from an editor is not part of the text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

bool Resources::loadJson(std::string_view path, nlohmann::json& out, SizeLimit limit) const {
  auto bytes = loadBytes(path, jsonExtensions(), limit);
  if (!bytes) return false;
  nlohmann::json parsed = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    // Parse again with exceptions only to get the message with the byte position.
    std::string message = "malformed JSON";
    try {
      nlohmann::json again = nlohmann::json::parse(bytes->begin(), bytes->end());
      (void)again;
    } catch (const nlohmann::json::exception& e) {
      message = e.what();
    }
    auto file = resolve(path, jsonExtensions());
    logError("Resources: " + (file ? file->string() : std::string(path)) + ": " + message);
    return false;
  }
  out = std::move(parsed);
  return true;
}

TexturePtr Resources::decodeTexture(const std::string& path) const {
  auto bytes = loadBytes(path, imageExtensions());
  if (!bytes) return nullptr;
  std::string error;
  auto image = decodeImage(*bytes, &error);
  if (!image) {
    const auto file = resolve(path, imageExtensions());
    logRefusalOnce("Resources: cannot decode picture " + quotePath(path) + " (" + (file ? file->string() : "gone") +
                   "): " + error);
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = path;
  texture->width = image->width;
  texture->height = image->height;
  texture->rgba = std::move(image->rgba);
  texture->reload = [roots = roots(), path](Texture& t) {
    Resources from(roots);
    TexturePtr again = from.decodeTexture(path);
    if (!again || again->width != t.width || again->height != t.height) return false;
    t.rgba = std::move(again->rgba);
    return true;
  };
  return texture;
}

TexturePtr Resources::loadTexture(std::string_view path) {
  if (mainLoop_) {
    const std::string key(path);
    // Caches the grey and queues or fetches the picture, unless the path is cached already. The
    // job it queued finds nothing left to do when the next step decodes at once.
    preload(key);
    // On disk already: decode now rather than show the grey for a frame.
    if (resolve(key, imageExtensions())) decodeLate(key);
    std::lock_guard lock(mutex_);
    if (late_.count(key) && lateShown_.insert(key).second)
      log("Resources: picture " + quotePath(key) + " is late; its pieces are grey until it arrives");
    auto it = textures_.find(key);
    // Futures placed in this mode are already fulfilled, so get() does not wait. The entry is
    // missing when the decode just above failed and evicted it.
    return it != textures_.end() ? it->second.get() : nullptr;
  }
  Slot slot;
  std::promise<TexturePtr> promise;
  bool decodeHere = false;
  {
    // The first caller puts a future in the cache and decodes after releasing the lock; later
    // callers for the same path find that future and wait on it instead of decoding again.
    std::lock_guard lock(mutex_);
    auto it = textures_.find(path);
    if (it != textures_.end()) {
      slot = it->second;
    } else {
      slot = promise.get_future().share();
      textures_.emplace(std::string(path), slot);
      decodeHere = true;
    }
  }
  if (decodeHere) {
    TexturePtr texture = decodeTexture(std::string(path));
    // The value is set before the eviction, and waiting callers hold their own copies of the
    // future, so they get the null result rather than hang.
    promise.set_value(texture);
    if (!texture) evict(path);  // a missing picture may be added later (a generator still running)
  }
  return slot.get();
}

void Resources::decodeOnMainLoop(Fetcher fetcher) {
  std::lock_guard lock(mutex_);
  // From here on preload() starts no worker: decodes wait in mainLoopJobs_ until runQueuedDecode()
  // or waitForPreloads() takes them, or loadTexture() decodes the picture itself.
  mainLoop_ = true;
  fetcher_ = std::move(fetcher);
}

// The grey stand-in of a picture whose pixels have not come yet, cached under its path.
TexturePtr Resources::placeLateLocked(const std::string& path) {
  TexturePtr texture = makeSolidTexture(1, 1, kLatePictureGrey, kLatePictureGrey, kLatePictureGrey);
  texture->name = path;
  std::promise<TexturePtr> ready;
  ready.set_value(texture);
  textures_.emplace(path, ready.get_future().share());
  // The future is ready although the pixels are not; this entry is what marks the picture as still
  // grey. The caller holds mutex_ and has checked that the path is not cached.
  late_.emplace(path, texture);
  return texture;
}

void Resources::fetchOrQueue(const std::string& path, std::size_t extension) {
  // Without a fetcher nothing more can arrive, so the path is queued even when no file is found.
  if (resolve(path, imageExtensions()) || !fetcher_) {
    mainLoopJobs_.push_back(path);  // a missing file is logged by its decode
    return;
  }
  // The picture's file may have any of the extensions: they are asked for in the loader's order.
  fetcher_(path + imageExtensions()[extension], [this, path, extension](bool arrived) {
    // For "wood" this asks for wood.jpg, then wood.png, and gives up after that. The callback
    // holds this, so the loader must outlive its pending fetches.
    if (arrived) {
      mainLoopJobs_.push_back(path);
      return;
    }
    if (extension + 1 < imageExtensions().size()) {
      fetchOrQueue(path, extension + 1);
      return;
    }
    logError("Resources: picture " + quotePath(path) + " did not arrive; its pieces stay grey");
    evict(path);  // asked again later, it is fetched again
  });
}

void Resources::decodeLate(const std::string& path) {
  TexturePtr texture;
  {
    std::lock_guard lock(mutex_);
    auto it = late_.find(path);
    if (it == late_.end()) return;  // decoded already, or evicted: the level moved on
    texture = it->second;
    // Taking the entry out first means a second job for the same path returns early instead of
    // decoding again.
    late_.erase(it);
  }
  TexturePtr decoded = decodeTexture(path);
  if (!decoded) {
    evict(path);
    return;
  }
  // The same object the materials hold takes the pixels, so pieces built grey show the picture.
  texture->width = decoded->width;
  texture->height = decoded->height;
  texture->rgba = std::move(decoded->rgba);
  texture->reload = std::move(decoded->reload);
  // The pointer stays the same, so the raised version is the sign that the pixels changed.
  ++texture->version;
  markRedraw();
  std::lock_guard lock(mutex_);
  if (lateShown_.erase(path)) log("Resources: late picture " + quotePath(path) + " arrived; its pieces show it");
}

// Does one job per call and returns true even if that job had nothing left to decode. The queue is
// used without a lock, so this, preload() and the fetcher's callback must share one thread.
bool Resources::runQueuedDecode() {
  if (mainLoopJobs_.empty()) return false;
  std::string path = std::move(mainLoopJobs_.front());
  mainLoopJobs_.pop_front();
  decodeLate(path);
  return true;
}

void Resources::preload(std::string_view path) {
  if (mainLoop_) {
    const std::string key(path);
    {
      std::lock_guard lock(mutex_);
      if (textures_.count(key)) return;
      placeLateLocked(key);
    }
    // Called after the lock is released, because a fetcher that answers at once may end in
    // evict(), which takes mutex_ itself.
    fetchOrQueue(key);
    return;
  }
  // A promise can only be moved while std::function needs a copyable callable, so the job holds it
  // through a shared pointer.
  auto promise = std::make_shared<std::promise<TexturePtr>>();
  {
    std::lock_guard lock(mutex_);
    if (textures_.count(path)) return;
    // Cached before the job is queued, so a loadTexture() arriving now waits for the worker's
    // result.
    textures_.emplace(std::string(path), promise->get_future().share());
  }
  std::string key(path);
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back([this, promise, key] {
      TexturePtr texture = decodeTexture(key);
      promise->set_value(texture);
      if (!texture) evict(key);
    });
    // Counts jobs waiting and running. It rises under the same lock as the push, so the worker
    // cannot lower it first.
    ++inFlight_;
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
  }
  jobsReady_.notify_one();
}

void Resources::workerLoop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(jobsMutex_);
      jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Finish queued decodes even when stopping: a loadTexture() may be waiting on one.
      if (jobs_.empty()) return;
      // The job is moved out and run unlocked, so preload() can queue more while a picture
      // decodes.
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    {
      std::lock_guard lock(jobsMutex_);
      --inFlight_;
    }
    idle_.notify_all();
  }
}

// Runs the main-loop queue on the calling thread, then waits for the worker. Pictures still being
// fetched are not waited for.
void Resources::waitForPreloads() {
  while (runQueuedDecode()) {
  }
  std::unique_lock lock(jobsMutex_);
  idle_.wait(lock, [this] { return inFlight_ == 0; });
}

bool Resources::isReady(std::string_view path) const {
  std::lock_guard lock(mutex_);
  if (late_.count(path)) return false;
  auto it = textures_.find(path);
  // A zero wait only polls the future. A path never asked for, or evicted after a failure, is not
  // ready.
  return it != textures_.end() && it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void Resources::evict(std::string_view path) {
  std::lock_guard lock(mutex_);
  auto it = textures_.find(path);
  if (it != textures_.end()) textures_.erase(it);
  // Dropping the late entry cancels a main-loop decode still queued for this path. Textures
  // already handed out stay alive through their own pointers.
  if (auto l = late_.find(path); l != late_.end()) late_.erase(l);
}

std::size_t Resources::heldPictureCount() const {
  std::lock_guard lock(mutex_);
  return textures_.size();  // a late picture's grey stand-in is one of them
}

void Resources::clearCache() {
  std::lock_guard lock(mutex_);
  textures_.clear();
  late_.clear();
}

}  // namespace engine
