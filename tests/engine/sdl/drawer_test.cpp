// The drawer on the software renderer: meshes, textures, sprites, images and text land on the right pixels.
#include "engine/sdl/sdl_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_display.h"
#include "engine/widgets.h"

using engine::Color;
using engine::Object;
using engine::Vec3;

namespace {

constexpr std::uint32_t kBlue = 0x0000FFFFu;
constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0x00FF00FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0x000000FFu;

// A window of a tenth of the reference: 19.2 pixels per world unit, world origin at (54, 96).
class DrawerTest : public ::testing::Test {
 protected:
  static constexpr int W = 108, H = 192;

  void SetUp() override {
    engine::EngineOptions o;
    o.windowWidth = W;
    o.windowHeight = H;
    eng = std::make_unique<engine::Engine>(o);
    display = engine::sdl::Display::createHeadless(W, H);
    ASSERT_TRUE(display);
    drawer = std::make_unique<engine::sdl::Drawer>(*display, TANGRAM_FONT);
  }
  void TearDown() override {
    drawer.reset();
    display.reset();
    eng.reset();
  }

  // Loads a scene with a camera at the origin looking along +z and whatever build adds.
  void scene(std::function<void(engine::Scene&)> build) {
    engine::Scenes::registerBuilder("DrawTest", [build](engine::Scene& s) {
      Object* cam = Object::create("gameCam");
      cam->transform().setPosition({0, 0, -10});
      cam->addComponent<engine::Camera>()->setBackgroundColor({0, 0, 1, 1});
      build(s);
    });
    engine::Scenes::loadScene("DrawTest");
    eng->step(1.0f / 60);
  }

  engine::sdl::RgbaImage frame() {
    drawer->draw();
    return display->readPixels();
  }

  // A square mesh from (x0, y0) to (x1, y1) in local units, with texture coordinates 0..1.
  static Object* square(const char* name, float x0, float y0, float x1, float y1, float z, Color c,
                        engine::TexturePtr tex = nullptr) {
    Object* o = Object::create(name);
    o->transform().setPosition({0, 0, z});
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
    mesh->setUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    o->addComponent<engine::MeshFilter>()->setMesh(mesh);
    auto* r = o->addComponent<engine::MeshRenderer>();
    r->material().setColor(c);
    if (tex) r->material().setMainTexture(tex);
    return o;
  }

  static engine::TexturePtr texture(int w, int h, std::vector<std::uint8_t> rgba) {
    auto t = std::make_shared<engine::Texture>();
    t->name = "test";
    t->width = w;
    t->height = h;
    t->rgba = std::move(rgba);
    return t;
  }

  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::Drawer> drawer;
};

}  // namespace

TEST_F(DrawerTest, ColouredMeshCoversItsWorldRectangleOnly) {
  scene([](engine::Scene&) { square("sq", -1, -1, 1, 1, 0, Color::red()); });
  auto img = frame();
  // x from 54 - 19.2 to 54 + 19.2, y from 96 - 19.2 to 96 + 19.2.
  EXPECT_EQ(img.at(54, 96), kRed);
  EXPECT_EQ(img.at(36, 78), kRed);
  EXPECT_EQ(img.at(72, 114), kRed);
  EXPECT_EQ(img.at(33, 96), kBlue);
  EXPECT_EQ(img.at(75, 96), kBlue);
  EXPECT_EQ(img.at(54, 75), kBlue);
  EXPECT_EQ(img.at(54, 117), kBlue);
  EXPECT_EQ(drawer->lastStats().triangles, 2u);
}

TEST_F(DrawerTest, TextureIsUprightAndTintedByTheMaterialColour) {
  // Top half red, bottom half green: v = 1 (top of the mesh) must show the top rows. The picture is
  // 64 pixels high because SDL's software triangles stretch texture coordinates by (size - 1) / size,
  // which a picture of realistic size hides and a 2-pixel one would not.
  std::vector<std::uint8_t> halves;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      halves.insert(halves.end(), {std::uint8_t(y < 32 ? 255 : 0), std::uint8_t(y < 32 ? 0 : 255), 0, 255});
  auto tex = texture(64, 64, std::move(halves));
  scene([tex](engine::Scene&) {
    square("upright", -2, -1, 0, 1, 0, Color::white(), tex);
    square("tinted", 0.5f, -1, 2.5f, 1, 0, Color{1, 1, 0, 1}, tex);
  });
  auto img = frame();
  EXPECT_EQ(img.at(35, 80), kRed) << "upper half of the picture on the upper half of the mesh";
  EXPECT_EQ(img.at(35, 112), kGreen);
  // A yellow tint leaves red and green texels as they are.
  EXPECT_EQ(img.at(80, 80), kRed);
  EXPECT_EQ(img.at(80, 112), kGreen);
}

