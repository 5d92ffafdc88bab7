// The SDL back end's video side on SDL's dummy driver (start-up, mode, zoom,
// options, presentation and window state), and a real X window under Xvfb
// read back pixel by pixel at each zoom, with and without smoothing, at
// screen depths 24, 16 and 8.
#include "backends/sdl/gfx_sdl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/backend_choice.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "gfx/gfxio.h"
#include "gfx/smoothzoom.h"
#include "gfx/surface.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"
#include "tools/enginetool/display_pattern.h"
#include "xvfb_support.h"

namespace {

uint32_t rgb_of(const RGBcolor& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// A page holding the display test pattern, 8-bit or 32-bit.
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
};

class SdlVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_backend_choice();
    reset_gfx_sdl_state();
    ASSERT_TRUE(load_gfx_backend(lookup_gfx_backend("sdl")));
  }
  void TearDown() override {
    gfx_close();
    reset_backend_choice();
    reset_gfx_sdl_state();
    set_gfxio_defaults();
  }
  bool init(std::string* info = nullptr) {
    char buffer[512] = {};
    bool ok = gfx_init(PostTerminateSignal, "FB_PROGRAM_ICON", buffer, 511) != 0;
    if (info) *info = buffer;
    return ok;
  }
};

TEST_F(SdlVideo, StartsOnTheDummyDriverWithTheDefaultWindow) {
  LogCapture log;
  std::string info;
  ASSERT_TRUE(init(&info));
  EXPECT_EQ(info.rfind("SDL 1.2.", 0), 0u) << info;
  EXPECT_NE(info.find(" joysticks) Driver:dummy"), std::string::npos) << info;
  EXPECT_TRUE(log.contains("recenter_window_hint()"));
  EXPECT_TRUE(log.contains("setvideomode zoom=2 w*h = 640,400 resizable=0 windowed=-1"));
  EXPECT_TRUE(log.contains("gfx_sdl: created screensurface size=640*400"));
  WindowState* ws = gfx_getwindowstate();
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->structsize, 9);
  EXPECT_EQ(ws->window_width, 640);
  EXPECT_EQ(ws->window_height, 400);
  EXPECT_EQ(ws->zoom, 2);
  EXPECT_EQ(ws->fullscreen, 0);
  EXPECT_EQ(gfx_getversion(), 1);
  EXPECT_EQ(gfx_screenshot("x"), 0);
  EXPECT_EQ(gfx_supports_variable_resolution(), -1);
}

