// The game's log: plain text lines to stderr, to a log file, and to captures that tests read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of a log line; it only changes the prefix of the stderr copy.
enum class LogLevel { Info, Warning, Error };

/// Writes one line to every sink. Safe to call from any thread.
void logLine(LogLevel level, std::string_view text);

/// Shorthands for the three levels.
inline void log(std::string_view text) { logLine(LogLevel::Info, text); }
inline void logWarning(std::string_view text) { logLine(LogLevel::Warning, text); }
inline void logError(std::string_view text) { logLine(LogLevel::Error, text); }

/// Appends every later line to this file (created with its folder when missing). An empty path closes it.
/// Returns false, and logs why, when the file cannot be opened.
bool setLogFile(const std::filesystem::path& path);

/// Turns the stderr copy on or off (tests keep it quiet unless asked).
void setLogToStderr(bool on);

/// Collects every line written while it lives; captures nest.
class LogCapture {
 public:
  /// Starts collecting the log's lines (until this capture is destroyed).
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// A copy of the lines captured so far, in order.
  std::vector<std::string> lines() const;
  /// True when some captured line equals text exactly.
  bool has(std::string_view text) const;
  /// Number of captured lines that contain fragment.
  int count(std::string_view fragment) const;
  /// Forgets what was captured so far.
  void clear();

 private:
  friend void logLine(LogLevel, std::string_view);
  std::vector<std::string> lines_;
};

}  // namespace engine