TEST_F(DrawerTest, MaterialTintMultipliesTheTexture) {
  auto tex = texture(1, 1, {255, 255, 255, 255});
  scene([tex](engine::Scene&) { square("sq", -1, -1, 1, 1, 0, Color{0, 1, 0, 1}, tex); });
  EXPECT_EQ(frame().at(54, 96), kGreen);
}

TEST_F(DrawerTest, NearerMeshIsDrawnOverFartherWhateverTheCreationOrder) {
  scene([](engine::Scene&) {
    square("near", -1, -1, 1, 1, -0.02f, Color::red());
    square("far", 0, -1, 2, 1, 0, Color{0, 1, 0, 1});
  });
  auto img = frame();
  EXPECT_EQ(img.at(60, 96), kRed) << "the overlap shows the nearer piece";
  EXPECT_EQ(img.at(80, 96), kGreen);
}

TEST_F(DrawerTest, TranslucentColourBlendsOverWhatIsBehind) {
  scene([](engine::Scene&) { square("glass", -1, -1, 1, 1, 0, Color{1, 0, 0, 0.5f}); });
  std::uint32_t p = frame().at(54, 96);
  int r = int(p >> 24), g = int((p >> 16) & 0xFF), b = int((p >> 8) & 0xFF);
  EXPECT_NEAR(r, 128, 2);
  EXPECT_EQ(g, 0);
  EXPECT_NEAR(b, 127, 2);
}

TEST_F(DrawerTest, SpriteAndImageAreDrawnWithTheirColours) {
  scene([](engine::Scene& s) {
    Object* sp = Object::create("sprite");
    sp->transform().setPosition({0, -3, 0});
    sp->addComponent<engine::SpriteRenderer>()->setColor({1, 1, 0, 1});  // plain 1 x 1 unit
    Object* img = Object::create("panel", s.canvas());
    img->addComponent<engine::RectTransform>(engine::Vec2{400, 200});
    img->transform().setLocalPosition({0, 600, 0});  // reference pixels above the centre
    img->addComponent<engine::Image>()->setColor(Color::white());
  });
  auto img = frame();
  EXPECT_EQ(img.at(54, 96 + 58), 0xFFFF00FFu) << "sprite centred at y = -3 units";
  EXPECT_EQ(img.at(54 + 12, 96 + 58), kBlue) << "a plain sprite is one unit wide";
  // The image spans 40 x 20 window pixels centred 60 pixels above the middle.
  EXPECT_EQ(img.at(54, 36), kWhite);
  EXPECT_EQ(img.at(36, 30), kWhite);
  EXPECT_EQ(img.at(31, 36), kBlue);
  EXPECT_EQ(img.at(54, 24), kBlue);
}

TEST_F(DrawerTest, AButtonHeldDownIsDrawnDarkerUntilItIsLetGo) {
  scene([](engine::Scene& s) {
    Object* b = Object::create("btnStart", s.canvas());
    b->addComponent<engine::RectTransform>(engine::Vec2{400, 200});
    b->addComponent<engine::Image>()->setColor(Color::white());
    b->addComponent<engine::Button>();
  });
  EXPECT_EQ(frame().at(54, 96), kWhite);
  eng->queuePointer({engine::PointerEvent::Type::Press, 54, 96});
  eng->step(1.0f / 60);
  EXPECT_TRUE(drawer->drawIfNeeded()) << "the press is a visible change";
  const std::uint32_t held = display->readPixels().at(54, 96);
  EXPECT_NE(held, kWhite);
  EXPECT_EQ(held >> 24, (held >> 16) & 0xFF) << "a darker grey, not another colour";
  EXPECT_LT(held >> 24, 0xD0u);
  eng->queuePointer({engine::PointerEvent::Type::Release, 54, 96});
  eng->step(1.0f / 60);
  EXPECT_TRUE(drawer->drawIfNeeded());
  EXPECT_EQ(display->readPixels().at(54, 96), kWhite);
}

