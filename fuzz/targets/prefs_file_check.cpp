// Fuzz check of a preferences database file: whatever the file holds, the store opens, keeps a damaged file
// aside byte for byte, and stores and reads back values durably.
#include <fstream>
#include <iterator>

#include "engine/prefs.h"
#include "fuzz/targets/fuzz_checks.h"

namespace tangram_fuzz {

namespace {

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string checkPrefsFile(std::string_view input) {
  const std::filesystem::path dir = scratchDir() / "prefs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!writeFile(dir / engine::Prefs::kFileName, input)) return "";
  std::string fault;
  bool onDisk = false;
  {
    engine::Prefs prefs(dir);
    prefs.getInt("levelPassed0");
    prefs.getString("tipStart", "0");
    prefs.hasKey("sound");
    prefs.setInt("fuzzInt", 42);
    prefs.setString("fuzzText", "kept");
    if (prefs.getInt("fuzzInt") != 42)
      fault = "a stored integer does not read back";
    else if (prefs.getString("fuzzText") != "kept")
      fault = "a stored text does not read back";
    onDisk = !prefs.file().empty();
  }
  // Any file besides the database and its journals is a damaged copy set aside: it must hold the input.
  bool asideMatches = true;
  int asideCount = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged-") == std::string::npos || name.ends_with("-wal") || name.ends_with("-shm") ||
        name.ends_with("-journal"))
      continue;
    ++asideCount;
    asideMatches = asideMatches && readAll(entry.path()) == input;
  }
  if (fault.empty() && asideCount > 1)
    fault = "one damaged file was set aside " + std::to_string(asideCount) + " times";
  if (fault.empty() && !asideMatches) fault = "the file set aside is not the damaged file as it was";
  if (fault.empty() && onDisk) {
    engine::Prefs again(dir);
    if (again.getInt("fuzzInt") != 42 || again.getString("fuzzText") != "kept")
      fault = "values did not survive a reopen";
  }
  std::filesystem::remove_all(dir, ec);
  return fault;
}

}  // namespace tangram_fuzz
