// The framebuffer back end's display half on SDL's dummy driver, where the
// window library's framebuffer is memory read back here: start-up and its
// information line, "nogfx", options, presentation through the zoom
// blitters, the full-screen mode choice over given modes, window and full
// screen round trips, clipping to the framebuffer that is open, and a window
// that cannot open.
#include "backends/fb/gfx_fb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/fbwin/fbwin.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "gfx/smoothzoom.h"
#include "gfx/surface.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"
#include "tools/enginetool/display_pattern.h"

namespace {

uint32_t rgb_of(const RGBcolor& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

struct PatternPage {
  Surface* page = nullptr;
  BackendPalette palette;
  PatternPage(int w, int h, bool is32) {
    for (int i = 0; i < 256; ++i) palette.col[i] = display_pattern_colour(i);
    gfx_surfaceCreate(w, h, is32 ? 1 : 0, 0, &page);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t i = display_pattern_index(x, y);
        if (is32)
          page->colors32()[y * page->pitch + x] = palette.col[i];
        else
          page->pixels8()[y * page->pitch + x] = i;
      }
  }
  ~PatternPage() { gfx_surfaceDestroy(&page); }
  int present() { return gfx_present(page, page->format == 0 ? &palette : nullptr); }
  std::vector<uint8_t> indices() const {
    return std::vector<uint8_t>(page->pixels8(), page->pixels8() + page->width * page->height);
  }
};

// Bytes per framebuffer line of the open screen; 0 without one.
int32_t fb_pitch() {
  FbwinScreenInfo info;
  fbwin_screen_info(info);
  return info.pitch;
}

// The colour of framebuffer pixel (x, y) as 0xRRGGBB, through the library's
// palette on an 8-bit screen.
uint32_t fb_pixel(int x, int y) {
  FbwinScreenInfo info;
  fbwin_screen_info(info);
  const uint8_t* row = fbwin_framebuffer() + y * info.pitch;
  if (info.depth == 8) return fbwin_palette_entry(row[x]);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

class FbVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_backend_choice();
    reset_gfx_fb_state();
    ASSERT_TRUE(load_gfx_backend(lookup_gfx_backend("fb")));
  }
  void TearDown() override {
    gfx_close();
    reset_backend_choice();
    reset_gfx_fb_state();
    set_gfxio_defaults();
  }
  bool init(std::string* info = nullptr) {
    char buffer[512] = {};
    bool ok = gfx_init(PostTerminateSignal, "FB_PROGRAM_ICON", buffer, 511) != 0;
    if (info) *info = buffer;
    return ok;
  }
  static void set_modes(std::vector<XYPair> modes) { fbwin_test_set_modes(std::move(modes)); }
};

TEST_F(FbVideo, StartsInAWindowAndReportsDepthRateAndDriver) {
  LogCapture log;
  std::string info;
  ASSERT_TRUE(init(&info));
  EXPECT_EQ(info, "8bpp, 0Hz, dummy driver");
  EXPECT_TRUE(log.contains("gfx_fb: desktop size="));
  EXPECT_TRUE(log.contains(" screen bitdepth="));
  EXPECT_TRUE(log.contains("screenres 640,400 depth=8 fullscreen=0"));
  WindowState* ws = gfx_getwindowstate();
  EXPECT_EQ(ws->structsize, 9);
  EXPECT_EQ(ws->focused, -1);
  EXPECT_EQ(ws->fullscreen, 0);
  EXPECT_EQ(ws->window_width, 640);
  EXPECT_EQ(ws->window_height, 400);
  EXPECT_EQ(ws->zoom, 2);
  EXPECT_EQ(gfx_getversion(), 1);
  EXPECT_EQ(gfx_screenshot("x"), 0);
  EXPECT_EQ(gfx_supports_variable_resolution(), -1);
  EXPECT_EQ(gfx_set_window_size, nullptr);   // the zoom comes as an option
  EXPECT_TRUE(wantpollingthread);

  // A second start without a close is refused; after a close it works again.
  EXPECT_FALSE(init());
  gfx_close();
  EXPECT_FALSE(fbwin_screen_open());
  EXPECT_TRUE(init());
}