TEST_F(DrawerTest, TextIsDrawnInsideItsRectangleInItsColour) {
  scene([](engine::Scene& s) {
    Object* bg = Object::create("bg", s.canvas());
    bg->addComponent<engine::RectTransform>(engine::Vec2{1000, 300});
    bg->addComponent<engine::Image>()->setColor(Color::white());
    Object* label = Object::create("lb_level", bg);
    label->addComponent<engine::RectTransform>(engine::Vec2{1000, 300});
    auto* t = label->addComponent<engine::Text>();
    t->setText("HHH");
    t->setFontSize(200);  // 20 window pixels
    t->setColor(Color::black());
  });
  auto img = frame();
  int dark = 0, coloured = 0;
  for (int y = 81; y < 111; ++y)
    for (int x = 5; x < 103; ++x) {
      std::uint32_t p = img.at(x, y);
      int r = int(p >> 24), g = int((p >> 16) & 0xFF), b = int((p >> 8) & 0xFF);
      if (r < 64) ++dark;
      if (r != g || g != b) ++coloured;
    }
  EXPECT_GT(dark, 40) << "glyph stems of three H at 20 px";
  EXPECT_EQ(coloured, 0) << "black text on white gives greys only";
  EXPECT_EQ(img.at(8, 84), kWhite) << "centred text leaves the left edge white";
  EXPECT_EQ(drawer->lastStats().texts, 1u);
}

TEST_F(DrawerTest, TheBackgroundReachesEveryEdgeOfAWideOrTallWindow) {
  scene([](engine::Scene&) { square("sq", -1, -1, 1, 1, 0, Color::red()); });
  // A wide window holds the frame turned (1920 x 1080 fits 300 x 192 at 30 px a unit); a tall one shows
  // more world above and below. Neither leaves a black band.
  struct Case {
    int w, h;
    float ppu;
  };
  for (const Case c : {Case{300, 192, 30}, Case{100, 400, 100.0f / 1080 * 192}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_TRUE(display->resize(c.w, c.h));
    auto img = frame();
    EXPECT_EQ(eng->windowWidth(), c.w) << "the drawer tells the engine the display size";
    for (auto [x, y] : {std::pair{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}, {2, c.h / 2}, {c.w / 2, 2}})
      EXPECT_EQ(img.at(x, y), kBlue) << x << "," << y;
    EXPECT_EQ(img.at(c.w / 2, c.h / 2), kRed);
    const int half = static_cast<int>(c.ppu);  // the square spans one unit each side of the centre
    EXPECT_EQ(img.at(c.w / 2 + half - 2, c.h / 2), kRed);
    EXPECT_EQ(img.at(c.w / 2 + half + 2, c.h / 2), kBlue);
  }
}

TEST_F(DrawerTest, RedrawsOnlyAfterAVisibleChange) {
  Object* sq = nullptr;
  scene([&sq](engine::Scene&) { sq = square("sq", -1, -1, 1, 1, 0, Color::red()); });
  EXPECT_TRUE(drawer->drawIfNeeded());
  EXPECT_FALSE(drawer->drawIfNeeded());
  eng->step(1.0f / 60);
  EXPECT_FALSE(drawer->drawIfNeeded()) << "an idle frame draws nothing";
  auto* mr = sq->getComponent<engine::MeshRenderer>();
  mr->material().setColor(Color::red());
  EXPECT_FALSE(drawer->drawIfNeeded()) << "setting the same colour changes nothing";
  mr->material().setColor(Color{0, 1, 0, 1});
  EXPECT_TRUE(drawer->drawIfNeeded());
  EXPECT_EQ(display->readPixels().at(54, 96), kGreen);
}

namespace {

// 64 x 64 texture split in two halves: top/bottom (vertical) or left/right, first half red, second green.
engine::TexturePtr halves(bool vertical) {
  auto t = std::make_shared<engine::Texture>();
  t->name = vertical ? "top_bottom" : "left_right";
  t->width = t->height = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool first = vertical ? y < 32 : x < 32;
      t->rgba.insert(t->rgba.end(), {std::uint8_t(first ? 255 : 0), std::uint8_t(first ? 0 : 255), 0, 255});
    }
  return t;
}

// An image of 400 x 400 reference pixels (40 x 40 window pixels) at the centre of the canvas.
engine::Image* centredImage(engine::Scene& s, engine::TexturePtr tex, engine::Vec3 scale = {1, 1, 1},
                            float degrees = 0) {
  Object* o = Object::create("img", s.canvas());
  o->addComponent<engine::RectTransform>(engine::Vec2{400, 400});
  o->transform().setLocalScale(scale);
  o->transform().setLocalRotationZ(degrees);
  auto* img = o->addComponent<engine::Image>();
  img->setTexture(std::move(tex));
  return img;
}

}  // namespace

