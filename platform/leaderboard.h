// Local stand-in for the phone platform's leaderboard and achievement service.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/handle.h"

namespace engine {
class Object;
}

namespace platform {

/// A player as the service knows them.
struct LeaderboardPlayer {
  std::string id;
  std::string userName;
};

/// What an achievement is, as shown in the achievements screen.
struct AchievementDescription {
  std::string id;
  std::string title;
  std::string description;
  int points = 0;
};

/// The local player's progress on one achievement.
struct Achievement {
  std::string id;
  double percentCompleted = 0.0;
  bool completed = false;
};

/// Behaviour of the stand-in. The defaults sign in successfully.
struct LeaderboardSettings {
  /// Whether sign-in succeeds (tests refuse it to see the game without the service).
  bool signInSucceeds = true;
  LeaderboardPlayer localPlayer{"local-player", "You"};
  std::vector<LeaderboardPlayer> friends{{"friend-1", "Mira"}, {"friend-2", "Tomas"}};
  std::vector<AchievementDescription> achievements{{"first_picture", "First picture", "Solve any level.", 10},
                                                   {"ten_pictures", "Ten pictures", "Solve ten levels.", 20},
                                                   {"all_easy", "Easy done", "Solve every easy level.", 50}};
};

/// The leaderboard service: sign-in, scores, achievements and the two screens. Every completion
/// runs on the main thread a frame later (through the engine's main-thread queue), never inside
/// the call. Scores and progress go to the preference database, best score winning, so they
/// survive a restart. Calls that need a signed-in player fail (completion false) before sign-in.
class LeaderboardService {
 public:
  /// The words of the two screens; the game puts its own string tables' words here before opening one.
  struct ScreenWords {
    std::string leaderboardTitle = "Leaderboard";
    std::string achievementsTitle = "Achievements";
    std::string tapToClose = "Tap to close";
  };
  ScreenWords words;

  explicit LeaderboardService(LeaderboardSettings settings = {});
  ~LeaderboardService();
  LeaderboardService(const LeaderboardService&) = delete;
  LeaderboardService& operator=(const LeaderboardService&) = delete;

  /// The process-wide service.
  static LeaderboardService& instance();
  /// Replaces the process-wide service by a fresh one (signed out); completions still queued for
  /// the old one are dropped.
  static void resetInstance(LeaderboardSettings settings = {});

  const LeaderboardSettings& settings() const { return settings_; }
  /// The local player (known before sign-in, as the platforms do).
  const LeaderboardPlayer& localUser() const { return settings_.localPlayer; }
  /// True once a sign-in completed successfully.
  bool isSignedIn() const { return signedIn_; }

  /// Signs the local player in; done(success) runs a frame later.
  void authenticate(std::function<void(bool)> done);
  /// The local player's friends (empty before sign-in).
  void loadFriends(std::function<void(std::vector<LeaderboardPlayer>)> done);
  /// The local player's progress on every achievement that has some (empty before sign-in).
  void loadAchievements(std::function<void(std::vector<Achievement>)> done);
  /// Every achievement of the game (available without sign-in).
  void loadAchievementDescriptions(std::function<void(std::vector<AchievementDescription>)> done);
  /// Reports score to leaderboard boardId; the stored score is the best ever reported.
  void reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> done);
  /// Reports progress (percent, 0 to 100) of an achievement; progress never goes back.
  void reportProgress(const std::string& achievementId, double progress, std::function<void(bool)> done);

  /// Opens the leaderboard screen "LeaderboardScreen" over the game (replacing a screen already
  /// open): one label per stored entry of boardId, best first, closed by a tap or the back key.
  /// Does nothing before sign-in.
  void showLeaderboardUI(const std::string& boardId);
  /// Opens the achievements screen "AchievementsScreen": one label per achievement of the game with
  /// the player's progress. Does nothing before sign-in.
  void showAchievementsUI();
  /// The screen now open, or nullptr.
  engine::Object* openScreen() const;
  /// True while a screen is open, and in the frame in which the back key closed one: the platform's
  /// screens take the back key, so the game must not act on that press as well.
  bool ownsBackKey() const;
  /// Closes the open screen (at the end of the frame).
  void closeScreen();

  /// The stored best score of the local player on boardId.
  std::optional<std::int64_t> bestScore(const std::string& boardId) const;

 private:
  template <class F>
  void later(F&& action);
  void openScreenWith(const std::string& name, const std::string& title, const std::vector<std::string>& lines);

  LeaderboardSettings settings_;
  bool signedIn_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Ref<engine::Object> screen_;
  long closedByBackKeyFrame_ = -1;
};

}  // namespace platform
