// The renderer's choice: options first, then the kept answer, and the answer a GL_RENDERER string gives.
#include "app/renderer_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace app = Quorvel_tangram::app;

namespace {

class RendererChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(TANGRAM_TEST_TMP) / "renderer_choice" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Writes the raw text, past rememberRenderer, so a test can plant a file that function would not
  // produce.
  void keep(const std::string& text) { std::ofstream(app::rendererFile(dir)) << text; }
  // A missing file also reads as an empty string.
  std::string kept() {
    std::ifstream in(app::rendererFile(dir));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir;
};

}  // namespace

TEST_F(RendererChoice, OptionsWinThenTheKeptAnswerThenSoftwareWithAProbe) {
  struct Case {
    const char* kept;  // the file's text; null: no file
    app::RendererRequest request;
    // In these cases probe is set only when nothing usable was kept and no option decided, and
    // software is the choice meanwhile.
    bool software, probe;
  };
  const Case cases[] = {
      {nullptr, app::RendererRequest::Chosen, true, true},
      {"opengl\nAMD Radeon RX 6600\n", app::RendererRequest::Chosen, false, false},
      {"software\nllvmpipe (LLVM 15.0.6, 256 bits)\n", app::RendererRequest::Chosen, true, false},
      {"garbled", app::RendererRequest::Chosen, true, true},  // probed again, as if none were kept
      {"software\nllvmpipe\n", app::RendererRequest::OpenGl, false, false},
      {"opengl\nAMD Radeon RX 6600\n", app::RendererRequest::Software, true, false},
      {nullptr, app::RendererRequest::Software, true, false},
      {nullptr, app::RendererRequest::OpenGl, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kept ? c.kept : "(none)") + " request " + std::to_string(int(c.request)));
    // The cases share one folder, so the file of the case before is removed first; a null kept
    // then really means no file.
    std::filesystem::remove(app::rendererFile(dir));
    if (c.kept) keep(c.kept);
    const app::RendererDecision d = app::decideRenderer(c.request, dir);
    EXPECT_EQ(d.software, c.software);
    EXPECT_EQ(d.probe, c.probe);
  }
}

TEST_F(RendererChoice, SoftwareRasterizersAndNoOpenGlGiveSoftware) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  // The second hardware string also contains LLVM, as llvmpipe's does, so that word alone must not
  // count as software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer (swrast)", true},
      {"", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(app::softwareServesBetter(c.glRenderer), c.software) << c.glRenderer;
}

TEST_F(RendererChoice, TheAnswerIsKeptWholeAndFollowedNextTime) {
  app::rememberRenderer(dir, "llvmpipe (LLVM 15.0.6, 256 bits)");
  // First line the answer, second line the renderer's string whole; decideRenderer reads the same
  // file back.
  EXPECT_EQ(kept(), "software\nllvmpipe (LLVM 15.0.6, 256 bits)\n");
  EXPECT_TRUE(app::decideRenderer(app::RendererRequest::Chosen, dir).software);

  app::rememberRenderer(dir, "AMD Radeon RX 6600");  // a GPU came: the answer follows it
  EXPECT_EQ(kept(), "opengl\nAMD Radeon RX 6600\n");
  // This is the stronger check of the two: software is also the answer with no file at all, while
  // OpenGL can only come from the kept one.
  EXPECT_FALSE(app::decideRenderer(app::RendererRequest::Chosen, dir).software);

  app::rememberRenderer(dir, "");
  EXPECT_EQ(kept(), "software\n\n");
  // No .part file may be left next to the kept answer once the call returns.
  EXPECT_FALSE(std::filesystem::exists(app::rendererFile(dir).string() + ".part"));

  // A data folder not made yet is made.
  app::rememberRenderer(dir / "new", "softpipe");
  EXPECT_TRUE(app::decideRenderer(app::RendererRequest::Chosen, dir / "new").software);
  // Software alone would not show that the file was found; the absent probe does, since a missing
  // file gives both.
  EXPECT_FALSE(app::decideRenderer(app::RendererRequest::Chosen, dir / "new").probe);
}
