// The ad network's banners and full-screen ads drawn as overlay items; their presses taken first.
#include "app/wiring/ad_display.h"

#include "app/wiring/window_wake.h"

#include "engine/log.h"
#include "platform/ad_network.h"
#include "platform/ad_overlay.h"

namespace Quorvel_tangram::app {

void wireAdDisplay(GameHooks& hooks) {
  hooks.overlay.items = [](int w, int h, std::vector<engine::sdl::OverlayItem>& out) {
    auto network = platform::AdNetwork::current();
    for (const platform::AdOverlayItem& item : platform::adOverlay(network->screen(), w, h)) {
      engine::sdl::OverlayItem o;
      o.kind = item.kind == platform::AdOverlayItem::Kind::Text ? engine::sdl::OverlayItem::Kind::Text
                                                                : engine::sdl::OverlayItem::Kind::Rect;
      o.x = item.rect.x;
      o.y = item.rect.y;
      o.w = item.rect.w;
      o.h = item.rect.h;
      o.r = item.color.r;
      o.g = item.color.g;
      o.b = item.color.b;
      o.a = item.color.a;
      o.text = item.text;
      o.textSize = item.textSize;
      out.push_back(std::move(o));
    }
  };
  hooks.overlay.stamp = [] {
    auto network = platform::AdNetwork::current();
    return platform::adOverlayStamp(network->screen(), network->screenVersion());
  };
  hooks.overlay.nextChange = [] { return platform::adOverlayNextChange(platform::AdNetwork::current()->screen()); };
  hooks.overlay.coversScreen = [] { return platform::AdNetwork::current()->screen().fullScreen.has_value(); };
  hooks.pressFilter = [](float x, float y, int w, int h) {
    return platform::AdNetwork::current()->pointerPressed(int(x), int(y), w, h);
  };
  // A phone's full-screen ad takes the back key, as it takes every press.
  hooks.backKeyFilter = [] { return platform::AdNetwork::current()->backKeyPressed(); };
  // Reports arrive on the network's threads: wake the idle window loop so they are handled at once.
  platform::AdNetwork::current()->setReportHook(wakeWindowLoop);
  // The report threads must stop while the log still exists.
  hooks.shutdown = [] { platform::AdNetwork::install(nullptr); };
  hooks.useRealTime = [&hooks] {
    platform::AdNetwork::current()->useRealTime();
    hooks.stepTime = nullptr;
  };
  hooks.useSteppedTime = [&hooks] {
    platform::AdNetwork::current()->useSteppedTime();
    hooks.stepTime = [](float dt) {
      if (!platform::AdNetwork::current()->advanceTime(dt))
        engine::logWarning("ads: reports due in this frame took more than 10 s to arrive");
    };
  };
}

}  // namespace Quorvel_tangram::app
