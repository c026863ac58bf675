// Local stand-in for the phone platform's leaderboard and achievement service.
#include "platform/leaderboard.h"

#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/process_reset.h"
#include "engine/time.h"
#include "platform/leaderboard_screen.h"
#include "platform/leaderboard_store.h"

namespace platform {

namespace {

// The function-local static is created on first use, so the holder is valid whatever order the
// static initializers of different files run in. It stays empty until instance() or
// resetInstance() fills it.
std::unique_ptr<LeaderboardService>& globalService() {
  static std::unique_ptr<LeaderboardService> service;
  return service;
}

// A fresh process state for tests: a new service with the default settings.
const bool kServiceResetRegistered =
    engine::ProcessReset::add("platform::LeaderboardService", [] { LeaderboardService::resetInstance(); });

// Rounds down, so an unfinished achievement never reads as complete: 99.9 gives "99%".
std::string percentText(double percent) { return std::to_string(static_cast<int>(std::floor(percent))) + "%"; }

}  // namespace

LeaderboardService::LeaderboardService(LeaderboardSettings settings) : settings_(std::move(settings)) {}

// The flag is cleared first because completions still queued, and the back-key callback of a
// screen that lingers until the end of the frame, hold a raw `this` and check the flag before
// using it.
LeaderboardService::~LeaderboardService() {
  *alive_ = false;
  closeScreen();
}

LeaderboardService& LeaderboardService::instance() {
  auto& service = globalService();
  if (!service) service = std::make_unique<LeaderboardService>();
  return *service;
}

void LeaderboardService::resetInstance(LeaderboardSettings settings) {
  // The new service is built before the assignment destroys the old one. References obtained
  // earlier from instance() are invalid afterwards.
  globalService() = std::make_unique<LeaderboardService>(std::move(settings));
}

// Completions run from the main-thread queue in the next frame, and only while this service lives.
template <class F>
void LeaderboardService::later(F&& action) {
  // Held weakly, so a queued action does not keep the flag alive: once the service is gone, lock()
  // yields null and the action is skipped.
  std::weak_ptr<bool> alive = alive_;
  engine::MainThreadQueue::instance().enqueue([alive, action = std::forward<F>(action)]() mutable {
    if (auto a = alive.lock(); a && *a) action();
  });
}

void LeaderboardService::authenticate(std::function<void(bool)> done) {
  later([this, done = std::move(done)] {
    // Nothing in this class sets signedIn_ back to false; signing out takes a fresh service from
    // resetInstance().
    if (settings_.signInSucceeds) signedIn_ = true;
    if (done) done(signedIn_);
  });
}

void LeaderboardService::loadFriends(std::function<void(std::vector<LeaderboardPlayer>)> done) {
  later([this, done = std::move(done)] {
    // Sign-in is tested when the completion runs, so a sign-in that finishes after the call still
    // counts.
    if (done) done(signedIn_ ? settings_.friends : std::vector<LeaderboardPlayer>{});
  });
}

void LeaderboardService::loadAchievements(std::function<void(std::vector<Achievement>)> done) {
  later([this, done = std::move(done)] {
    std::vector<Achievement> out;
    if (signedIn_) {
      for (const StoredProgress& p : LeaderboardStore(engine::Prefs::instance()).progress())
        out.push_back({p.achievement, p.percent, p.percent >= 100.0});
    }
    if (done) done(std::move(out));
  });
}

void LeaderboardService::loadAchievementDescriptions(std::function<void(std::vector<AchievementDescription>)> done) {
  later([this, done = std::move(done)] {
    if (done) done(settings_.achievements);
  });
}

// Unlike the load calls, this tests sign-in during the call: a score reported before
// authenticate() has completed is not stored, and `done` receives false.
void LeaderboardService::reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> done) {
  // The score is written at once, so a crash right after the call loses nothing.
  bool stored =
      signedIn_ && LeaderboardStore(engine::Prefs::instance()).submitScore(boardId, localUser().id, score).has_value();
  // Only the outcome is deferred. If the service is replaced before the next frame, `done` is
  // never called although the write has already been made.
  later([stored, done = std::move(done)] {
    if (done) done(stored);
  });
}