TEST_F(FbVideo, NogfxStartsWithoutAWindow) {
  EXPECT_EQ(gfx_setoption("nogfx", ""), 1);
  std::string info;
  ASSERT_TRUE(init(&info));
  EXPECT_EQ(info, "nogfx");
  EXPECT_FALSE(fbwin_screen_open());
  GfxSettings settings;
  gfx_get_settings(&settings);
  EXPECT_NE(settings.words[GfxSettings::kHeadless], 0);
  PatternPage page(320, 200, false);
  EXPECT_EQ(page.present(), 0);
  EXPECT_FALSE(fbwin_screen_open());
}

TEST_F(FbVideo, OptionsAnswerTheWordsTheyUse) {
  struct Case {
    const char* name;
    const char* value;
    int32_t words;
    int32_t zoom, smooth;
  };
  const Case cases[] = {{"zoom", "17", 2, 2, 0}, {"z", "0", 2, 2, 0},     {"zoom", "x", 1, 2, 0},
                        {"z", "3", 2, 3, 0},     {"s", "1", 2, 3, 1},     {"smooth", "5", 2, 3, 0},
                        {"s", "", 1, 3, 1},      {"smooth", "0", 2, 3, 0}, {"noinput", "", 1, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(gfx_setoption(c.name, c.value), c.words) << c.name << " " << c.value;
    EXPECT_EQ(gfx_fb.zoom, c.zoom) << c.name << " " << c.value;
    EXPECT_EQ(gfx_fb.smooth, c.smooth) << c.name << " " << c.value;
  }
  EXPECT_EQ(gfx_fb.noinput, -1);
  EXPECT_EQ(gfx_setoption("reset-videomode", ""), 0);
  EXPECT_STREQ(gfx_describe_options(),
               "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
               "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
               "-nogfx              (Unix only) Don't create a window, commandline only. Combine with "
               "--print.\r\n"
               "-noinput            (Unix only) Combine with --nogfx to not read key input, allows "
               "running without a tty.");
  ASSERT_TRUE(init());
  EXPECT_EQ(gfx_getwindowstate()->window_width, 960);
  // A zoom change in a window re-opens it at once.
  gfx_setoption("zoom", "1");
  EXPECT_EQ(gfx_getwindowstate()->window_width, 320);
  FbwinScreenInfo info;
  fbwin_screen_info(info);
  EXPECT_EQ(info.width, 320);
}

TEST_F(FbVideo, EightBitPagesEqualTheBlittersOutput) {
  for (int zoom : {1, 2, 3})
    for (int smooth : {0, 1}) {
      SCOPED_TRACE("zoom " + std::to_string(zoom) + " smooth " + std::to_string(smooth));
      gfx_setoption("zoom", std::to_string(zoom).c_str());
      gfx_setoption("smooth", std::to_string(smooth).c_str());
      if (!gfx_fb.fb_initialised) {
        ASSERT_TRUE(init());
      }
      PatternPage page(320, 200, false);
      ASSERT_EQ(page.present(), 0);
      std::vector<uint8_t> want(320u * zoom * 200 * zoom);
      smoothzoomblit_8_to_8(page.indices().data(), want.data(), 320, 200, 320 * zoom, zoom, smooth);
      FbwinScreenInfo info;
      fbwin_screen_info(info);
      ASSERT_EQ(info.depth, 8);
      int wrong = 0;
      for (int y = 0; y < 200 * zoom; ++y)
        for (int x = 0; x < 320 * zoom; ++x)
          if (fbwin_framebuffer()[y * info.pitch + x] != want[y * 320 * zoom + x]) ++wrong;
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(fbwin_palette_entry(77), rgb_of(page.palette.col[77]));
    }
}

TEST_F(FbVideo, AThirtyTwoBitPageRaisesTheScreenAndLaterEightBitPagesUseThePalette) {
  ASSERT_TRUE(init());
  LogCapture log;
  PatternPage page32(320, 200, true);
  ASSERT_EQ(page32.present(), 0);
  EXPECT_TRUE(log.contains("screenres 640,400 depth=32 fullscreen=0"));
  EXPECT_EQ(gfx_fb.depth, 32);
  for (int y : {0, 1, 57, 199})
    for (int x : {0, 100, 319}) {
      EXPECT_EQ(fb_pixel(2 * x + 1, 2 * y), rgb_of(page32.palette.col[display_pattern_index(x, y)]));
    }

  // An 8-bit page of the same size stays on the 32-bit screen.
  PatternPage page8(320, 200, false);
  for (int i = 0; i < 256; ++i) page8.palette.col[i] = RGBcolor{uint8_t(i), 0, uint8_t(255 - i), 255};
  ASSERT_EQ(page8.present(), 0);
  EXPECT_EQ(gfx_fb.depth, 32);
  EXPECT_EQ(fb_pixel(2 * 10, 2 * 7), rgb_of(page8.palette.col[display_pattern_index(10, 7)]));
  // A page of another size brings the depth back to 8.
  PatternPage small(200, 100, false);
  ASSERT_EQ(small.present(), 0);
  EXPECT_EQ(gfx_fb.depth, 8);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 400);
}

