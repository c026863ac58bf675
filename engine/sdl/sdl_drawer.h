// Draws the engine's draw list with SDL_Renderer: textured meshes, sprites, images and text.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/draw_list.h"
#include "engine/math.h"
#include "engine/sdl/outline_band.h"
#include "engine/sdl/sdl_overlay.h"
#include "engine/sdl/sdl_text.h"
#include "engine/sdl/sdl_textures.h"

namespace engine {
class Camera;
struct Sprite;
}  // namespace engine

namespace engine::sdl {

class Display;

/// Counts of the last frame drawn, for tests and profiling.
struct DrawStats {
  std::size_t items = 0;      ///< draw-list entries seen
  std::size_t triangles = 0;  ///< triangles of the items themselves handed to SDL_RenderGeometry
  std::size_t outline = 0;    ///< triangles of the bands around opaque mesh outlines
  std::size_t texts = 0;      ///< labels drawn
  std::size_t overlay = 0;    ///< overlay items drawn
  bool whole = true;          ///< the whole frame was drawn, not only the part that changed
};

/// Draws the current Engine's scenes into a Display, back to front as the draw list orders them.
///
/// Mapping: every item goes through the camera "gameCam" (Camera::main), as picking does (see
/// screen_map.h); overlay items come last in the draw list and so lie on top. The camera's
/// background fills the whole window (the canvases take its shape). Texture coordinates follow the engine's
/// convention (v = 0 at the bottom row of the picture); sprite pixel rectangles count y from the bottom.
/// Blending is used only where a texture or colour has transparency.
class Drawer {
 public:
  /// fontPath is the TrueType font for labels. The display must outlive the drawer.
  explicit Drawer(Display& display, std::string fontPath);
  ~Drawer();
  Drawer(const Drawer&) = delete;
  Drawer& operator=(const Drawer&) = delete;

  /// Draws a whole frame (clears first) and clears the engine's redraw request. Does not present.
  void draw();
  /// Draws only when the engine asks for a redraw or the overlay's stamp changed; returns whether it drew.
  /// On SDL's software renderer, which keeps its pixels between frames, only the part of the window where
  /// items changed is drawn again (a dragged piece's old and new place), when that is less than half of
  /// it; lastStats() then counts what was drawn.
  bool drawIfNeeded();

  /// Items drawn over the whole window after the scene.
  void setOverlay(Overlay overlay);
  /// Seconds until the overlay changes on its own (infinity without one, or when it never does).
  double overlayNextChange() const;
  /// True while the overlay hides the whole scene.
  bool overlayCoversScreen() const;

  /// Drops every uploaded texture and rendered string, so the next frame uploads them again: for a
  /// renderer that lost its textures (SDL_RENDER_DEVICE_RESET, SDL_RENDER_TARGETS_RESET on phones).
  void forgetTextures();

  const DrawStats& lastStats() const { return stats_; }
  /// The part of the window the last frame drew again, when it drew only what changed; null after a
  /// whole frame. For Display::present().
  const SDL_Rect* changedArea() const { return stats_.whole || emptyArea() ? nullptr : &changedArea_; }
  TextCache& texts() { return *text_; }
  TextureUploader& textures() { return textures_; }

 private:
  struct Mapper;
  void drawMesh(const DrawItem& item, const Mapper& map);
  void drawQuad(const DrawItem& item, const Mapper& map, Rect local, const Sprite* sprite, Color color);
  void drawText(const DrawItem& item, const Mapper& map);
  void geometry(const UploadedTexture* texture, bool translucent, const int* indices, int count);
  void geometryExpanded(const UploadedTexture* texture, bool translucent, int count);
  void expandTriangles(const int* indices, int count);
  /// Width of the band drawn outside opaque mesh outlines, in window pixels (see drawMesh). The software
  /// renderer puts a corner up to 0.71 px (half a pixel each way) from where it belongs; with this band
  /// no lit pixel centre lies more than 1 px outside the outline, and 0.28 still closes the hairlines
  /// that rounding leaves where outlines meet (0.25 did not, on random boards).
  static constexpr float kOutlineBand = 0.28f;
  void bindRenderer();
  void drawOverlay();
  void drawItem(const DrawItem& item, const Mapper& map);
  /// Where the item would draw (window pixels, with a pixel to spare), drawing nothing.
  SDL_Rect measure(const DrawItem& item, const Mapper& map);
  void extendBounds(float x0, float y0, float x1, float y1);
  /// Draws again only what changed since the last frame; false when a whole frame is needed.
  bool drawChanged();
  std::uint64_t frameKey(const Mapper& map, int width, int height) const;

  Display& display_;
  std::string fontPath_;
  SDL_Renderer* boundRenderer_ = nullptr;
  int boundGeneration_ = -1;
  bool wholePixels_ = false;  // the renderer takes positions as whole pixels (SDL's software one)
  int listenerId_ = 0;
  TextureUploader textures_;
  std::unique_ptr<TextCache> text_;
  std::vector<DrawItem> items_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<SDL_Vertex> expanded_;  // one vertex per index (see geometry())
  std::vector<int> identity_;         // 0, 1, 2, ...
  OutlineBand band_;
  Overlay overlay_;
  std::vector<OverlayItem> overlayItems_;
  std::uint64_t overlayStamp_ = 0;
  DrawStats stats_;
  // The last frame, for drawing only what changed: each item's component, look and screen bounds.
  bool measuring_ = false;
  SDL_Rect itemBounds_{};
  std::uint64_t lastFrameKey_ = 0;
  std::vector<const Component*> lastComponents_;
  std::vector<std::uint64_t> lastLooks_;
  std::vector<SDL_Rect> lastBounds_;
  std::vector<std::uint64_t> looks_;
  std::vector<SDL_Rect> bounds_;
  std::vector<bool> kept_;
  std::unordered_map<const Component*, std::size_t> lastIndex_;
  SDL_Rect changedArea_{};
  bool emptyArea() const { return changedArea_.w <= 0 || changedArea_.h <= 0; }
};

}  // namespace engine::sdl
