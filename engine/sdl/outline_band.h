// A band a fraction of a pixel wide around the outline of a triangle list: closes cracks between meshes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine::sdl {

/// Builds, for triangles already on screen, a thin band just outside their outline: a strip along every
/// edge that only one triangle uses and a bevel at every outline corner. Two meshes whose outlines share
/// part of an edge (a T-junction, where the rasteriser's rounding can leave a hairline of background)
/// then overlap by the band instead. Edges inside the mesh get nothing, and no point of the band lies
/// farther than its width from the outline, whatever the corner's angle.
class OutlineBand {
 public:
  /// Appends the band, three vertices a triangle, to out. vertices are the mesh's vertices on screen;
  /// indices (count of them, three a triangle) the mesh's triangles; pixels the band's width. The band
  /// carries the colour of the outline point it grows from, and the picture as it goes on beyond the edge
  /// (kept inside the texture).
  /// Whether the renderer takes positions as whole pixels. The band's outer corners are then placed on
  /// whole pixels too, a pixel out where rounding would close the band, never more than 1 px from the
  /// outline.
  void setWholePixels(bool whole) { wholePixels_ = whole; }

  void append(const std::vector<SDL_Vertex>& vertices, const int* indices, int count, float pixels,
              std::vector<SDL_Vertex>& out);

 private:
  struct Edge {
    int a, b;            // vertex indices
    float nx, ny;        // unit normal pointing away from the triangle
    float du[2], dv[2];  // the triangle's texture coordinates' change per pixel in x and y
  };
  // The band's outer corner for v moved by (dx, dy) off edge e, with its texture coordinate.
  SDL_Vertex outer(const SDL_Vertex& v, float dx, float dy, const Edge& e) const;
  // Its position only: moved, and on whole pixels where the renderer wants them.
  SDL_Vertex placed(const SDL_Vertex& v, float dx, float dy, const Edge& e) const;

  bool wholePixels_ = false;
  std::vector<std::pair<std::uint64_t, int>> keys_;  // (both vertex indices, slot) of every triangle edge
  std::vector<Edge> candidates_;                     // every triangle edge with its outward normal, by slot
  std::vector<Edge> outline_;                        // the edges that only one triangle uses
};

}  // namespace engine::sdl
