// The page's side of saved data, links, the back button and leaving; the script part is in page_glue.js.
#include "web/web_page.h"

#include <emscripten.h>

#include "engine/log.h"
#include "engine/object.h"
#include "screens/panel_fade.h"

namespace Quorvel_tangram::web {

namespace {
bool news = false;
}  // namespace

void mountStorage() {
  EM_ASM({ Module.tangramMountStorage(UTF8ToString($0)); }, kDataDir);
}

void syncStorage() {
  EM_ASM({ Module.tangramSyncStorage(); });
}

void viewportSize(int& width, int& height) {
  width = EM_ASM_INT({ return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().width)); });
  height = EM_ASM_INT({ return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().height)); });
}

bool openInNewTab(const std::string& url) {
  EM_ASM({ Module.tangramOpen(UTF8ToString($0)); }, url.c_str());
  return true;
}

void wirePage() {
  PanelFade::quitHandler = [] {
    if (EM_ASM_INT({ return Module.tangramLeave() ? 1 : 0; })) return;
    // No page before this one: the player stays on the menu, and may be asked again.
    engine::log("web: no page to go back to; staying on the menu");
    PanelFade::quitRequested = false;
    if (engine::Object* holder = engine::find("PanelFade"))
      if (auto* panel = holder->getComponent<PanelFade>(); panel && panel->quitDialog)
        panel->quitDialog->setActive(false);
  };
}

void notePageNews() { news = true; }

bool takePageNews() {
  const bool had = news;
  news = false;
  return had;
}

}  // namespace Quorvel_tangram::web
