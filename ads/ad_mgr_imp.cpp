// The abstract ad implementation: keeps its manager.
#include "ads/ad_mgr_imp.h"

#include "ads/ad_mgr.h"

namespace Pellor {

void AdMgrImp::Init(AdMgr* adMgr) { mAdMgr = adMgr; }

}  // namespace Pellor
