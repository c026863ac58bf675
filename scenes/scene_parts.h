// Building blocks of the game's scenes: rectangles, labels, buttons, and the board with its tray.
#pragma once

#include <functional>
#include <string>

#include "engine/math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace Quorvel_tangram::scenes {

/// Colours of the game's look, opaque wherever possible (blending costs the software renderer most).
namespace palette {
inline constexpr engine::Color kBackground{0.13f, 0.15f, 0.20f, 1};
inline constexpr engine::Color kBoard{0.94f, 0.89f, 0.78f, 1};
inline constexpr engine::Color kTray{0.25f, 0.29f, 0.36f, 1};
inline constexpr engine::Color kButton{0.86f, 0.40f, 0.27f, 1};
inline constexpr engine::Color kButtonQuiet{0.33f, 0.38f, 0.47f, 1};
inline constexpr engine::Color kText{0.96f, 0.96f, 0.96f, 1};
inline constexpr engine::Color kHighlight{0.30f, 0.85f, 0.45f, 0.45f};
/// The dimming under every dialog and panel that asks something of the player.
inline constexpr engine::Color kBackdrop{0, 0, 0, 0.5f};
}  // namespace palette

/// The smallest side of a control's touch area, in reference pixels: 44 CSS px on the smallest phone
/// (320 x 568 CSS px), where the 1920-unit height shows as 568 px (44 x 1920 / 568 = 148.7).
inline constexpr float kMinTouchSide = 150;
/// The smallest font size, in reference pixels, that still shows as 12 CSS px there (12 x 1920 / 568 = 40.6).
inline constexpr int kMinFontSize = 41;

/// An object with a rectangle of size (reference pixels) at local position pos under parent.
engine::Object* rect(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos);
/// A rectangle showing a plain colour.
engine::Object* panel(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                      engine::Color color);
/// A text label; with a non-empty key its text follows the scene's Localization.
engine::Object* label(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                      int fontSize, const std::string& text, const std::string& key = {});
/// A button with a localized caption (child "<name>Text"); onClick runs on every click. However small it
/// is drawn, a finger presses it through at least kMinTouchSide in both directions.
engine::Object* button(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                       engine::Color color, const std::string& key, std::function<void()> onClick);

/// The design frame every screen is drawn for, in reference pixels: a portrait phone of 9:16.
inline constexpr engine::Vec2 kDesignFrame{1080, 1920};

/// Stretches the object's rectangle over its parent's, whatever the window's shape (backgrounds, masks,
/// panels that slide by a screen width).
void stretchOver(engine::Object* o);
/// Anchors the object at the fraction `heightShare` of its parent's height (0 bottom, 1 top), keeping the
/// place it has in the design frame: a control placed 105 below the design frame's top with share 1
/// stays 105 below the top of every taller screen.
void pinAt(engine::Object* o, float heightShare);
/// pinAt on portrait windows; on landscape ones the object's pivot sits at the fraction `share` of its
/// parent's rectangle, moved by `offset` (reference pixels).
void pinTurning(engine::Object* o, float heightShare, engine::Vec2 share, engine::Vec2 offset);
/// The design frame of a landscape window: the portrait one turned.
inline constexpr engine::Vec2 kDesignFrameTurned{1920, 1080};
/// The frame for a screen's controls: stretched over parent inside the window's safe area, laid out at
/// least as large as the design frame, or landscapeMin on a landscape window (scaled down to fit a
/// shorter safe area, never cut off). Controls placed in it by plain positions stay centred; pinAt and
/// pinTurning move them with an edge.
engine::Object* safeFrame(const std::string& name, engine::Object* parent,
                          engine::Vec2 landscapeMin = kDesignFrameTurned);

/// The camera "gameCam": orthographic, 10 world units high, at z = -10 looking along +z.
engine::Object* makeCamera();
/// The scene's string tables on an object "Localization".
engine::Object* makeLocalization();

/// The playing field under parent: "chessboard" (with its grid), "pContainer", "crispContainer",
/// "placeRect" and the template "crisp", sized by scenes/layout.h. The board sits at boardY and the
/// tray at trayY (reference pixels, y up).
void makeBoard(engine::Object* parent, float boardY, float trayY);

}  // namespace Quorvel_tangram::scenes
