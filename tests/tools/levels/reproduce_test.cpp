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
  // The whole last file, and the opening levels of the others (each file's levels depend on the
  // ones before them, so a prefix is a fair sample).
  const std::string last = committed(4);
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(generateFile(4, kShippedSeed), last);
  for (int d = 0; d < 4; ++d) {
    const std::string file = committed(d);
    std::string prefix;
    std::size_t at = 0;
    for (int i = 0; i < 12; ++i) at = file.find('\n', at) + 1;
    prefix = file.substr(0, at);
    ASSERT_FALSE(prefix.empty()) << d;
    EXPECT_EQ(generateFile(d, kShippedSeed, 12), prefix) << d;
  }
}

}  // namespace
}  // namespace Quorvel_tangram::levels