TEST_F(DrawerTest, TexturedImageIsUpright) {
  scene([](engine::Scene& s) { centredImage(s, halves(true)); });
  auto img = frame();
  EXPECT_EQ(img.at(54, 80), kRed) << "the picture's top rows at the top of the screen";
  EXPECT_EQ(img.at(54, 112), kGreen);
  EXPECT_EQ(img.at(54, 70), kBlue) << "40 pixels high: from y = 76 to 116";
}

TEST_F(DrawerTest, MirroredImageIsFlipped) {
  scene([](engine::Scene& s) { centredImage(s, halves(false), {-1, 1, 1}); });
  auto img = frame();
  EXPECT_EQ(img.at(40, 96), kGreen) << "a negative x scale shows the right half on the left";
  EXPECT_EQ(img.at(68, 96), kRed);
}

TEST_F(DrawerTest, RotatedImageTurnsWithItsObject) {
  scene([](engine::Scene& s) { centredImage(s, halves(false), {1, 1, 1}, 90); });
  auto img = frame();
  // A quarter turn counter-clockwise brings the left (red) half to the bottom.
  EXPECT_EQ(img.at(54, 110), kRed);
  EXPECT_EQ(img.at(54, 82), kGreen);
}

TEST_F(DrawerTest, SpritePixelRectCountsRowsFromTheBottomAndTintApplies) {
  scene([](engine::Scene&) {
    Object* o = Object::create("sprite");
    auto* sr = o->addComponent<engine::SpriteRenderer>();
    engine::Sprite sp;
    sp.texture = halves(true);
    sp.pixelRect = {0, 0, 64, 32};  // the lower half: green
    sp.pixelsPerUnit = 32;          // 2 x 1 units
    sr->setSprite(sp);
    Object* tinted = Object::create("tinted");
    tinted->transform().setPosition({0, 3, 0});
    auto* tr = tinted->addComponent<engine::SpriteRenderer>();
    engine::Sprite whole;
    whole.texture = halves(true);
    whole.pixelsPerUnit = 64;
    tr->setSprite(whole);
    tr->setColor({0, 1, 1, 1});  // removes red: the top half turns black
  });
  auto img = frame();
  EXPECT_EQ(img.at(54, 96), kGreen);
  EXPECT_EQ(img.at(40, 96), kGreen) << "two units wide";
  EXPECT_EQ(img.at(54, 96 - 12), kBlue) << "one unit high";
  EXPECT_EQ(img.at(54, 96 - 58 - 5), kBlack) << "red times (0, 1, 1) is black";
  EXPECT_EQ(img.at(54, 96 - 58 + 5), kGreen);
}

TEST_F(DrawerTest, WithoutACameraTheDefaultCentredViewIsUsed) {
  engine::Scenes::registerBuilder("NoCamera", [](engine::Scene&) { square("sq", -1, -1, 1, 1, 0, Color::red()); });
  engine::Scenes::loadScene("NoCamera");
  eng->step(1.0f / 60);
  auto img = frame();
  EXPECT_EQ(img.at(54, 96), kRed);
  EXPECT_EQ(img.at(36, 78), kRed);
  EXPECT_EQ(img.at(30, 96), kBlack) << "black behind everything";
}

