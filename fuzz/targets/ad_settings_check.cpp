// Fuzz check of the ad settings resource: AdMobSettings::Load gives defaults or sane values, the same each time.
#include <cmath>

#include "ads/ad_mob_settings.h"
#include "engine/resources.h"
#include "fuzz/targets/fuzz_checks.h"

namespace tangram_fuzz {

namespace {

// Both bounds are inclusive. NaN and infinities are refused, so a value that passes can be
// compared and computed with normally.
bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Returns the first broken range as text, or "" when all hold; checkAdSettings passes that text on
// unchanged as its own result.
std::string checkSimulation(const platform::AdSimulation& s) {
  if (!within(s.fillRate, 0, 1)) return "fill rate outside 0..1";
  if (!within(s.showFailureRate, 0, 1)) return "show failure rate outside 0..1";
  if (!within(s.watchToEndRate, 0, 1)) return "watch-to-end rate outside 0..1";
  if (!within(s.latencySeconds, 0, 60)) return "latency outside 0..60 s";
  if (!within(s.adSeconds, 0, 600)) return "ad length outside 0..600 s";
  if (s.threads < 1 || s.threads > 16) return "report threads outside 1..16";
  return "";
}

bool same(const AdMobSettings& a, const AdMobSettings& b) {
  // Once both sides agree on has_value, testing a alone is enough to dereference both. Two absent
  // simulations count as equal.
  const bool simSame =
      a.simulation.has_value() == b.simulation.has_value() &&
      (!a.simulation || (a.simulation->fillRate == b.simulation->fillRate &&
                         a.simulation->latencySeconds == b.simulation->latencySeconds &&
                         a.simulation->adSeconds == b.simulation->adSeconds &&
                         a.simulation->threads == b.simulation->threads && a.simulation->seed == b.simulation->seed));
  return simSame && a.mReal == b.mReal && a.mTestDeviceIDs == b.mTestDeviceIDs && a.GetBannerID() == b.GetBannerID() &&
         a.GetInterstitialID() == b.GetInterstitialID() && a.GetRewardAdID() == b.GetRewardAdID() &&
         a.rewardAdID_Test_iOS == b.rewardAdID_Test_iOS;
}

}  // namespace

std::string checkAdSettings(std::string_view input) {
  static const std::filesystem::path root = scratchDir() / "ads";
  // A failed write says nothing about the loader, so it is not reported as a fault.
  if (!writeFile(root / "AdMobSettings.json", input)) return "";
  // The roots must point at the scratch folder before Load runs, so that the name "AdMobSettings"
  // resolves to the file just written.
  engine::Resources::instance().setRoots({root});
  const AdMobSettings s = AdMobSettings::Load("AdMobSettings");
  // The getter has to follow mReal: true selects the real Android id, false the test one. The
  // reward id below obeys the same rule.
  if (s.GetBannerID() != (s.mReal ? s.mBannerID_Real_Android : s.mBannerID_Test_Android))
    return "banner id of the wrong kind";
  if (s.GetRewardAdID() != (s.mReal ? s.rewardAdID_Real_Android : s.rewardAdID_Test_Android))
    return "reward id of the wrong kind";
  // mTestDeviceIDs may hold entries while mReal is set; what matters is that the getter hides
  // them. With mReal unset, the getter must return the list as loaded.
  if (s.mReal && !s.GetTestDeviceIDs().empty()) return "live settings report test devices";
  if (!s.mReal && s.GetTestDeviceIDs() != s.mTestDeviceIDs) return "test settings lose their test devices";
  if (s.simulation) {
    if (std::string fault = checkSimulation(*s.simulation); !fault.empty()) return fault;
  }
  // The file is unchanged between the loads, so a difference means the result depends on something
  // besides its content. The exact float comparisons work because checkSimulation has already
  // refused NaN, which never equals itself.
  if (!same(s, AdMobSettings::Load("AdMobSettings"))) return "two loads of one file differ";
  return "";
}

}  // namespace tangram_fuzz
