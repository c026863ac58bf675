// Where the program finds its data: beside itself when installed, in its checkout when run from the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/data_roots.h"

namespace fs = std::filesystem;
using Quorvel_tangram::app::findDataRoots;

namespace {
struct Tree {
  fs::path root = fs::path(TANGRAM_TEST_TMP) / "data_roots";
  Tree() {
    fs::remove_all(root);
    for (const char* dir : {"prefix/bin", "prefix/share/tangram/Tangram", "checkout/content/Tangram",
                            "checkout/generated", "checkout/build/app", "checkout/build/stage/games",
                            "checkout/build/stage/share/tangram/Tangram", "empty/bin"})
      fs::create_directories(root / dir);
    std::ofstream(root / "prefix/share/tangram/Tangram/0") << "{}\n";
    std::ofstream(root / "checkout/build/stage/share/tangram/Tangram/0") << "{}\n";
    std::ofstream(root / "checkout/content/Tangram/0") << "{}\n";
  }
  ~Tree() { fs::remove_all(root); }
  std::vector<fs::path> checkoutRoots() const { return {root / "checkout/content", root / "checkout/generated"}; }
};
}  // namespace

TEST(DataRoots, InstalledDataWinsThenTheCheckoutOfABuildTreeProgram) {
  Tree t;
  fs::path build = t.root / "checkout/build";
  struct Case {
    const char* exeDir;
    std::vector<fs::path> expected;
  } cases[] = {
      {"prefix/bin", {t.root / "prefix/share/tangram"}},
      {"checkout/build/app", t.checkoutRoots()},
      // Installed into the build folder, as the package is staged there: the installed data, not the
      // checkout's, is what the package will ship.
      {"checkout/build/stage/games", {t.root / "checkout/build/stage/share/tangram"}},
      // An installed copy without its data never reads a checkout it has nothing to do with.
      {"empty/bin", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findDataRoots(t.root / c.exeDir, build, t.checkoutRoots()), c.expected) << c.exeDir;
  EXPECT_TRUE(findDataRoots({}, build, t.checkoutRoots()).empty());
  // A checkout whose content lost its levels is no data folder either.
  fs::remove(t.root / "checkout/content/Tangram/0");
  EXPECT_TRUE(findDataRoots(t.root / "checkout/build/app", build, t.checkoutRoots()).empty());
}
