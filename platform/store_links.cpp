// Store links: the review URL, the platform check and the URL opener (recorded, or xdg-open).
#include "platform/store_links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/log.h"
#include "engine/process_reset.h"

extern char** environ;

namespace platform {

namespace {

struct OpenerState {
  UrlOpener::Handler handler;
  std::vector<std::string> requests;
};

OpenerState& state() {
  static OpenerState s;
  return s;
}

// A fresh process state for tests: no handler, no requests.
const bool kOpenerResetRegistered = engine::ProcessReset::add("platform::UrlOpener", &UrlOpener::resetForTests);

bool webLink(const std::string& url) {
  return (url.rfind("https://", 0) == 0 && url.size() > 8) || (url.rfind("http://", 0) == 0 && url.size() > 7);
}

}  // namespace

std::string StoreLinks::reviewUrl(std::int32_t appid) { return reviewUrlPrefix + std::to_string(appid); }

bool isWindowsPhone8() { return false; }

bool UrlOpener::open(const std::string& url) {
  OpenerState& s = state();
  s.requests.push_back(url);
  if (!webLink(url)) {
    engine::logWarning("open url: refused \"" + url + "\" (only http and https links are opened)");
    return false;
  }
  engine::log("open url: " + url);
  if (!s.handler) return true;
  const bool ok = s.handler(url);
  if (!ok) engine::logWarning("open url: the opener could not show " + url);
  return ok;
}

void UrlOpener::setHandler(Handler handler) { state().handler = std::move(handler); }

const std::vector<std::string>& UrlOpener::requests() { return state().requests; }

void UrlOpener::resetForTests() {
  state().handler = {};
  state().requests.clear();
}

UrlOpener::Handler desktopUrlOpener() {
  return [](const std::string& url) {
    // The link goes as one argument to the opener: no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped on the side, so the menu never waits for the browser.
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
    return true;
  };
}

}  // namespace platform
