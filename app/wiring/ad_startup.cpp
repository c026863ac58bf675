// The main-thread queue and ad manager start for runs that open the game screen directly.
#include "app/wiring/ad_startup.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ads/ad_mgr.h"
#include "ads/ad_mgr_imp.h"
#include "ads/main_thread_queue.h"
#include "engine/log.h"

namespace Quorvel_tangram::app {

bool opensGameScene(std::string_view sceneName) {
  constexpr std::string_view kGame = "game";
  return std::equal(sceneName.begin(), sceneName.end(), kGame.begin(), kGame.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool startAdsForDirectGame() {
  if (Pellor::AdMgr::instance()->mImp) return false;
  engine::log("ads: the game screen opens without the main menu; starting the main-thread queue and the ad manager");
  Pellor::MainThreadQueue::Init();
  Pellor::AdMgr::instance()->Init();
  return true;
}

}  // namespace Quorvel_tangram::app