TEST_F(FbVideo, FullScreenChoosesAModeCentresThePageAndGivesTheWindowZoomBack) {
  set_modes({{640, 480}, {800, 600}, {1024, 768}});
  gfx_setoption("zoom", "3");
  ASSERT_TRUE(init());
  gfx_setwindowed(0);
  WindowState* ws = gfx_getwindowstate();
  EXPECT_EQ(ws->fullscreen, -1);
  EXPECT_EQ(ws->window_width, 640);
  EXPECT_EQ(ws->window_height, 480);
  EXPECT_EQ(ws->zoom, 2);
  EXPECT_EQ(gfx_fb.image_offset, (XYPair{0, 40}));
  EXPECT_TRUE(fbwin_is_fullscreen());
  EXPECT_FALSE(fbwin_cursor_shown());   // hidden in full screen by default

  PatternPage page(320, 200, false);
  std::memset(fbwin_framebuffer(), 0, 640 * 480);
  ASSERT_EQ(page.present(), 0);
  const uint8_t* fb = fbwin_framebuffer();
  const int pitch = fb_pitch();
  EXPECT_EQ(fb[39 * pitch + 5], 0);
  EXPECT_EQ(fb[40 * pitch + 2 * 5], display_pattern_index(5, 0));
  EXPECT_EQ(fb[(40 + 399) * pitch + 639], display_pattern_index(319, 199));
  EXPECT_EQ(fb[440 * pitch + 5], 0);

  // "zoom" while in full screen changes nothing on screen; the window gets it.
  gfx_setoption("zoom", "4");
  EXPECT_EQ(gfx_getwindowstate()->zoom, 2);
  gfx_setwindowed(1);
  EXPECT_EQ(gfx_getwindowstate()->zoom, 4);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 1280);
  EXPECT_FALSE(fbwin_is_fullscreen());

  // Window zoom 3, full screen and back gives 3.
  gfx_setoption("zoom", "3");
  gfx_setwindowed(0);
  EXPECT_EQ(gfx_getwindowstate()->zoom, 2);
  gfx_setwindowed(1);
  EXPECT_EQ(gfx_getwindowstate()->zoom, 3);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 960);
}

