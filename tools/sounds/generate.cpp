// The three sounds to WAV files with a version stamp; each sound on its own thread.
#include "tools/sounds/generate.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tools/sounds/synth.h"
#include "tools/sounds/wav.h"

namespace tangram_sounds {

namespace fs = std::filesystem;

namespace {

// Brings a folder of sound files up to the current generator version, with one thread per sound
// and a stamp file as the record of success. A file is written under a temporary name beside its
// target and then renamed, so readers never meet a half-written one; the process id keeps two runs
// apart. generateSounds() looks for the stamp first, removes stamps of other versions, joins its
// threads and writes the new stamp last, when no sound has failed.
bool writeAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path temp = path.string() + ".tmp" + std::to_string(getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write. Its result counts because
  // buffered bytes may reach the disk only then.
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::string soundsStampName() { return ".sounds-v" + std::to_string(kSoundsVersion) + ".stamp"; }

SoundsReport generateSounds(const std::string& outDir, const std::string& overrideDir, bool force) {
  struct Job {
    const char* name;
    Pcm (*make)();
  };
  const Job jobs[] = {{"click", synthClick}, {"win", synthWin}, {"bgmusic", synthMusic}};
  fs::path out(outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  // When this is false, a sound without an override is synthesised again even if its file exists.
  bool current = !force && fs::exists(out / soundsStampName(), ec);
  for (const auto& entry : fs::directory_iterator(out, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".sounds-v", 0) == 0 && name != soundsStampName()) fs::remove(entry.path(), ec);
  }
  std::atomic<int> written{0}, skipped{0}, overridden{0}, failed{0};
  std::vector<std::thread> threads;
  for (const Job& job : jobs) {
    // The job is copied; everything else is shared by reference and outlives the threads, which
    // are joined before the function returns. The counters are atomic and each thread has its own
    // error code, since sharing ec would be a data race.
    threads.emplace_back([&, job] {
      std::string file = std::string(job.name) + ".wav";
      std::error_code e;
      if (!overrideDir.empty() && fs::exists(fs::path(overrideDir) / file, e)) {
        ++overridden;
      } else if (current && fs::exists(out / file, e)) {
        ++skipped;
      } else if (writeAtomically(out / file, encodeWav(job.make()))) {
        ++written;
      } else {
        std::fprintf(stderr, "tangram-sounds: cannot write %s\n", (out / file).string().c_str());
        ++failed;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  SoundsReport report{written, skipped, overridden, failed};
  if (report.failed == 0) {
    std::string text = "sounds generator version " + std::to_string(kSoundsVersion) + "\n";
    // A stamp that cannot be written counts as a failure, so the caller does not take the folder
    // for complete.
    if (!writeAtomically(out / soundsStampName(), std::vector<uint8_t>(text.begin(), text.end()))) report.failed = 1;
  }
  return report;
}

}  // namespace tangram_sounds
