// A square float-RGB canvas with anti-aliased fills by signed distance, the drawing surface of every theme.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tangram_pictures {

/// A colour with float channels, nominally in [0, 1].
struct Rgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

/// Colour from a 0xRRGGBB literal.
inline Rgb hex(uint32_t v) {
  return {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f};
}
/// Linear blend: a at t = 0, b at t = 1.
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
/// Hermite step from 0 at e0 to 1 at e1.
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
/// Cosine palette: a + b cos(2 pi (c t + d)) per channel, a compact way to get harmonious ramps.
inline Rgb cosinePalette(float t, Rgb a, Rgb b, Rgb c, Rgb d) {
  const float tau = 6.2831853f;
  return {a.r + b.r * std::cos(tau * (c.r * t + d.r)), a.g + b.g * std::cos(tau * (c.g * t + d.g)),
          a.b + b.b * std::cos(tau * (c.b * t + d.b))};
}

/// Square canvas addressed in unit coordinates: u from 0 (left) to 1 (right), v from 0 (top) to 1 (bottom).
class Canvas {
 public:
  /// A black canvas of size × size pixels.
  explicit Canvas(int size) : size_(size), pixels_(size_t(size) * size_t(size)) {}

  /// Side length in pixels.
  int size() const { return size_; }
  /// One pixel in unit coordinates: the anti-aliasing width.
  float pixel() const { return 1.0f / float(size_); }
  /// The pixel at column x, row y.
  Rgb& at(int x, int y) { return pixels_[size_t(y) * size_t(size_) + size_t(x)]; }
  const Rgb& at(int x, int y) const { return pixels_[size_t(y) * size_t(size_) + size_t(x)]; }
  /// The colour under a unit coordinate (nearest pixel, clamped to the canvas).
  Rgb sample(float u, float v) const {
    int x = std::clamp(int(u * float(size_)), 0, size_ - 1);
    int y = std::clamp(int(v * float(size_)), 0, size_ - 1);
    return at(x, y);
  }

  /// Sets every pixel to f(u, v) at its centre.
  template <class F>
  void shade(F&& f) {
    for (int y = 0; y < size_; ++y) {
      float v = (float(y) + 0.5f) / float(size_);
      for (int x = 0; x < size_; ++x) at(x, y) = f((float(x) + 0.5f) / float(size_), v);
    }
  }

  /// Calls f(u, v, colour&) for every pixel, to modify colours in place.
  template <class F>
  void modify(F&& f) {
    for (int y = 0; y < size_; ++y) {
      float v = (float(y) + 0.5f) / float(size_);
      for (int x = 0; x < size_; ++x) f((float(x) + 0.5f) / float(size_), v, at(x, y));
    }
  }

  /// Paints the area where sdf(u, v) < 0 within the box [u0, u1] × [v0, v1], anti-aliased over one
  /// pixel, or blurred over `soft` units. `colour` is an Rgb or a function (u, v) → Rgb.
  template <class Sdf, class Colour>
  void fill(float u0, float v0, float u1, float v1, Sdf&& sdf, Colour&& colour, float alpha = 1.0f, float soft = 0.0f) {
    float width = std::max(soft, pixel());
    int x0 = std::max(0, int(std::floor((u0 - width) * float(size_))));
    int x1 = std::min(size_ - 1, int(std::ceil((u1 + width) * float(size_))));
    int y0 = std::max(0, int(std::floor((v0 - width) * float(size_))));
    int y1 = std::min(size_ - 1, int(std::ceil((v1 + width) * float(size_))));
    for (int y = y0; y <= y1; ++y) {
      float v = (float(y) + 0.5f) / float(size_);
      for (int x = x0; x <= x1; ++x) {
        float u = (float(x) + 0.5f) / float(size_);
        float d = sdf(u, v);
        float cover = clamp01(0.5f - d / width) * alpha;
        if (cover <= 0.0f) continue;
        Rgb c;
        if constexpr (std::is_invocable_v<Colour, float, float>) {
          c = colour(u, v);
        } else {
          c = colour;
        }
        Rgb& p = at(x, y);
        p = mix(p, c, cover);
      }
    }
  }

  /// Adds light: colour × weight(u, v) within a box, for glows and highlights.
  template <class W>
  void glow(float u0, float v0, float u1, float v1, Rgb colour, W&& weight) {
    int x0 = std::max(0, int(std::floor(u0 * float(size_))));
    int x1 = std::min(size_ - 1, int(std::ceil(u1 * float(size_))));
    int y0 = std::max(0, int(std::floor(v0 * float(size_))));
    int y1 = std::min(size_ - 1, int(std::ceil(v1 * float(size_))));
    for (int y = y0; y <= y1; ++y) {
      float v = (float(y) + 0.5f) / float(size_);
      for (int x = x0; x <= x1; ++x) {
        float u = (float(x) + 0.5f) / float(size_);
        at(x, y) = at(x, y) + colour * weight(u, v);
      }
    }
  }

  /// The canvas as 8-bit RGB rows, top row first, channels clamped to [0, 1].
  std::vector<uint8_t> toRgb8() const {
    std::vector<uint8_t> out(pixels_.size() * 3);
    for (size_t i = 0; i < pixels_.size(); ++i) {
      out[i * 3 + 0] = uint8_t(std::lround(clamp01(pixels_[i].r) * 255.0f));
      out[i * 3 + 1] = uint8_t(std::lround(clamp01(pixels_[i].g) * 255.0f));
      out[i * 3 + 2] = uint8_t(std::lround(clamp01(pixels_[i].b) * 255.0f));
    }
    return out;
  }

 private:
  int size_;
  std::vector<Rgb> pixels_;
};

}  // namespace tangram_pictures