TEST_F(SdlVideo, ZoomOptionBeforeStartUp) {
  struct Case {
    const char* value;
    int32_t words;
    int32_t zoom;
  };
  const Case cases[] = {{"17", 2, 2}, {"0", 2, 2}, {"x", 1, 2}, {"3", 2, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(gfx_setoption("zoom", c.value), c.words) << c.value;
    EXPECT_EQ(gfx_sdl.zoom, c.zoom) << c.value;
  }
  ASSERT_TRUE(init());
  EXPECT_EQ(gfx_getwindowstate()->window_width, 960);
  EXPECT_EQ(gfx_getwindowstate()->window_height, 600);
}

TEST_F(SdlVideo, SmoothOptionWordsAndValues) {
  struct Case {
    const char* name;
    const char* value;
    int32_t words;
    int32_t smooth;
  };
  const Case cases[] = {{"s", "0", 2, 0}, {"s", "game.rpg", 1, 1}, {"smooth", "0", 2, 0},
                        {"smooth", "1", 2, 1}, {"s", "", 1, 1}, {"s", "5", 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(gfx_setoption(c.name, c.value), c.words) << c.name << " " << c.value;
    EXPECT_EQ(gfx_sdl.smooth, c.smooth) << c.name << " " << c.value;
  }
  EXPECT_EQ(gfx_setoption("reset-videomode", ""), 1);
  EXPECT_EQ(gfx_sdl.resetvideomode, -1);
  EXPECT_EQ(gfx_setoption("nosuch", "1"), 0);
  EXPECT_STREQ(gfx_describe_options(),
               "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
               "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
               "-reset-videomode    Reset SDL video subsys when changing video mode; may work "
               "around problems");
  GfxSettings settings;
  gfx_get_settings(&settings);
  EXPECT_EQ(settings.words[GfxSettings::kUpscaler], 0);
  // The scaling key's -1 and the settings menu's 1 both turn the blitters'
  // smoothing (1) on.
  for (auto [word, smooth] : {std::pair{-1, 1}, {0, 0}, {1, 1}}) {
    settings.words[GfxSettings::kUpscaler] = word;
    gfx_set_settings(&settings);
    EXPECT_EQ(gfx_sdl.smooth, smooth) << word;
  }
}

TEST_F(SdlVideo, EightBitPageIsShownAsZoomedBlocks) {
  ASSERT_TRUE(init());
  gfx_setpal(PatternPage(1, 1, false).palette.col);   // no image yet: nothing to show, no fault
  PatternPage page(320, 200, false);
  ASSERT_EQ(page.present(), 0);
  for (int y : {0, 1, 57, 199})
    for (int x : {0, 1, 100, 319})
      for (int sub = 0; sub < 4; ++sub) {
        uint32_t got = 0;
        ASSERT_TRUE(gfx_sdl_screen_pixel(x * 2 + sub % 2, y * 2 + sub / 2, got));
        EXPECT_EQ(got, rgb_of(page.palette.col[display_pattern_index(x, y)])) << x << "," << y;
      }
}

TEST_F(SdlVideo, ThirtyTwoBitPageOnAnEightBitScreenSwitchesTheScreenTo32Bits) {
  ASSERT_TRUE(init());
  if (gfx_sdl_screen_bpp() > 8) GTEST_SKIP() << "the dummy screen is not 8-bit here";
  LogCapture log;
  PatternPage page(320, 200, true);
  ASSERT_EQ(page.present(), 0);
  EXPECT_EQ(gfx_sdl_screen_bpp(), 32);
  EXPECT_TRUE(log.contains("depth=32"));
  uint32_t got = 0;
  ASSERT_TRUE(gfx_sdl_screen_pixel(2 * 10 + 1, 2 * 7 + 1, got));
  EXPECT_EQ(got, rgb_of(display_pattern_colour(display_pattern_index(10, 7))));
}

TEST_F(SdlVideo, PageOfAnotherSizeSetsANewMode) {
  ASSERT_TRUE(init());
  PatternPage page(400, 300, false);
  LogCapture log;
  ASSERT_EQ(page.present(), 0);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 800);
  EXPECT_EQ(gfx_getwindowstate()->window_height, 600);
  EXPECT_EQ(gfx_sdl.framesize, (XYPair{400, 300}));
}

TEST_F(SdlVideo, WindowSizeRequestsWaitForTheNextPresent) {
  ASSERT_TRUE(init());
  XYPair size;
  EXPECT_EQ(gfx_get_resize(&size), 0);
  LogCapture log;
  gfx_set_window_size(0, 0, 3);
  EXPECT_TRUE(log.contains("recenter_window_hint()"));
  EXPECT_EQ(gfx_getwindowstate()->window_width, 640);   // not yet
  EXPECT_EQ(gfx_get_resize(&size), 0);                  // the size did not change
  PatternPage page(320, 200, false);
  ASSERT_EQ(page.present(), 0);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 960);

  gfx_set_window_size(400, 240, -1);
  EXPECT_EQ(gfx_get_resize(&size), -1);
  EXPECT_EQ(size, (XYPair{400, 240}));
  EXPECT_EQ(gfx_get_resize(&size), 0);
}

TEST_F(SdlVideo, TitleAndWindowedRequests) {
  gfx_windowtitle("before start");
  ASSERT_TRUE(init());
  gfx_setwindowed(1);
  EXPECT_EQ(gfx_sdl.windowed, -1);
  EXPECT_NE(gfx_getwindowstate(), nullptr);
  // The answer is what the new screen has; the dummy driver may not keep it.
  gfx_set_resizable(-1, 0, 0);
  EXPECT_EQ(gfx_sdl.resizable, -1);
  EXPECT_EQ(gfx_set_resizable(0, 0, 0), 0);
}

// Each mode set makes a new screen (and can flash or move a window): a
// request for the mode there already is makes none. A full screen is the same
// mode resizable or not; a window's resizability is part of its mode.
TEST_F(SdlVideo, OnlyARealChangeOfTheModeSetsOne) {
  ASSERT_TRUE(init());
  auto mode_sets = [](const LogCapture& log) {
    size_t n = 0;
    for (size_t at = log.text().find("setvideomode "); at != std::string::npos;
         at = log.text().find("setvideomode ", at + 1))
      ++n;
    return n;
  };
  LogCapture log;
  gfx_set_resizable(0, 0, 0);          // already fixed
  gfx_set_safe_zone_margin(0.05f);     // stored only
  PatternPage page(320, 200, false);
  ASSERT_EQ(page.present(), 0);        // the size the screen has
  EXPECT_EQ(mode_sets(log), 0u) << log.text();
  gfx_set_resizable(-1, 0, 0);
  gfx_set_resizable(-1, 320, 200);
  EXPECT_EQ(mode_sets(log), 1u) << log.text();
  gfx_setwindowed(0);
  if (gfx_sdl.windowed == 0) {         // the dummy driver gave a full screen
    const size_t before = mode_sets(log);
    gfx_set_resizable(0, 0, 0);
    EXPECT_EQ(mode_sets(log), before) << log.text();
    gfx_setwindowed(1);                // back to a window: fixed now
    EXPECT_EQ(gfx_set_resizable(0, 0, 0), 0);
  }
  gfx_set_window_size(0, 0, 3);        // a new zoom is a new mode
  ASSERT_EQ(page.present(), 0);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 960);
}

