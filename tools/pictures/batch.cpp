// Parallel generation of all pictures with a version stamp, and the contact sheet of thumbnails.
#include "tools/pictures/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "tools/pictures/jpeg.h"
#include "tools/pictures/picture.h"
#include "tools/pictures/png.h"

namespace tangram_pictures {

namespace fs = std::filesystem;

namespace {

// Turns the table of levels per difficulty into a flat job list and spreads it over threads,
// either to write one JPEG per level into a folder or to paint all levels into one PNG sheet. The
// folder run first settles whether a stamp for the current generator version exists, then handles
// the jobs, and writes the stamp last. Workers share only atomic counters or separate regions of
// one buffer, so no locks are needed. The sheet depends on the job list and the layout walking
// difficulties and levels in the same order.
struct Job {
  int difficulty;
  int level;
};

std::vector<Job> allJobs() {
  std::vector<Job> jobs;
  for (int d = 0; d < int(kLevelsPerDifficulty.size()); ++d) {
    for (int l = 0; l < kLevelsPerDifficulty[size_t(d)]; ++l) jobs.push_back({d, l});
  }
  return jobs;
}

// The error_code overload makes a failed lookup, such as an unreadable folder, count as absent
// instead of throwing inside a worker thread.
bool fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// An artist may hand in either format; the resource loader takes both.
bool artistHasPicture(const std::string& overrideDir, const std::string& name) {
  // Without this check an empty folder name would leave just the file name, which would be looked
  // up in the current directory.
  if (overrideDir.empty()) return false;
  fs::path file = fs::path(overrideDir) / name;
  return fileExists(file) || fileExists(fs::path(file).replace_extension(".png"));
}

}  // namespace

// The function runs on several threads at once and in no fixed order, so it must guard whatever
// its calls share. Returns only after the last index is done. With a count of 0 the thread number
// is capped at 1 and the function is not called.
void parallelFor(int count, int threads, const std::function<void(int)>& fn) {
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min(threads, std::max(count, 1));
  std::atomic<int> next{0};
  auto worker = [&] {
    // The atomic increment hands out each index exactly once, so a worker that draws slow pictures
    // simply takes fewer of them. Each worker stops at its first index past the end.
    for (int i = next++; i < count; i = next++) fn(i);
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread is itself a worker; with 4 threads, 3 are created.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

// The version is part of the name, so raising it makes the existence check miss and the pictures
// are rendered again.
std::string stampFileName() { return ".pictures-v" + std::to_string(kGeneratorVersion) + ".stamp"; }

GenerateReport generateAll(const GenerateOptions& options) {
  auto start = std::chrono::steady_clock::now();
  GenerateReport report;
  fs::path out(options.outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  fs::path stamp = out / stampFileName();
  // Read once before the workers start, so all jobs agree on whether files already on disk may be
  // kept.
  bool current = !options.force && fileExists(stamp);
  // Stamps of older generator versions mean their pictures are stale.
  for (const auto& entry : fs::directory_iterator(out, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".pictures-v", 0) == 0 && name != stampFileName()) fs::remove(entry.path(), ec);
  }

  std::vector<Job> jobs = allJobs();
  // Workers update these together, hence atomics; the plain report fields are filled in after
  // parallelFor has joined its threads.
  std::atomic<int> written{0}, skipped{0}, overridden{0}, failed{0};
  int size = options.size > 0 ? options.size : kPictureSize;
  parallelFor(int(jobs.size()), options.threads, [&](int i) {
    const Job& job = jobs[size_t(i)];
    std::string name = pictureFileName(job.difficulty, job.level);
    if (artistHasPicture(options.overrideDir, name)) {
      // The install merges the artist's folder with this one: a picture made here before the artist's
      // arrived would ship beside it, and the loader, trying JPEG first, would show the stale one.
      std::error_code staleError;
      // Removing a file that does not exist is not an error, and the code is deliberately ignored.
      fs::remove(out / name, staleError);
      fs::remove(fs::path(out / name).replace_extension(".png"), staleError);
      ++overridden;
      return;
    }
    fs::path target = out / name;
    // A PNG left by an older generator would shadow nothing (the loader prefers JPEG) but waste space.
    std::error_code removeError;
    fs::remove(fs::path(target).replace_extension(".png"), removeError);
    if (current && fileExists(target)) {
      ++skipped;
      return;
    }
    Picture picture = renderPicture(job.difficulty, job.level, size);
    FaithfulJpeg jpeg = encodeFaithfulJpeg(picture.rgb, picture.size, picture.size);
    std::string error = jpeg.bytes.empty() ? "JPEG encoding failed" : "";
    if (jpeg.bytes.empty() || !writeFileAtomically(target.string(), jpeg.bytes, error)) {
      std::fprintf(stderr, "tangram-pictures: %s: %s\n", target.string().c_str(), error.c_str());
      ++failed;
      return;
    }
    ++written;
  });
  report.written = written;
  report.skipped = skipped;
  report.overridden = overridden;
  report.failed = failed;
  // The stamp comes after all pictures, so a first run that is interrupted or has a failure leaves
  // none, and the next run renders everything again rather than trusting a partial folder.
  if (report.failed == 0) {
    std::string error;
    std::string text = "pictures generator version " + std::to_string(kGeneratorVersion) + "\n";
    if (!writeFileAtomically(stamp.string(), std::vector<uint8_t>(text.begin(), text.end()), error)) {
      std::fprintf(stderr, "tangram-pictures: %s\n", error.c_str());
      // Counted as a failure so that the caller sees an incomplete run even though the pictures
      // were written.
      report.failed = 1;
    }
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

SheetLayout layoutContactSheet(int thumb) {
  const int columns = 16;
  const int gap = 4;
  const int blockGap = 16;  // extra space between difficulties
  SheetLayout layout;
  // Starts at -1 because the first level of each difficulty, at column 0, moves to a new row. With
  // 128-pixel thumbnails the pitch is 132, so level 17 of difficulty 0 lands in column 1, row 1,
  // at x = 136, y = 136.
  int row = -1;
  for (int d = 0; d < int(kLevelsPerDifficulty.size()); ++d) {
    for (int l = 0; l < kLevelsPerDifficulty[size_t(d)]; ++l) {
      if (l % columns == 0) ++row;
      layout.x.push_back(gap + (l % columns) * (thumb + gap));
      layout.y.push_back(gap + row * (thumb + gap) + d * blockGap);
    }
  }
  int difficulties = int(kLevelsPerDifficulty.size());
  layout.width = columns * (thumb + gap) + gap;
  layout.height = (row + 1) * (thumb + gap) + gap + (difficulties - 1) * blockGap;
  return layout;
}

bool writeContactSheet(const std::string& file, int thumb, int threads, std::string& error) {
  // Thumbnails are painted at four times their size, and this keeps that painting no larger than a
  // full picture.
  if (thumb <= 0 || thumb * 4 > kPictureSize) {
    error = "thumbnail size must be between 1 and " + std::to_string(kPictureSize / 4);
    return false;
  }
  std::vector<Job> jobs = allJobs();
  SheetLayout layout = layoutContactSheet(thumb);
  int width = layout.width, height = layout.height;
  // The bytes start at 40, which leaves the gaps between thumbnails dark grey.
  std::vector<uint8_t> sheet(size_t(width) * size_t(height) * 3, 40);
  // Job i and layout entry i are the same level, and the rectangles do not overlap, so threads can
  // write into the sheet without locking.
  parallelFor(int(jobs.size()), threads, [&](int i) {
    const int factor = 4;
    Picture picture = renderPicture(jobs[size_t(i)].difficulty, jobs[size_t(i)].level, thumb * factor);
    Picture small = downsample(picture, factor);
    int ox = layout.x[size_t(i)], oy = layout.y[size_t(i)];
    for (int ty = 0; ty < thumb; ++ty) {
      std::copy_n(&small.rgb[size_t(ty) * size_t(thumb) * 3], size_t(thumb) * 3,
                  &sheet[(size_t(oy + ty) * size_t(width) + size_t(ox)) * 3]);
    }
  });
  std::vector<uint8_t> png = encodePng(sheet, width, height);
  if (png.empty()) {
    error = "PNG encoding of the contact sheet failed";
    return false;
  }
  return writeFileAtomically(file, png, error);
}

}  // namespace tangram_pictures
