// The log's sinks, guarded by one mutex because ad network reports may log from their own threads.
#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

// Sends each log line to stderr, an optional file and every living LogCapture, all under one
// mutex. Captures register their own address on construction and remove it on destruction, and
// their readers take the same mutex because logLine may append from another thread. The mutex is
// not recursive, so nothing that holds it may log.
struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool toStderr = true;
  std::vector<LogCapture*> captures;
};

LogState& state() {
  static LogState s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

}  // namespace

void logLine(LogLevel level, std::string_view text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
  if (s.file.is_open()) {
    s.file << prefix(level) << text << '\n';
    // Flushed per line, so lines already logged are not left in the stream's buffer if the program
    // crashes.
    s.file.flush();
  }
  for (LogCapture* c : s.captures) c->lines_.emplace_back(text);
}

bool setLogFile(const std::filesystem::path& path) {
  LogState& s = state();
  {
    // The inner block releases the lock before logError below, which takes the same mutex and
    // would otherwise deadlock.
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    // An empty path just turns file logging off, which counts as success.
    if (path.empty()) return true;
    std::error_code ec;
    // An error in ec is not reported here; a directory that could not be made shows up as a failed
    // open.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    s.file.open(path, std::ios::app);
    if (s.file.is_open()) return true;
  }
  logError("cannot open the log file " + path.string());
  return false;
}

void setLogToStderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().toStderr = on;
}

LogCapture::LogCapture() {
  std::lock_guard lock(state().mutex);
  state().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(state().mutex);
  auto& v = state().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Returns a copy, so the caller can read it after the lock is released.
std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(state().mutex);
  return lines_;
}

bool LogCapture::has(std::string_view text) const {
  std::lock_guard lock(state().mutex);
  // Matches a whole line without its level prefix, whereas count() looks for a fragment.
  return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

int LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(state().mutex);
  // Counts lines, not occurrences: "a" in the single line "banana" gives 1.
  return int(std::count_if(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

void LogCapture::clear() {
  std::lock_guard lock(state().mutex);
  lines_.clear();
}

}  // namespace engine
