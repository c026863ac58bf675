// The abstract ad implementation behind the ad manager.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

namespace Pellor {

class AdMgr;

/// One implementation over one ad network. Main thread only.
class AdMgrImp : public engine::Component {
 public:
  /// The manager whose notification lists the adapters raise.
  engine::Ref<AdMgr> mAdMgr;

  /// Stores the manager.
  virtual void Init(AdMgr* adMgr);
  virtual void Clear() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowRewardVideo() = 0;
};

}  // namespace Pellor