TEST_F(DrawerTest, OverlayIsDrawnOverEverythingAndRedrawsWhenItsStampChanges) {
  scene([](engine::Scene&) { square("sq", -1, -1, 1, 1, 0, Color::red()); });
  std::uint64_t stamp = 7;
  bool shown = true;
  engine::sdl::Overlay overlay;
  overlay.items = [&shown](int w, int h, std::vector<engine::sdl::OverlayItem>& out) {
    if (!shown) return;
    engine::sdl::OverlayItem strip;
    strip.x = 0;
    strip.y = h - 20;
    strip.w = w;
    strip.h = 20;
    strip.r = strip.g = strip.b = 255;
    out.push_back(strip);
    engine::sdl::OverlayItem half = strip;
    half.y = 90;
    half.h = 12;
    half.r = half.g = half.b = 0;
    half.a = 128;
    out.push_back(half);
  };
  overlay.stamp = [&stamp] { return stamp; };
  drawer->setOverlay(overlay);
  EXPECT_TRUE(drawer->drawIfNeeded());
  auto img = display->readPixels();
  EXPECT_EQ(img.at(54, 185), kWhite) << "the strip covers the bottom 20 pixels";
  EXPECT_EQ(img.at(54, 170), kBlue);
  std::uint32_t shaded = img.at(54, 96);
  EXPECT_NEAR(int(shaded >> 24), 127, 2) << "half-transparent black over red";
  EXPECT_EQ(drawer->lastStats().overlay, 2u);

  EXPECT_FALSE(drawer->drawIfNeeded()) << "same stamp, no scene change: nothing to draw";
  shown = false;
  stamp = 8;
  EXPECT_TRUE(drawer->drawIfNeeded());
  EXPECT_EQ(display->readPixels().at(54, 185), kBlue);
}

namespace {
// A picture in the middle and a label above it: one texture upload and one text render a frame.
void imageAndLabel(engine::Scene& s) {
  centredImage(s, halves(true));
  Object* label = Object::create("lb", s.canvas());
  label->addComponent<engine::RectTransform>(engine::Vec2{1000, 200});
  label->transform().setLocalPosition({0, 700, 0});
  label->addComponent<engine::Text>()->setText("Level 1");
}
}  // namespace

TEST_F(DrawerTest, ForgottenTexturesAreUploadedAgainAndTheFrameIsTheSame) {
  scene(imageAndLabel);
  auto before = frame();
  EXPECT_EQ(drawer->textures().uploadCount(), 1u);
  EXPECT_EQ(drawer->texts().renderCount(), 1u);
  drawer->forgetTextures();
  EXPECT_TRUE(eng->needsRedraw());
  EXPECT_TRUE(drawer->drawIfNeeded());
  EXPECT_EQ(drawer->textures().uploadCount(), 2u);
  EXPECT_EQ(drawer->texts().renderCount(), 2u);
  EXPECT_EQ(display->readPixels().pixels, before.pixels);
}

TEST_F(DrawerTest, ResizedDisplayGetsFreshTexturesAndTheSamePicture) {
  scene(imageAndLabel);
  auto before = frame();
  // The resize destroys the renderer with its textures; the drawer lets go of them first and uploads
  // the picture and the label again for the new renderer.
  ASSERT_TRUE(display->resize(216, 384));
  auto after = frame();
  EXPECT_EQ(drawer->textures().uploadCount(), 2u) << "the picture was uploaded again to the new renderer";
  EXPECT_EQ(after.at(108, 160), kRed) << "twice the size: the picture's top half";
  EXPECT_EQ(after.at(108, 224), kGreen);
  ASSERT_TRUE(display->resize(108, 192));
  EXPECT_EQ(frame().pixels, before.pixels) << "back at the first size, the first frame again";
}

// A piece outline whose triangles share edges the way ear clipping leaves them: SDL 2.26's software
// renderer took two such triangles for a rectangle and dropped one, leaving a hole in the picture.
TEST_F(DrawerTest, EveryTriangleOfAPieceMeshIsDrawn) {
  for (bool textured : {false, true}) {
    auto white = texture(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255));
    scene([&](engine::Scene&) {
      Object* o = Object::create("piece");
      o->transform().setPosition({-2.25f, -2.25f, 0});
      o->transform().setLocalScale({1.5f, 1.5f, 1});
      auto mesh = std::make_shared<engine::Mesh>();
      mesh->setVertices({{2, 0, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0}, {0, 1, 0}, {2, 1, 0}});
      mesh->setUV({{0.66f, 0}, {1, 0.33f}, {1, 1}, {0.66f, 1}, {0, 0.33f}, {0.66f, 0.33f}});
      mesh->setTriangles({5, 1, 0, 1, 3, 2, 3, 5, 4, 5, 3, 1});
      o->addComponent<engine::MeshFilter>()->setMesh(mesh);
      auto* r = o->addComponent<engine::MeshRenderer>();
      r->material().setColor(Color::red());
      if (textured) r->material().setMainTexture(white);
    });
    auto img = frame();
    int red = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) red += img.at(x, y) == kRed;
    const double area = 4.5 * 2.25 * 19.2 * 19.2;  // 4.5 square units, scaled by 1.5, 19.2 pixels a unit
    const double perimeter = 10.24 * 1.5 * 19.2;   // the outline, in pixels
    EXPECT_GE(red, area * 0.97) << (textured ? "textured" : "plain");
    EXPECT_LE(red, area + perimeter) << "opaque edges grow by less than a pixel";
    // The triangle (2,3), (2,1), (0,1) is the one that went missing: its inside must be red.
    // Local (1.4, 1.8) -> world (-0.15, 0.45) -> window (51, 87).
    EXPECT_EQ(img.at(51, 87), kRed) << (textured ? "textured" : "plain");
  }
}