TEST_F(FbVideo, APageOfAnotherSizeInFullScreenChoosesAgainAndKeepsThatZoomForTheWindow) {
  set_modes({{640, 480}, {800, 600}, {1024, 768}});
  ASSERT_TRUE(init());
  gfx_setwindowed(0);
  PatternPage page(400, 300, false);
  ASSERT_EQ(page.present(), 0);
  // 800 x 600 at zoom 2 fills it exactly; the zoom in use before (2) is kept.
  EXPECT_EQ(gfx_getwindowstate()->window_width, 800);
  EXPECT_EQ(gfx_fb.image_offset, (XYPair{0, 0}));
  EXPECT_EQ(gfx_fb.windowed_zoom, 2);
  gfx_setwindowed(1);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 800);
}

TEST_F(FbVideo, WithoutAFittingModeAWindowOpens) {
  set_modes({{300, 180}});
  ASSERT_TRUE(init());
  LogCapture log;
  gfx_setwindowed(0);
  EXPECT_TRUE(log.contains("failed to find fullscreen mode"));
  EXPECT_EQ(gfx_getwindowstate()->fullscreen, 0);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 640);
  EXPECT_FALSE(fbwin_is_fullscreen());
  // The dummy driver itself lists no modes.
  fbwin_test_set_modes(std::nullopt);
  EXPECT_EQ(fbwin_fullscreen_modes(8), std::vector<int32_t>{0});
}

TEST_F(FbVideo, PresentationIsClippedToTheFramebufferThatIsOpen) {
  ASSERT_TRUE(init());
  // The library gave a smaller screen than the geometry asks for.
  ASSERT_TRUE(fbwin_set_resolution(600, 380, 8, 1, kFbwinNoSwitch));
  PatternPage page(320, 200, false);
  ASSERT_EQ(page.present(), 0);   // ASan reports any write past the framebuffer
  const uint8_t* fb = fbwin_framebuffer();
  const int pitch = fb_pitch();
  EXPECT_EQ(fb[379 * pitch + 599], display_pattern_index(299, 189));
  EXPECT_EQ(fb[0], display_pattern_index(0, 0));
}

TEST_F(FbVideo, AWindowThatCannotOpenFailsTheStartAndTheTryOrderMovesOn) {
  gfx_fb.framesize = XYPair{9000, 9000};
  LogCapture log;
  std::string info;
  EXPECT_FALSE(init(&info));
  EXPECT_NE(info.find("could not open a window of 18000,18000"), std::string::npos) << info;
  EXPECT_FALSE(fbwin_screen_open());
  EXPECT_EQ(gfx_fb.fb_initialised, 0);

  // Through the back-end choice: fb first, then the next that works.
  reset_backend_choice();
  move_gfx_backend_first(lookup_gfx_backend("fb"));
  gfx_backend_init();
  ASSERT_NE(current_gfx_backend, nullptr);
  EXPECT_STRNE(current_gfx_backend->name, "fb");
  EXPECT_TRUE(log.contains("Initialising gfx_fb..."));
}

TEST_F(FbVideo, PaletteTitleAndScreenQueries) {
  gfx_windowtitle("before start");
  ASSERT_TRUE(init());
  EXPECT_EQ(fbwin_title(), "before start");
  RGBcolor pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 255};
  gfx_setpal(pal);
  EXPECT_EQ(fbwin_palette_entry(10), rgb_of(pal[10]));
  EXPECT_EQ(gfx_fb.fb_palette[200].r, pal[200].r);
  int32_t w = -1, h = -1;
  gfx_get_screen_size(&w, &h);
  EXPECT_EQ((XYPair{w, h}), fbwin_desktop_size());
  // Re-entered, the guard skips it and both outputs are 0.
  {
    GfxEnter outer;
    LogCapture inner_log;
    gfx_get_screen_size(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(inner_log.contains("GFX_ENTER reentered!"));
  }
  // Any non-zero upscaler word turns the blitters' smoothing (1) on.
  for (auto [word, smooth] : {std::pair{1, 1}, {-1, 1}, {0, 0}}) {
    GfxSettings settings;
    settings.words[GfxSettings::kUpscaler] = word;
    gfx_set_settings(&settings);
    EXPECT_EQ(gfx_fb.smooth, smooth) << word;
  }
}

}  // namespace