// SDL 1.2 keeps a screen's pitch in 16 bits and its size in 32-bit
// arithmetic: a page times the zoom beyond 8192 pixels either way lowers the
// zoom as a display without so large a mode does, and a page too large even
// at zoom 1 is not shown, the frame skipped, with no screen asked of SDL.
TEST_F(SdlVideo, AWindowLargerThanSdlCanMakeLowersTheZoom) {
  gfx_setoption("zoom", "16");
  ASSERT_TRUE(init());
  EXPECT_EQ(gfx_getwindowstate()->window_width, 5120);   // 320 x 200 at 16 still fits
  LogCapture log;
  PatternPage wide(1000, 20, false);
  ASSERT_EQ(wide.present(), 0);
  EXPECT_EQ(gfx_sdl.zoom, 8);
  EXPECT_EQ(gfx_sdl.remembered_zoom, 16);
  EXPECT_EQ(gfx_getwindowstate()->window_width, 8000);
  EXPECT_TRUE(log.contains("(retrying with smaller zoom): No video mode large enough: a window of "
                           "16000*320 is more than 8192*8192"))
      << log.text();
  PatternPage huge(9000, 10, false);
  EXPECT_EQ(huge.present(), 1);
  EXPECT_EQ(gfx_sdl.zoom, 1);
  EXPECT_TRUE(log.contains("Failed to open display (windowed = -1): No video mode large enough: a window "
                           "of 9000*10 is more than 8192*8192"))
      << log.text();
}

// ---- A real window under Xvfb -----------------------------------------------------------

// What the window must show: the pattern zoomed by the blitter itself.
std::vector<uint32_t> expected_window(int zoom, int smooth) {
  const int w = kDisplayPatternWidth, h = kDisplayPatternHeight;
  std::vector<uint8_t> src(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[y * w + x] = display_pattern_index(x, y);
  std::vector<uint8_t> zoomed(static_cast<size_t>(w) * zoom * h * zoom);
  smoothzoomblit_8_to_8(src.data(), zoomed.data(), w, h, w * zoom, zoom, smooth);
  std::vector<uint32_t> out(zoomed.size());
  for (size_t i = 0; i < zoomed.size(); ++i) out[i] = rgb_of(display_pattern_colour(zoomed[i]));
  return out;
}

// Counts the window's pixels (centred on the 1280 x 1024 screen) whose
// channels differ from the expected colour by more than the tolerance.
int count_wrong_pixels(const Image& img, int zoom, int smooth, int tolerance) {
  const int ww = kDisplayPatternWidth * zoom, wh = kDisplayPatternHeight * zoom;
  const int ox = (img.width - ww) / 2, oy = (img.height - wh) / 2;
  const auto want = expected_window(zoom, smooth);
  int wrong = 0;
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x) {
      uint32_t got = img.at(ox + x, oy + y), exp = want[static_cast<size_t>(y) * ww + x];
      for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 255) - int((exp >> shift) & 255)) > tolerance) {
          ++wrong;
          break;
        }
    }
  return wrong;
}

TEST(SdlWindow, WindowShowsEveryPagePixelAsAZoomBlockOfItsColour) {
  if (!have_program("Xvfb") || !have_program("import")) GTEST_SKIP() << "Xvfb or import missing";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qnd_sdlwin_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  struct Run {
    int depth;
    int zoom;
    int smooth;
    const char* page;   // "" 8-bit page, "32" a 32-bit page
    int tolerance;      // per channel: 16-bit screens keep 5 or 6 bits of it
  };
  const Run runs[] = {
      {24, 1, 0, "", 0}, {24, 2, 0, "", 0}, {24, 3, 0, "", 0}, {24, 4, 0, "", 0},
      {24, 2, 1, "", 0}, {24, 3, 1, "", 0}, {24, 4, 1, "", 0}, {24, 2, 0, "32", 0},
      {16, 2, 0, "", 8}, {16, 3, 1, "", 8}, {16, 2, 0, "32", 8},
      // An 8-bit screen shares the X colour map: SDL gets the nearest colour it
      // can allocate, at most one step of the 3-3-2 palette away.
      {8, 2, 0, "", 37}, {8, 3, 1, "", 37},
  };
  int depth = 0;
  std::unique_ptr<XvfbServer> xvfb;
  for (const Run& r : runs) {
    SCOPED_TRACE("depth " + std::to_string(r.depth) + " zoom " + std::to_string(r.zoom) +
                 " smooth " + std::to_string(r.smooth) + " page " + r.page);
    if (r.depth != depth) {
      xvfb.reset();
      xvfb = std::make_unique<XvfbServer>("1280x1024x" + std::to_string(r.depth), dir);
      depth = r.depth;
    }
    ASSERT_TRUE(xvfb->ok()) << "Xvfb did not start";
    std::string args = std::to_string(r.zoom) + " 30" + (r.smooth ? " smooth" : "") +
                       (*r.page ? std::string(" ") + r.page : "");
    Image img;
    ASSERT_TRUE(xvfb->capture(args, img));
    ASSERT_EQ(img.width, 1280);
    EXPECT_EQ(count_wrong_pixels(img, r.zoom, r.page[0] ? 0 : r.smooth, r.tolerance), 0);
  }
  xvfb.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
