// The names two files must agree on: scenes, the named objects that screens and the board look up, messages.
#pragma once

namespace Quorvel_tangram::sceneNames {

/// Scenes (looked up without regard to case).
inline constexpr const char* kStartScene = "Start";
inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kLevelMenuScene = "LevelMenu";
inline constexpr const char* kGameScene = "Game";
inline constexpr const char* kTestGameScene = "TestGame";

/// The panels of the three screens, side by side when the menus loaded the others added.
inline constexpr const char* kMainMenuPanel = "all_mainMenu";
inline constexpr const char* kLevelPanel = "all_level";
inline constexpr const char* kGamePanel = "all_game";

/// The board and its parts.
inline constexpr const char* kBoardController = "Tangram";
inline constexpr const char* kPieceTemplate = "crisp";
inline constexpr const char* kPieceContainer = "crispContainer";
inline constexpr const char* kBoard = "chessboard";
inline constexpr const char* kTray = "pContainer";
inline constexpr const char* kPlaceRect = "placeRect";
/// A piece's child holding its box colliders.
inline constexpr const char* kColliders = "Colliders";
/// The camera every pick and screen conversion goes through.
inline constexpr const char* kCamera = "gameCam";
/// The single-mode host, which hears kWinMessage when a board without a game screen is solved.
inline constexpr const char* kSingleModeHost = "3Dscene";
inline constexpr const char* kWinMessage = "tessivoWin";

/// The back key's message to kBackKeyReceiver on the main menu scene.
inline constexpr const char* kExitMessage = "exit";
/// The message by which the game screen asks the level screen to rebuild its buttons when it slides back to it.
inline constexpr const char* kRefreshViewMessage = "refreshView";

/// Objects of the main menu, level selection and the game screen that another file finds.
inline constexpr const char* kSoundObject = "music";
inline constexpr const char* kBackKeyReceiver = "PanelFade";
inline constexpr const char* kDifficultyChooser = "middle";
inline constexpr const char* kLevelGrid = "mainContainer";
inline constexpr const char* kHintDialog = "tipPanel";
inline constexpr const char* kWinPanel = "panelWin";
/// A dialog's or panel's body, the child that slides or pops.
inline constexpr const char* kDialogBody = "bg";
inline constexpr const char* kHintCountLabel = "lb_notip";

/// Controls whose name the screen's handler reads, or that another file presses.
inline constexpr const char* kStartButton = "btnStart";
inline constexpr const char* kMusicToggle = "ToggleMusic";
inline constexpr const char* kSfxToggle = "ToggleSfx";
inline constexpr const char* kContinueButton = "confirm";
inline constexpr const char* kHintButton = "btnTip";
inline constexpr const char* kYesButton = "btnYes";
inline constexpr const char* kNoButton = "btnNo";
inline constexpr const char* kToMainMenuButton = "btnMain";
inline constexpr const char* kToLevelsButton = "btnMenu";
inline constexpr const char* kRetryButton = "btnRetry";
inline constexpr const char* kNextLevelButton = "btnConti";
inline constexpr const char* kBackButton = "btnBack";
/// The difficulty buttons of level selection, by difficulty (0 Easy to 4 Expert); each name is also the
/// string key of the difficulty's name.
inline constexpr const char* kDifficultyButtons[] = {"btneasy", "btnmedium", "btnadvanced", "btnhard", "btnexpert"};

/// The game screen's heading over the level number: the difficulty and the word for a level.
inline constexpr const char* kLevelHeading = "lb_levelWord";

}  // namespace Quorvel_tangram::sceneNames
