// The page's side of links, the back button and leaving; the script part is in page_glue.js.
#include "web/web_page.h"

#include <emscripten.h>

#include <cmath>

namespace Quorvel_tangram::web {

namespace {
bool news = false;
void (*newsListener)() = nullptr;
}  // namespace

void viewportSize(int& width, int& height) {
  // A canvas laid out at zero size still gives 1, so a caller can divide by it.
  width = EM_ASM_INT({ return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().width)); });
  height = EM_ASM_INT({ return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().height)); });
}

float drawablePixelsPerCssPixel() {
  // A canvas 1200 pixels wide, shown 400 CSS pixels wide, gives 3.
  const double ratio = EM_ASM_DOUBLE({
    const width = Module.canvas.getBoundingClientRect().width;
    return width > 0 ? Module.canvas.width / width : 1;
  });
  return std::isfinite(ratio) && ratio > 0 ? static_cast<float>(ratio) : 1.0f;
}

bool openInNewTab(const std::string& url) {
  EM_ASM({ Module.tangramOpen(UTF8ToString($0)); }, url.c_str());
  return true;
}

bool leavePage() {
  return EM_ASM_INT({ return Module.tangramLeave() ? 1 : 0; }) != 0;
}

void notePageNews() {
  // Set before the listener runs, so pageNewsWaiting is already true inside it.
  news = true;
  if (newsListener) newsListener();
}

// Holds one listener: a new one replaces the last, nullptr turns the call off.
void setNewsListener(void (*listener)()) { newsListener = listener; }

bool pageNewsWaiting() { return news; }

bool takePageNews() {
  const bool had = news;
  // Several notes before this count as one; a second call gives false until the next note.
  news = false;
  return had;
}

}  // namespace Quorvel_tangram::web
