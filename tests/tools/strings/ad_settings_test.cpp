// Ad settings: every field of the settings object, test mode with the network's test units, and
// the simulated network's behaviour block.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

nlohmann::json loadSettings() {
  std::ifstream in(std::string(TANGRAM_TEST_CONTENT_DIR) + "/AdMobSettings.json");
  std::stringstream s;
  s << in.rdbuf();
  return nlohmann::json::parse(s.str());
}

}  // namespace

TEST(AdSettings, HasEveryFieldWithTestUnitsInTestMode) {
  nlohmann::json j = loadSettings();
  ASSERT_TRUE(j.is_object());
  ASSERT_TRUE(j.contains("mReal"));
  EXPECT_EQ(j["mReal"], false);
  ASSERT_TRUE(j.contains("mTestDeviceIDs"));
  EXPECT_TRUE(j["mTestDeviceIDs"].is_array());
  const char* kinds[][2] = {{"mBannerID", "ca-app-pub-3940256099942544/6300978111"},
                            {"mInterstitialID", "ca-app-pub-3940256099942544/1033173712"},
                            {"rewardAdID", "ca-app-pub-3940256099942544/5224354917"}};
  for (auto& kind : kinds) {
    for (const char* platform : {"Android", "iOS"}) {
      std::string test = std::string(kind[0]) + "_Test_" + platform;
      std::string real = std::string(kind[0]) + "_Real_" + platform;
      ASSERT_TRUE(j.contains(test) && j[test].is_string()) << test;
      ASSERT_TRUE(j.contains(real) && j[real].is_string()) << real;
      EXPECT_EQ(j[test], kind[1]) << test;
    }
  }
  // Exactly the settings fields and the simulation block: a misspelt field would be silently ignored.
  EXPECT_EQ(j.size(), 2u + 12u + 1u);
}

TEST(AdSettings, SimulationBlockHoldsSaneBehaviour) {
  nlohmann::json j = loadSettings();
  ASSERT_TRUE(j.contains("simulation") && j["simulation"].is_object());
  const nlohmann::json& s = j["simulation"];
  for (const char* rate : {"fillRate", "showFailureRate", "watchToEndRate"}) {
    ASSERT_TRUE(s.contains(rate) && s[rate].is_number()) << rate;
    EXPECT_GE(s[rate].get<double>(), 0.0) << rate;
    EXPECT_LE(s[rate].get<double>(), 1.0) << rate;
  }
  ASSERT_TRUE(s.contains("latencySeconds") && s["latencySeconds"].is_number());
  EXPECT_GE(s["latencySeconds"].get<double>(), 0.0);
  EXPECT_LE(s["latencySeconds"].get<double>(), 5.0);
  ASSERT_TRUE(s.contains("adSeconds") && s["adSeconds"].is_number());
  EXPECT_GT(s["adSeconds"].get<double>(), 0.0);
  ASSERT_TRUE(s.contains("autoClose") && s["autoClose"].is_boolean());
  // Players must mostly get their hint: ads fill and are watched more often than not.
  EXPECT_GT(s["fillRate"].get<double>(), 0.5);
  EXPECT_GT(s["watchToEndRate"].get<double>(), 0.5);
}
