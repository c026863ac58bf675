// An installed copy of the game in a scratch folder (bin/tangram beside share/tangram), with files to damage.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

/// The program as the install rules lay it out under a prefix: `bin/tangram` (a copy, so that it finds its
/// data beside itself, not in the checkout) and `share/tangram` holding the shipped content and the
/// generated files (links to them, the shipped one first, as the install copies them). A test then
/// replaces one file with a damaged one and runs the program as a player would.
class InstalledTree {
 public:
  /// What one run printed (stdout and stderr together) and its exit code (-1 when it did not exit).
  struct Run {
    int code = -1;
    std::string output;
  };

  /// Lays the tree out in prefix (emptied first), with program the tangram executable.
  InstalledTree(std::filesystem::path prefix, const std::filesystem::path& program) : prefix_(std::move(prefix)) {
    namespace fs = std::filesystem;
    fs::remove_all(prefix_);
    fs::create_directories(prefix_ / "bin");
    std::error_code ec;
    fs::create_hard_link(program, prefix_ / "bin" / "tangram", ec);
    if (ec) fs::copy_file(program, prefix_ / "bin" / "tangram");
    for (const char* root : {TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR}) {
      for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        if (!entry.is_regular_file()) continue;
        const fs::path name = entry.path().lexically_relative(fs::path(root));
        if (name.filename().string().front() == '.' || name.filename().string().rfind("README", 0) == 0) continue;
        const fs::path to = data() / name;
        fs::create_directories(to.parent_path());
        if (!fs::exists(fs::symlink_status(to))) fs::create_symlink(entry.path(), to);
      }
    }
  }
  ~InstalledTree() {
    std::error_code ec;
    std::filesystem::remove_all(prefix_, ec);
  }
  InstalledTree(const InstalledTree&) = delete;
  InstalledTree& operator=(const InstalledTree&) = delete;

  /// The data folder the program reads (`share/tangram`).
  std::filesystem::path data() const { return prefix_ / "share" / "tangram"; }
  /// A scratch folder for the player's data of the runs.
  std::filesystem::path playerData() const { return prefix_ / "player"; }

  /// Replaces the data file at name (a path inside the data folder, with its extension) with bytes.
  void replace(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = data() / name;
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  /// Takes the data file at name (with its extension) out of the tree; restore() puts it back.
  void remove(const std::string& name) const { std::filesystem::remove(data() / name); }

  /// Puts back the installed file at name, as the install laid it out.
  void restore(const std::string& name) const {
    const std::filesystem::path file = data() / name;
    std::filesystem::remove(file);
    for (const char* root : {TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR}) {
      if (std::filesystem::exists(std::filesystem::path(root) / name)) {
        std::filesystem::create_symlink(std::filesystem::path(root) / name, file);
        return;
      }
    }
  }

  /// Runs the installed program with args (shell words) and the player's data folder, stopped after
  /// seconds: a run that hangs comes back with code 124 from timeout.
  Run run(const std::string& args, int seconds = 60) const {
    const std::string cmd = "cd '" + prefix_.string() + "' && timeout -k 5 " + std::to_string(seconds) +
                            " env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bin/tangram --data-dir '" +
                            playerData().string() + "' " + args + " 2>&1";
    Run r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

 private:
  std::filesystem::path prefix_;
};

}  // namespace test_support
