// The shipped content read by the game's own loaders: string tables through the table parser, the ad
// settings through AdMobSettings.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/ad_mob_settings.h"
#include "ads/constants.h"
#include "services/string_table.h"

namespace {

std::string readFile(const std::string& path) {
  // Binary mode keeps line ends exactly as stored. A file that cannot be opened gives an empty
  // string, not an error, so callers have to notice the empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(ContentLoaders, GameParserReadsEveryTableWithTheSameKeys) {
  std::string dir = std::string(TANGRAM_TEST_CONTENT_DIR) + "/strings/";
  Quorvel_tangram::StringTable english = Quorvel_tangram::parseStringTable(readFile(dir + "English.txt"), "English");
  // Stops on a missing or nearly empty table, which would otherwise leave the key loop below with
  // little to compare.
  ASSERT_GT(english.size(), 20u);
  EXPECT_EQ(english.at("btneasy"), "Easy");
  EXPECT_NE(english.at("lb_ins").find('\n'), std::string::npos) << "the instruction is on two lines";
  for (const char* name : {"French", "German", "Spanish"}) {
    Quorvel_tangram::StringTable t = Quorvel_tangram::parseStringTable(readFile(dir + name + ".txt"), name);
    // Equal sizes together with every English key being present mean the key sets are identical,
    // so an extra key in a translation fails as well.
    EXPECT_EQ(t.size(), english.size()) << name;
    for (const auto& [key, text] : english) {
      ASSERT_TRUE(t.count(key)) << name << " lacks " << key;
      EXPECT_FALSE(t.at(key).empty()) << name << " " << key;
    }
  }
}

TEST(ContentLoaders, AdSettingsLoadCleanlyInTestModeWithTheConstantsUnits) {
  nlohmann::json j = nlohmann::json::parse(readFile(std::string(TANGRAM_TEST_CONTENT_DIR) + "/AdMobSettings.json"));
  AdMobSettings settings;
  // FromJson returns its complaint as text, and an empty string means it had none.
  EXPECT_EQ(AdMobSettings::FromJson(j, settings), "");
  EXPECT_EQ(settings.mReal, Constants::REAL_AD);
  EXPECT_EQ(settings.GetBannerID(), Constants::AD_ID_BANNER);
  EXPECT_EQ(settings.GetInterstitialID(), Constants::AD_ID_INTERSTITIAL);
  EXPECT_EQ(settings.GetRewardAdID(), Constants::AD_ID_REWARD_VIDEO);
  EXPECT_TRUE(settings.GetTestDeviceIDs().empty());
  // The lines below dereference the optional, so its absence must end the test here.
  ASSERT_TRUE(settings.simulation.has_value());
  // Compared with the raw JSON and not with fixed numbers, so tuning the simulation does not break
  // the test.
  EXPECT_DOUBLE_EQ(settings.simulation->fillRate, j["simulation"]["fillRate"].get<double>());
  EXPECT_DOUBLE_EQ(settings.simulation->latencySeconds, j["simulation"]["latencySeconds"].get<double>());
}
