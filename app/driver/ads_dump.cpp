// The dump section "ads", for scripts and tests of the advertising wiring.
#include "app/driver/ads_dump.h"

#include <nlohmann/json.hpp>

#include "ads/ad_mgr.h"
#include "app/driver/dump.h"
#include "core/scene_names.h"
#include "engine/object.h"
#include "platform/ad_network.h"
#include "screens/tip_panel.h"

namespace Quorvel_tangram::app {

void fillAdsDump(nlohmann::json& out) {
  // Looked up without making one: a dump must not create the persistent manager.
  const Pellor::AdMgr* mgr = Pellor::AdMgr::__instance.get();
  int implementations = 0;
  if (mgr)
    for (const engine::Object* child : mgr->object().children()) implementations += child->name() == "AD" ? 1 : 0;
  out["managerImplementations"] = implementations;
  out["initialized"] = mgr && mgr->IsInit();
  const platform::AdScreen screen = platform::AdNetwork::current()->screen();
  out["fullScreenAd"] = screen.fullScreen.has_value();
  out["banners"] = screen.banners.size();
  const engine::Object* dialog = engine::find(sceneNames::kHintDialog);
  const TipPanel* tip = dialog ? dialog->getComponent<TipPanel>() : nullptr;
  out["hintWaitingForAd"] = tip && tip->isWaitingForAd();
  out["loadingShown"] = tip && tip->loading && tip->loading->activeInHierarchy();
  out["hintDialogOpen"] = tip && tip->isShowed;
}

void registerAdsDump() { registerDumpSection("ads", fillAdsDump); }

}  // namespace Quorvel_tangram::app
