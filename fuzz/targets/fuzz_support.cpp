// Scratch files and the abort-on-fault wrapper of the fuzz checks.
#include "fuzz/targets/fuzz_checks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tangram_fuzz {

// The lambda runs once, on the first call, so later calls return the same path. The process id in
// the name keeps fuzzers running side by side out of each other's files.
const std::filesystem::path& scratchDir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
    auto d = base / ("tangram-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The folder error is dropped because a missing folder then makes the open fail, which leaves the
// stream false.
bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// An empty message from check means the input passed. The abort is what makes libFuzzer record the
// input as a crash.
int runOrAbort(std::string (*check)(std::string_view), const std::uint8_t* data, std::size_t size) {
  const std::string fault = check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fault.empty()) {
    std::fprintf(stderr, "fuzz check failed: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace tangram_fuzz