void LeaderboardService::reportProgress(const std::string& achievementId, double progress,
                                        std::function<void(bool)> done) {
  bool stored =
      signedIn_ && LeaderboardStore(engine::Prefs::instance()).reportProgress(achievementId, progress).has_value();
  later([stored, done = std::move(done)] {
    if (done) done(stored);
  });
}

std::optional<std::int64_t> LeaderboardService::bestScore(const std::string& boardId) const {
  // Needs no sign-in, since the local player's id comes from the settings.
  return LeaderboardStore(engine::Prefs::instance()).bestScore(boardId, localUser().id);
}

void LeaderboardService::showLeaderboardUI(const std::string& boardId) {
  if (!signedIn_) return;
  std::vector<std::string> lines;
  int rank = 1;
  for (const StoredScore& s : LeaderboardStore(engine::Prefs::instance()).scores(boardId)) {
    // An id that matches neither the local player nor a friend is shown as it is. Ranks count
    // rows, so equal scores still get different numbers.
    std::string name = s.player;
    if (s.player == settings_.localPlayer.id) name = settings_.localPlayer.userName;
    for (const LeaderboardPlayer& f : settings_.friends)
      if (f.id == s.player) name = f.userName;
    lines.push_back(std::to_string(rank++) + ".  " + name + "  " + std::to_string(s.value));
  }
  if (lines.empty()) lines.push_back("No scores yet");
  openScreenWith("LeaderboardScreen", words.leaderboardTitle, lines);
}

void LeaderboardService::showAchievementsUI() {
  if (!signedIn_) return;
  std::vector<StoredProgress> progress = LeaderboardStore(engine::Prefs::instance()).progress();
  std::vector<std::string> lines;
  for (const AchievementDescription& a : settings_.achievements) {
    // Stays at 0 when nothing is stored for the achievement, which then shows "0%".
    double percent = 0.0;
    for (const StoredProgress& p : progress)
      if (p.achievement == a.id) percent = p.percent;
    lines.push_back(a.title + "  " + percentText(percent));
  }
  if (lines.empty()) lines.push_back("No achievements");
  openScreenWith("AchievementsScreen", words.achievementsTitle, lines);
}

void LeaderboardService::openScreenWith(const std::string& name, const std::string& title,
                                        const std::vector<std::string>& lines) {
  closeScreen();
  engine::Object* screen = buildServiceScreen(name, title, lines, words.tapToClose);
  std::weak_ptr<bool> alive = alive_;
  screen->getComponent<ServiceScreenCloser>()->onClosedByBackKey = [this, alive] {
    if (auto a = alive.lock(); a && *a) closedByBackKeyFrame_ = engine::Time::frameCount();
  };
  screen_ = screen;
}

engine::Object* LeaderboardService::openScreen() const {
  engine::Object* screen = screen_.get();
  // A destroyed screen can exist until the frame ends; filtering it out makes it count as closed
  // at once and keeps closeScreen() from destroying it twice.
  return screen && !screen->isDestroying() ? screen : nullptr;
}

// If the back key closes the screen in frame 120, this stays true for the rest of frame 120 and
// turns false in 121, unless another screen is open. closeScreen() records no frame, so closing
// that way releases the key immediately.
bool LeaderboardService::ownsBackKey() const {
  return openScreen() != nullptr ||
         (engine::Engine::hasCurrent() && closedByBackKeyFrame_ == engine::Time::frameCount());
}

void LeaderboardService::closeScreen() {
  if (engine::Object* screen = openScreen()) engine::destroy(screen);
  screen_.reset();
}

}  // namespace platform