// Two opaque pieces whose outlines share part of an edge (a T-junction between meshes, as in a solved
// board): no background may show between them, whatever the board's scale and place.
TEST_F(DrawerTest, NoCrackBetweenPiecesSharingPartOfAnEdge) {
  std::mt19937 rng(20261223);
  int cracks = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const float scale = std::uniform_real_distribution<float>(0.8f, 1.6f)(rng);
    const float bx = std::uniform_real_distribution<float>(-2.5f, -1.5f)(rng);
    const float by = std::uniform_real_distribution<float>(-2.5f, -1.5f)(rng);
    scene([&](engine::Scene&) {
      Object* board = Object::create("board");
      board->transform().setPosition({bx, by, 0});
      board->transform().setLocalScale({scale, scale, 1});
      // Both hypotenuses lie on x + y = 3 (board units); only the segment (3,0)-(0,3) is shared.
      const std::vector<Vec3> shapes[2] = {{{-1, -3, 0}, {4, -3, 0}, {-1, 2, 0}}, {{1, -1, 0}, {1, 2, 0}, {-2, 2, 0}}};
      const Vec3 origins[2] = {{0, 2, 0}, {2, 1, 0}};
      for (int k = 0; k < 2; ++k) {
        Object* p = Object::create(k ? "b" : "a", board);
        p->transform().setLocalPosition(origins[k]);
        auto m = std::make_shared<engine::Mesh>();
        m->setVertices(shapes[k]);
        m->setTriangles({0, 1, 2});
        p->addComponent<engine::MeshFilter>()->setMesh(m);
        p->addComponent<engine::MeshRenderer>()->material().setColor(Color::red());
      }
    });
    auto img = frame();
    // Pixels whose centres lie well inside the 3 x 3 square the two pieces cover together.
    const float ppu = 19.2f, x0 = 54 + bx * ppu, y0 = 96 - by * ppu, side = 3 * scale * ppu;
    for (int y = int(y0 - side) + 2; y < int(y0) - 2; ++y)
      for (int x = int(x0) + 2; x < int(x0 + side) - 2; ++x) cracks += img.at(x, y) == kBlue;
  }
  EXPECT_EQ(cracks, 0) << "seed 20261223";
}

namespace {

// Distance from window point (x, y) to the closed outline pts (window pixels), negative inside.
double outlineDistance(double x, double y, const std::vector<engine::Vec2>& pts) {
  double d = 1e18;
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const double ax = pts[j].x, ay = pts[j].y, bx = pts[i].x, by = pts[i].y;
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    d = std::min(d, std::hypot(x - ax - t * dx, y - ay - t * dy));
    if ((ay > y) != (by > y) && x < ax + (y - ay) * dx / dy) inside = !inside;
  }
  return inside ? -d : d;
}

}  // namespace

