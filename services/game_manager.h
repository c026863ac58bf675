// The application manager: stored progress and sound switches, music and effects, language, leaderboard.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/process_reset.h"
#include "platform/leaderboard.h"

namespace engine {
class Object;
class SoundSource;
}  // namespace engine

namespace Quorvel_tangram {

class musicScript;

/// The one application-wide service object, created on first use and kept for the whole process.
/// Main thread only; the leaderboard's completions arrive there too.
class GameManager {
 public:
  /// The persistent sound object "music" (with its musicScript), found when the instance is made.
  engine::Ref<engine::Object> music;
  /// Effect sources started by playSfx: at most one per sound name between two stopAllSFX.
  std::vector<engine::Ref<engine::SoundSource>> currentSFX;
  /// Per sound name: 1 = its source is in currentSFX, 0 = that source was stopped by stopMusic.
  std::map<std::string, std::int32_t> sfxdic;
  /// The background music playing now, and its name ("" after stopBGMusic).
  engine::Ref<engine::SoundSource> bgMusic;
  std::string musicName;
  /// init has run in this process.
  static inline bool inited = false;
  /// The leaderboard service reported a successful sign-in.
  bool isAuthored = false;

  /// The instance; the first call makes it and looks up "music".
  static GameManager* getInstance();
  /// Drops the instance and clears inited (a fresh process state for tests).
  static void resetForTests();
  /// A fresh process state for tests runs resetForTests (a new class-wide field is reset there).
  static inline const bool resetRegistered = engine::ProcessReset::add("GameManager", &GameManager::resetForTests);

  /// Once per process: language, stored progress into GameData (logging "bestScore is:<count>"),
  /// the sound switches, then the leaderboard sign-in.
  void init();

  /// Plays the looping clip "sound/" + str unless music is off; a name starting with "bg" becomes
  /// the background music. Without isforce, the background music already playing under that
  /// name is left alone.
  void playMusic(const std::string& str, bool isforce);
  /// Plays "bgmusic" as the main menu starts, unless the player has switched music off.
  void startMenuMusic();
  /// Plays the one-shot clip "sound/" + str unless effects are off; returns its source or nullptr.
  engine::SoundSource* playSfx(const std::string& str);
  /// Stops the background music and forgets its name.
  void stopBGMusic();
  /// Stops the tracked effect sources and forgets them.
  void stopAllSFX();
  /// Stops the first source under the sound object whose clip is named musicName (an empty name
  /// stops nothing).
  void stopMusic(const std::string& musicName);
  /// The last active object enumerated whose name is objname, or nullptr.
  engine::Object* getObjectByName(const std::string& objname);

  /// Selects the language of the scene's string tables (always table 0).
  void initLocalize();
  /// Asks the leaderboard service to sign the player in; completion goes to HandleAuthenticated.
  void initGameCenter();
  /// On success: loads friends and achievements, marks the player signed in and reports the score.
  void HandleAuthenticated(bool success);
  /// Reports bestScore to the game's leaderboard when signed in.
  void submitGameCenter();
  /// Reports one score when the service has the player signed in.
  void ReportScore(const std::string& leaderboardId, std::int64_t score);
  /// Shows the platform's leaderboard screen when signed in.
  void ShowLeaderboard();
  /// Shows the platform's achievements screen when signed in.
  void ShowAchievements();
  /// Reports achievement progress when signed in.
  void ReportProgress(const std::string& achievementId, double progress);
  /// Arms the interstitial cool-down: 30 seconds when it is 0, else unchanged.
  void showInterestitial();

  /// Completion handlers of the service; the results are not used.
  void HandleFriendsLoaded(const std::vector<platform::LeaderboardPlayer>& friends);
  void HandleAchievementsLoaded(const std::vector<platform::Achievement>& achievements);
  void HandleAchievementDescriptionsLoaded(const std::vector<platform::AchievementDescription>& descriptions);
  void HandleProgressReported(bool success);
  void HandleScoreReported(bool success);

 private:
  GameManager() = default;
  /// The sound object's component, or nullptr when there is no usable sound object.
  musicScript* player() const;

  static inline std::unique_ptr<GameManager> instance;
  // Completions of the service check it, so that none reaches a replaced instance.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quorvel_tangram
