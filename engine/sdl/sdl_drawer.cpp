// The frame drawer: walks the draw list and turns each item into SDL geometry or a text copy.
#include "engine/sdl/sdl_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/sdl/draw_look.h"
#include "engine/sdl/screen_map.h"
#include "engine/sdl/sdl_display.h"
#include "engine/widgets.h"

namespace engine::sdl {

namespace {

Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// One axis of a fill on whole device pixels, at least one wide. A fill thinner than a pixel can lie
// between two pixel centres, and OpenGL then lights none of it: a board's grid line vanished at some
// window sizes. Rounding both edges keeps neighbouring fills edge to edge.
void snapSpan(float& start, float& length) {
  float from = std::round(start), to = std::round(start + length);
  if (to <= from) {
    from = std::floor(start + length * 0.5f);
    to = from + 1;
  }
  start = from;
  length = to - from;
}

}  // namespace

// The frame's screen mapping, with SDL point helpers.
struct Drawer::Mapper {
  ScreenMap screen;
  SDL_FPoint map(const DrawItem&, Vec3 p) const {
    Vec2 s = screen.toScreen(p);
    return {s.x, s.y};
  }
  float pixelsPerUnit(const DrawItem&) const { return screen.pixelsPerUnit(); }
};

Drawer::Drawer(Display& display, std::string fontPath) : display_(display), fontPath_(std::move(fontPath)) {
  // Let go of every texture while the old renderer still exists (a headless resize makes a new one).
  listenerId_ = display_.addRendererListener([this] {
    textures_.releaseAll();
    text_.reset();
    boundRenderer_ = nullptr;
    boundGeneration_ = -1;
  });
  bindRenderer();
}

Drawer::~Drawer() {
  display_.removeRendererListener(listenerId_);
  textures_.releaseAll();
  text_.reset();
}

void Drawer::bindRenderer() {
  if (boundRenderer_ == display_.renderer() && boundGeneration_ == display_.generation()) return;
  boundRenderer_ = display_.renderer();
  boundGeneration_ = display_.generation();
  textures_.bind(boundRenderer_, boundGeneration_);
  SDL_RendererInfo info{};
  wholePixels_ =
      boundRenderer_ && SDL_GetRendererInfo(boundRenderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  band_.setWholePixels(wholePixels_);
  text_ = std::make_unique<TextCache>(boundRenderer_, fontPath_);
}

bool Drawer::drawIfNeeded() {
  const bool scene = Engine::hasCurrent() && Engine::current().needsRedraw();
  const bool overlay = overlay_.stamp && overlay_.stamp() != overlayStamp_;
  if (!scene && !overlay) return false;
  if (overlay || !drawChanged()) draw();
  return true;
}

namespace {

bool emptyRect(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (emptyRect(a)) return b;
  if (emptyRect(b)) return a;
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

}  // namespace

std::uint64_t Drawer::frameKey(const Mapper& map, int width, int height) const {
  // Everything that moves every item on screen at once: then the whole frame is drawn.
  const CameraMapping& m = map.screen.mapping;
  const Color bg = map.screen.camera ? map.screen.camera->backgroundColor() : Color::black();
  const float fields[] = {float(width),
                          float(height),
                          m.position.x,
                          m.position.y,
                          m.position.z,
                          m.orthographicSize,
                          map.screen.viewport.x,
                          map.screen.viewport.y,
                          map.screen.viewport.width,
                          map.screen.viewport.height,
                          bg.r,
                          bg.g,
                          bg.b,
                          bg.a,
                          float(boundGeneration_)};
  std::uint64_t h = 1469598103934665603ull ^ reinterpret_cast<std::uintptr_t>(boundRenderer_);
  for (float f : fields) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

void Drawer::extendBounds(float x0, float y0, float x1, float y1) {
  // A pixel to spare each way: rounding, the outline band and the software renderer's whole pixels.
  const int left = int(std::floor(std::min(x0, x1))) - 1, top = int(std::floor(std::min(y0, y1))) - 1;
  const int right = int(std::ceil(std::max(x0, x1))) + 1, bottom = int(std::ceil(std::max(y0, y1))) + 1;
  itemBounds_ = unite(itemBounds_, SDL_Rect{left, top, right - left, bottom - top});
}

SDL_Rect Drawer::measure(const DrawItem& item, const Mapper& map) {
  const DrawStats kept = stats_;
  measuring_ = true;
  itemBounds_ = {};
  drawItem(item, map);
  measuring_ = false;
  stats_ = kept;
  return itemBounds_;
}

bool Drawer::drawChanged() {
  // Only SDL's software renderer keeps the last frame's pixels (a window surface or the headless one);
  // an OpenGL back buffer holds nothing certain after a present.
  bindRenderer();
  if (!wholePixels_ || !overlayItems_.empty() || !Engine::hasCurrent()) return false;
  Engine& eng = Engine::current();
  const int w = display_.width(), h = display_.height();
  if (w <= 0 || h <= 0 || eng.windowWidth() != w || eng.windowHeight() != h) return false;
  Mapper map{ScreenMap::forWindow(w, h)};
  if (frameKey(map, w, h) != lastFrameKey_) return false;
  items_.clear();
  collectDrawList(items_);
  // This frame's items matched to the last frame's by component. One that came, went or looks different
  // damages where it was and where it is; when two kept items swapped their order, the whole frame is drawn.
  lastIndex_.clear();
  for (std::size_t j = 0; j < lastComponents_.size(); ++j) lastIndex_[lastComponents_[j]] = j;
  looks_.resize(items_.size());
  bounds_.resize(items_.size());
  kept_.assign(lastComponents_.size(), false);
  SDL_Rect damage{};
  std::size_t previous = 0;
  bool any = false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    looks_[i] = drawLook(items_[i]);
    auto found = lastIndex_.find(items_[i].component);
    if (found != lastIndex_.end()) {
      const std::size_t j = found->second;
      if (any && j < previous) return false;
      previous = j;
      any = true;
      kept_[j] = true;
      if (looks_[i] == lastLooks_[j]) {
        bounds_[i] = lastBounds_[j];
        continue;
      }
      damage = unite(damage, lastBounds_[j]);
    }
    bounds_[i] = measure(items_[i], map);
    damage = unite(damage, bounds_[i]);
  }
  for (std::size_t j = 0; j < kept_.size(); ++j)
    if (!kept_[j]) damage = unite(damage, lastBounds_[j]);
  // The canvas takes the window's shape, so the whole window is drawn.
  const SDL_Rect clip{0, 0, w, h};
  SDL_Rect area{};
  if (!emptyRect(damage) && !SDL_IntersectRect(&damage, &clip, &area)) area = {};
  if (2 * std::int64_t(area.w) * area.h > std::int64_t(w) * h) return false;
  lastComponents_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) lastComponents_[i] = items_[i].component;
  lastLooks_.swap(looks_);
  lastBounds_.swap(bounds_);
  stats_ = {};
  stats_.items = items_.size();
  stats_.whole = false;
  changedArea_ = area;
  if (!emptyRect(area)) {
    SDL_Renderer* r = boundRenderer_;
    SDL_RenderSetClipRect(r, &area);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const SDL_Color bg = toSdl(map.screen.camera ? map.screen.camera->backgroundColor() : Color::black());
    SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(r, &area);
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (SDL_HasIntersection(&lastBounds_[i], &area)) drawItem(items_[i], map);
    SDL_RenderSetClipRect(r, nullptr);
  }
  eng.clearRedraw();
  return true;
}

void Drawer::forgetTextures() {
  // A renderer that lost its textures may have lost its pixels too: the next frame is drawn whole.
  lastComponents_.clear();
  lastFrameKey_ = 0;
  textures_.releaseAll();
  if (text_) text_->clear();
  if (Engine::hasCurrent()) Engine::current().markRedraw();
}

void Drawer::setOverlay(Overlay overlay) {
  overlay_ = std::move(overlay);
  overlayStamp_ = overlay_.stamp ? overlay_.stamp() - 1 : 0;  // draw it at the next chance
}

bool Drawer::overlayCoversScreen() const { return overlay_.coversScreen && overlay_.coversScreen(); }

double Drawer::overlayNextChange() const {
  return overlay_.nextChange ? overlay_.nextChange() : std::numeric_limits<double>::infinity();
}

void Drawer::drawOverlay() {
  if (!overlay_) return;
  if (overlay_.stamp) overlayStamp_ = overlay_.stamp();
  overlayItems_.clear();
  overlay_.items(display_.width(), display_.height(), overlayItems_);
  SDL_Renderer* r = boundRenderer_;
  for (const OverlayItem& it : overlayItems_) {
    if (it.a == 0) continue;
    if (it.kind == OverlayItem::Kind::Rect) {
      SDL_Rect rect{it.x, it.y, it.w, it.h};
      SDL_SetRenderDrawBlendMode(r, it.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r, it.r, it.g, it.b, it.a);
      SDL_RenderFillRect(r, &rect);
    } else {
      const TextCache::Entry* e = text_->get(it.text, it.textSize);
      if (!e) continue;
      SDL_SetTextureColorMod(e->texture, it.r, it.g, it.b);
      SDL_SetTextureAlphaMod(e->texture, it.a);
      SDL_Rect dst{it.x + (it.w - e->width) / 2, it.y + (it.h - e->height) / 2, e->width, e->height};
      SDL_RenderCopy(r, e->texture, nullptr, &dst);
    }
    ++stats_.overlay;
  }
}

void Drawer::draw() {
  bindRenderer();
  stats_ = {};
  SDL_Renderer* r = boundRenderer_;
  const int w = display_.width(), h = display_.height();
  if (w <= 0 || h <= 0) return;  // a minimised window: nothing to draw into
  Engine* eng = Engine::hasCurrent() ? &Engine::current() : nullptr;
  if (eng && (eng->windowWidth() != w || eng->windowHeight() != h)) eng->setWindowSize(w, h);

  Mapper map{ScreenMap::forWindow(w, h)};

  // The canvas takes the window's shape: the background reaches every edge, no band is left black.
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_Color bg = toSdl(map.screen.camera ? map.screen.camera->backgroundColor() : Color::black());
  SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(r);

  if (eng) {
    items_.clear();
    collectDrawList(items_);
    stats_.items = items_.size();
    lastComponents_.resize(items_.size());
    lastLooks_.resize(items_.size());
    lastBounds_.resize(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      itemBounds_ = {};
      drawItem(items_[i], map);
      lastComponents_[i] = items_[i].component;
      lastLooks_[i] = drawLook(items_[i]);
      lastBounds_[i] = itemBounds_;
    }
    eng->clearRedraw();
  } else {
    lastComponents_.clear();
  }
  lastFrameKey_ = frameKey(map, w, h);
  SDL_RenderSetClipRect(r, nullptr);
  drawOverlay();
}

void Drawer::drawItem(const DrawItem& item, const Mapper& map) {
  switch (item.kind) {
    case DrawItem::Kind::Mesh: drawMesh(item, map); break;
    case DrawItem::Kind::Sprite: {
      auto* sr = static_cast<const SpriteRenderer*>(item.component);
      const Sprite& s = sr->sprite();
      Vec2 size = s.size();
      drawQuad(item, map, {-s.pivot.x * size.x, -s.pivot.y * size.y, size.x, size.y}, &s, sr->color());
      break;
    }
    case DrawItem::Kind::Image: {
      auto* img = static_cast<const Image*>(item.component);
      auto* rt = item.object->getComponent<RectTransform>();
      if (rt) drawQuad(item, map, rt->rect(), &img->sprite(), shownColor(*img));
      break;
    }
    case DrawItem::Kind::Text: drawText(item, map); break;
  }
}

void Drawer::geometry(const UploadedTexture* texture, bool translucent, const int* indices, int count) {
  // Every triangle gets its own three vertices and the indices 0, 1, 2, 3, ...: SDL 2.26's software
  // renderer takes two consecutive triangles that share two indices for a rectangle and can drop one
  // of them (or map its texture wrongly) when they are not one. With nothing shared it draws each.
  expandTriangles(indices, count);
  geometryExpanded(texture, translucent, count);
}

void Drawer::geometryExpanded(const UploadedTexture* texture, bool translucent, int count) {
  SDL_Renderer* r = boundRenderer_;
  SDL_BlendMode mode = translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  SDL_Texture* t = texture ? texture->texture : nullptr;
  if (t)
    SDL_SetTextureBlendMode(t, mode);
  else
    SDL_SetRenderDrawBlendMode(r, mode);
  // SDL's software renderer cuts positions down to whole pixels, which shifts every triangle by up to a
  // pixel up and left; rounding them first halves that and centres it. It also takes a texture
  // coordinate of 1 for the texel past the last one, which showed as a light line along the picture's
  // bottom and right edges. Accelerated renderers keep their sub-pixel precision and clamp to the edge.
  if (wholePixels_) {
    const float last = std::nextafter(1.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
      SDL_Vertex& v = expanded_[std::size_t(i)];
      v.position = {std::round(v.position.x), std::round(v.position.y)};
      v.tex_coord = {std::min(v.tex_coord.x, last), std::min(v.tex_coord.y, last)};
    }
  }
  for (int i = 0; i < count; ++i) {
    const SDL_FPoint q = expanded_[std::size_t(i)].position;
    extendBounds(q.x, q.y, q.x, q.y);
  }
  if (measuring_) return;
  if (int(identity_.size()) < count) {
    const int from = int(identity_.size());
    identity_.resize(std::size_t(count));
    for (int i = from; i < count; ++i) identity_[std::size_t(i)] = i;
  }
  SDL_RenderGeometry(r, t, expanded_.data(), count, identity_.data(), count);
  stats_.triangles += std::size_t(count / 3);
}

void Drawer::drawMesh(const DrawItem& item, const Mapper& map) {
  auto* mr = static_cast<const MeshRenderer*>(item.component);
  auto* filter = item.object->getComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh()) return;
  const Mesh& mesh = *filter->sharedMesh();
  const auto& tris = mesh.triangles();
  const auto& verts = mesh.vertices();
  if (tris.size() < 3 || verts.empty()) return;
  const MaterialPtr& mat = mr->sharedMaterial();
  Color c = mat ? mat->color() : Color::white();
  const UploadedTexture* tex = (mat && mat->mainTexture()) ? textures_.get(*mat->mainTexture()) : nullptr;
  const auto& uv = mesh.uv();
  const bool hasUv = tex && uv.size() == verts.size();
  SDL_Color colour = toSdl(c);
  vertices_.resize(verts.size());
  for (std::size_t i = 0; i < verts.size(); ++i) {
    SDL_Vertex& v = vertices_[i];
    v.position = map.map(item, item.localToWorld.point(verts[i]));
    v.color = colour;
    v.tex_coord = hasUv ? SDL_FPoint{uv[i].x, 1.0f - uv[i].y} : SDL_FPoint{0, 0};
  }
  bool translucent = colour.a < 255 || (tex && !tex->opaque);
  const int count = int(tris.size() / 3 * 3);
  if (translucent) {
    geometry(hasUv ? tex : nullptr, true, tris.data(), count);
    return;
  }
  // Opaque meshes get a band a fraction of a pixel wide outside their outline: where two pieces share
  // part of an edge (but not its end points), the rasteriser's rounding could otherwise leave a
  // hairline of background between them. Overlapping opaque pixels show the same picture.
  expandTriangles(tris.data(), count);
  band_.append(vertices_, tris.data(), count, kOutlineBand, expanded_);
  geometryExpanded(hasUv ? tex : nullptr, false, int(expanded_.size()));
  stats_.triangles -= (expanded_.size() - std::size_t(count)) / 3;
  stats_.outline += (expanded_.size() - std::size_t(count)) / 3;
}

void Drawer::expandTriangles(const int* indices, int count) {
  expanded_.resize(std::size_t(count));
  const int n = int(vertices_.size());
  for (int i = 0; i < count; ++i) {
    const int v = indices[i];
    expanded_[std::size_t(i)] = (v >= 0 && v < n) ? vertices_[std::size_t(v)] : vertices_[0];
  }
}

void Drawer::drawQuad(const DrawItem& item, const Mapper& map, Rect local, const Sprite* sprite, Color color) {
  SDL_Color colour = toSdl(color);
  if (colour.a == 0) return;
  const UploadedTexture* tex = (sprite && sprite->texture) ? textures_.get(*sprite->texture) : nullptr;
  // Source rectangle in texels, y from the top row (sprite rectangles count y from the bottom).
  SDL_Rect src{0, 0, 0, 0};
  if (tex) {
    const int tw = sprite->texture->width, th = sprite->texture->height;
    src = {0, 0, tw, th};
    const Rect& pr = sprite->pixelRect;
    if (pr.width > 0 && pr.height > 0)
      src = {int(std::lround(pr.x)), int(std::lround(th - pr.y - pr.height)), int(std::lround(pr.width)),
             int(std::lround(pr.height))};
  }
  const Vec3 corners[4] = {{local.x, local.y, 0},
                           {local.x, local.y + local.height, 0},
                           {local.x + local.width, local.y + local.height, 0},
                           {local.x + local.width, local.y, 0}};  // bottom-left, top-left, top-right, bottom-right
  SDL_FPoint p[4];
  for (int i = 0; i < 4; ++i) p[i] = map.map(item, item.localToWorld.point(corners[i]));
  const bool translucent = colour.a < 255 || (tex && !tex->opaque);
  const SDL_BlendMode mode = translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  SDL_Renderer* r = boundRenderer_;

  // A rectangle on screen (any turn, mirrored or not, but not sheared) is a copy or a fill: much
  // faster than triangles on the software renderer, and texel-exact. It also keeps textured
  // rectangles away from SDL's own rectangle detection in the software geometry path, which maps
  // texture coordinates wrongly for some corner orders.
  const float ux = p[3].x - p[0].x, uy = p[3].y - p[0].y;  // picture's +x (left to right)
  const float vx = p[0].x - p[1].x, vy = p[0].y - p[1].y;  // picture's rows (top to bottom)
  const float wLen = std::sqrt(ux * ux + uy * uy), hLen = std::sqrt(vx * vx + vy * vy);
  if (wLen < 1e-3f || hLen < 1e-3f) return;
  const bool rectangle = std::fabs(ux * vx + uy * vy) < 1e-3f * wLen * hLen;
  const bool upright = std::fabs(uy) < 0.01f && std::fabs(vx) < 0.01f && ux > 0 && vy > 0;
  if (rectangle && (tex || upright)) {
    const float cx = (p[0].x + p[2].x) * 0.5f, cy = (p[0].y + p[2].y) * 0.5f;
    SDL_FRect dst{cx - wLen * 0.5f, cy - hLen * 0.5f, wLen, hLen};
    for (const SDL_FPoint& q : p) extendBounds(q.x, q.y, q.x, q.y);
    if (measuring_) return;
    if (!tex) {
      snapSpan(dst.x, dst.w);
      snapSpan(dst.y, dst.h);
      SDL_SetRenderDrawBlendMode(r, mode);
      SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, colour.a);
      SDL_RenderFillRectF(r, &dst);
    } else {
      // SDL turns clockwise on screen (y down) after flipping: the picture's x follows (ux, uy);
      // its rows run along the turned +y unless mirrored.
      double angle = upright ? 0.0 : std::atan2(uy, ux) * 180.0 / M_PI;
      const float ca = std::cos(float(angle * M_PI / 180.0)), sa = std::sin(float(angle * M_PI / 180.0));
      const bool mirrored = (-sa * vx + ca * vy) < 0;
      SDL_SetTextureBlendMode(tex->texture, mode);
      SDL_SetTextureColorMod(tex->texture, colour.r, colour.g, colour.b);
      SDL_SetTextureAlphaMod(tex->texture, colour.a);
      SDL_RenderCopyExF(r, tex->texture, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
      SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex->texture, 255);
    }
    stats_.triangles += 2;
    return;
  }

  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // SDL texture space: v = 0 is the top row
  if (tex) {
    const float tw = float(sprite->texture->width), th = float(sprite->texture->height);
    u0 = src.x / tw;
    u1 = (src.x + src.w) / tw;
    v0 = src.y / th;
    v1 = (src.y + src.h) / th;
  }
  const SDL_FPoint uvs[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
  vertices_.resize(4);
  for (int i = 0; i < 4; ++i) vertices_[i] = SDL_Vertex{p[i], colour, uvs[i]};
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  geometry(tex, translucent, kQuad, 6);
}

void Drawer::drawText(const DrawItem& item, const Mapper& map) {
  auto* label = static_cast<const Text*>(item.component);
  if (label->text().empty()) return;
  auto* rt = item.object->getComponent<RectTransform>();
  Rect local = rt ? rt->rect() : Rect{0, 0, 0, 0};
  Vec3 axis = item.localToWorld.vector({1, 0, 0});
  float unitsPerLocal = std::sqrt(axis.x * axis.x + axis.y * axis.y);
  int pixelSize = int(std::lround(label->fontSize() * unitsPerLocal * map.pixelsPerUnit(item)));
  if (pixelSize < 1) return;
  const auto lineAlign = label->alignment() == Text::Align::Center  ? TextCache::LineAlign::Center
                         : label->alignment() == Text::Align::Right ? TextCache::LineAlign::Right
                                                                    : TextCache::LineAlign::Left;
  const TextCache::Entry* e = text_->get(label->text(), pixelSize, lineAlign);
  if (!e) return;
  // The label's rectangle on screen (axis-aligned: labels are not rotated).
  SDL_FPoint a = map.map(item, item.localToWorld.point({local.x, local.y, 0}));
  SDL_FPoint b = map.map(item, item.localToWorld.point({local.x + local.width, local.y + local.height, 0}));
  float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  float x = left;
  if (label->alignment() == Text::Align::Center)
    x = (left + right - e->width) * 0.5f;
  else if (label->alignment() == Text::Align::Right)
    x = right - e->width;
  float y = (top + bottom - e->height) * 0.5f;
  SDL_Color c = toSdl(label->color());
  if (c.a == 0) return;
  SDL_SetTextureColorMod(e->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(e->texture, c.a);
  SDL_FRect dst{std::round(x), std::round(y), float(e->width), float(e->height)};
  extendBounds(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
  if (measuring_) return;
  SDL_RenderCopyF(boundRenderer_, e->texture, nullptr, &dst);
  ++stats_.texts;
}

}  // namespace engine::sdl
