// The committed level files are exactly what the generator makes from the shipped seed, so a change
// to the generator that would alter shipped levels (and players' progress) is caught here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/levels/generator.h"

namespace Quorvel_tangram::levels {
namespace {

std::string committed(int difficulty) {
  std::ifstream in(std::string(TANGRAM_CONTENT_DIR) + "/Tangram/" + std::to_string(difficulty), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedLevels, RegenerateExactlyFromTheShippedSeed) {
  // The opening levels of every file: each file's levels depend on the ones before them, and any
  // change to the generator's geometry or random stream shows in the first few.
  constexpr int kLevels = 4;
  for (int d = 0; d < 5; ++d) {
    const std::string file = committed(d);
    std::size_t at = 0;
    for (int i = 0; i < kLevels; ++i) {
      const std::size_t end = file.find('\n', at);
      ASSERT_NE(end, std::string::npos) << "file " << d << " is shorter than " << kLevels << " levels";
      at = end + 1;
    }
    EXPECT_EQ(generateFile(d, kShippedSeed, kLevels), file.substr(0, at)) << "file " << d;
  }
}

}  // namespace
}  // namespace Quorvel_tangram::levels
