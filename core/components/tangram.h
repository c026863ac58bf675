// The board controller: builds a level's pieces in the tray, clears the board, decides the win.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rules/vec.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/signal.h"

namespace engine {
class Object;
class Material;
}  // namespace engine

namespace Quorvel_tangram {

/// The component of the scene object "Tangram". Scene objects it relies on: "crisp" (the piece
/// template), "crispContainer", "chessboard", "pContainer", "placeRect", optionally "btnTip" and,
/// without a game screen, "3Dscene".
class Tangram : public engine::Cloneable<Tangram> {
 public:
  /// Shader every piece material gets, and its colour property.
  static constexpr const char* kPieceShader = "Ciconia Studio/Double Sided/Emissive/Diffuse";
  /// Seconds of the shrink of a clear (unscaled time).
  static constexpr float kClearSeconds = 0.4f;

  engine::Ref<engine::Object> crispTemplate;          ///< the piece template "crisp"
  std::vector<engine::Ref<engine::Object>> polygons;  ///< pieces of the current level, in piece order
  std::vector<Vec3> polygonPosition;                  ///< tray position of each piece
  engine::Ref<engine::Object> placerect;              ///< the placement highlight "placeRect"
  engine::Ref<engine::Object> crispContainer;         ///< parent of the pieces
  bool canFade = false;                               ///< set when a clear starts; nothing reads it
  std::int32_t n = 0;                                 ///< pieces still shrinking during a clear
  /// Shown while the level cannot be played; the scene that builds the board sets it (may be empty).
  engine::Ref<engine::Object> unplayableNotice;

  /// What the board asks of the layers above the puzzle core; the scene that builds the board wires
  /// them (the application manager, the ad manager). Raised first thing in start().
  engine::Signal<> starting;
  /// A clear with an interstitial asks for the advertisement here, a frame after the board was rebuilt.
  engine::Signal<> interstitialRequested;

  /// Resource path of a level's picture material: "Tangram/Materials/tex" + d + "_" + l.
  static std::string materialPath(std::int32_t difficulty, std::int32_t level);
  /// Starts decoding a level's picture on the loader's worker, so that initGame finds it ready.
  /// Levels out of range are ignored.
  static void preloadPicture(std::int32_t difficulty, std::int32_t level);

  /// Raises starting (the application manager's init), resets the per-level state, finds the template;
  /// from then on every new screen layout puts the tray's pieces into their new slots.
  void start() override;
  /// Puts the tray slots of the current pieces where the tray formula places them in the tray as it is
  /// laid out now; pieces lying in the tray move there, placed and held pieces stay (they get the new
  /// slot to return to).
  void placeTrayPieces();

  /// Loads level cLevel of difficulty and builds all its pieces in the tray, and false when the level
  /// cannot be played: then nothing is built, the loader has logged why, the hint button (when there
  /// is one) takes no press, and unplayableNotice (when set) is shown. The next level that builds
  /// hides it again.
  bool initGame();
  /// Shrinks every piece away over 0.4 s of unscaled time, then resets the per-level state and, with
  /// restart, builds the level again (and with interstitial, asks for an interstitial a frame later).
  /// On an empty board all of that happens at once.
  void clear(bool restart, bool interstitial);
  /// Destroys every piece at once: no animation, no reset, no lock.
  void onlyClear();
  /// Single mode (a host without a game screen): reset, find the template, build the level.
  void initSingleMode();
  /// True, and the win announced, when every piece sits on its target cell: the pieces stop taking
  /// touches, then the registered game screen (GameData::main) hears gameWin, or without one the
  /// object "3Dscene" gets the broadcast "tessivoWin". Always false while a clear runs.
  bool checkWin();

  /// From clear() until its last piece is gone: the board is going away and nothing on it may win.
  bool clearing() const { return clearing_; }
  /// Changes whenever the board is built or a clear starts: a request made on one board (a hint for a
  /// video) can tell later whether it still meets that board.
  std::uint32_t boardSerial() const { return boardSerial_; }

 private:
  void finishClear(bool restart, bool interstitial);
  engine::Routine showInterstitialNextFrame();
  std::shared_ptr<engine::Material> levelMaterial(const std::string& path);

  std::string materialPath_;                    // path of the cached level material
  std::shared_ptr<engine::Material> material_;  // the level's picture material, shared by its pieces
  bool clearing_ = false;
  std::uint32_t boardSerial_ = 0;
};

}  // namespace Quorvel_tangram