// Thin pieces with sharp corners, one triangle and a fan of many: every red pixel's centre lies within
// 1 px of the outline (a growth about each triangle's centre threw spikes of many pixels from sharp
// corners), and every pixel centre a pixel or more inside is red, along the inner edges of the fan too
// (the software renderer's rounding may miss a centre just inside the outline; a neighbour's band
// covers it).
TEST_F(DrawerTest, PiecesAreDrawnTrueToTheirOutlinesAtSharpCornersAndAlongInnerEdges) {
  struct Case {
    const char* name;
    std::vector<Vec3> vertices;  // world units, outline order
    std::vector<int> triangles;
  };
  const std::vector<Case> cases = {
      {"a 5 degree corner", {{-2, -1, 0}, {2, -1, 0}, {2, -0.65f, 0}}, {0, 1, 2}},
      {"a 2 degree corner, upside down", {{2.3f, 1.3f, 0}, {-2.1f, 1.3f, 0}, {-2.1f, 1.45f, 0}}, {0, 1, 2}},
      {"a fan of slivers",
       {{-2.2f, -2.1f, 0},
        {2.05f, -1.9f, 0},
        {2.1f, -1.2f, 0},
        {1.9f, 0.3f, 0},
        {1.4f, 1.7f, 0},
        {0.2f, 2.2f, 0},
        {-1.3f, 1.1f, 0}},
       {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene([&c](engine::Scene&) {
      Object* o = Object::create("piece");
      auto mesh = std::make_shared<engine::Mesh>();
      mesh->setVertices(c.vertices);
      mesh->setTriangles(c.triangles);
      o->addComponent<engine::MeshFilter>()->setMesh(mesh);
      o->addComponent<engine::MeshRenderer>()->material().setColor(Color::red());
    });
    std::vector<engine::Vec2> outline;
    for (const Vec3& v : c.vertices) outline.push_back({54 + 19.2f * v.x, 96 - 19.2f * v.y});
    auto img = frame();
    double worst = -1e9;
    int holes = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const double d = outlineDistance(x + 0.5, y + 0.5, outline);
        if (img.at(x, y) == kRed)
          worst = std::max(worst, d);
        else
          holes += d < -1.0;
      }
    EXPECT_LE(worst, 1.0) << "a lit pixel centre this far outside the outline";
    EXPECT_EQ(holes, 0) << "pixel centres a pixel or more inside the outline left undrawn";
    EXPECT_EQ(drawer->lastStats().triangles, c.triangles.size() / 3);
    EXPECT_GT(drawer->lastStats().outline, 0u) << "the outline's band is drawn";
  }
}

// A picture's last column and row are its own: the software renderer takes a texture coordinate of 1 for
// the texel past the last one (the next row's first, or memory past the picture), which showed as a line
// of wrong colour along the right and bottom edges of pieces cut from the picture's edge.
TEST_F(DrawerTest, MeshesAtThePicturesEdgeShowItsLastTexels) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      rgba.insert(rgba.end(), {std::uint8_t(x ? 255 : 0), std::uint8_t(x ? 0 : 255), 0, 255});
  auto tex = texture(64, 64, std::move(rgba));  // red, but for a green first column
  scene([tex](engine::Scene&) { square("edge", -1, -1, 1, 1, 0, Color::white(), tex); });
  auto img = frame();
  int wrong = 0, red = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 56; x < img.width; ++x) {  // the right half of the square and what lies right of it
      const std::uint32_t p = img.at(x, y);
      red += p == kRed;
      wrong += p != kRed && p != kBlue;
    }
  EXPECT_GT(red, 0);
  EXPECT_EQ(wrong, 0) << "pixels of neither the picture's right part nor the background";
}

// A picture from a file gives its 4 MB up once the renderer holds a copy, and reads them again when the
// renderer's copy is lost (a device reset), so the frame looks the same.
TEST_F(DrawerTest, APictureThatCanReloadGivesItsPixelsUpAfterTheUpload) {
  std::vector<std::uint8_t> red;
  for (int i = 0; i < 64 * 64; ++i) red.insert(red.end(), {255, 0, 0, 255});
  auto tex = texture(64, 64, red);
  int reloads = 0;
  tex->reload = [&reloads, red](engine::Texture& t) {
    ++reloads;
    t.rgba = red;
    return true;
  };
  auto kept = texture(64, 64, red);  // made in code: nothing to read again, so it keeps its pixels
  scene([tex, kept](engine::Scene&) {
    square("picture", -2, -1, 0, 1, 0, Color::white(), tex);
    square("kept", 0.5f, -1, 2.5f, 1, 0, Color::white(), kept);
  });
  EXPECT_EQ(frame().at(35, 96), kRed);
  EXPECT_TRUE(tex->rgba.empty());
  EXPECT_EQ(kept->rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(frame().at(35, 96), kRed);
  EXPECT_EQ(reloads, 0) << "the renderer's copy serves every later frame";
  drawer->forgetTextures();
  EXPECT_EQ(frame().at(35, 96), kRed);
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(tex->rgba.empty());
}
