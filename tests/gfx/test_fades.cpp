// Screen fades on the headless back end, paced by a clock that moves only
// when frame pacing sleeps, with a recorder that keeps what it is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/blit.h"
#include "gfx/fades.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/screen_recording.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

double fake_now = 0;
double fake_clock() { return fake_now; }
void fake_sleep(int ms) { fake_now += ms / 1000.0; }

bool same(const RGBcolor& a, const RGBcolor& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
uint32_t rgb_of(const RGBcolor& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// What a recorder is given at each offer.
struct Offer {
  int tick = 0;                   // dowait calls before the offer
  std::vector<RGBcolor> palette;  // the 256 colours it was given
  std::vector<uint32_t> pixels;   // a 32-bit page's pixels
};

class KeepingRecorder : public VideoRecorder {
 public:
  explicit KeepingRecorder(std::vector<Offer>& offers) : offers_(offers) {}
  bool active() override { return true; }
  void stop() override {}
  void frame(Frame* page, const RGBcolor* palette) override {
    Offer o;
    o.tick = get_tickcount();
    o.palette.assign(palette, palette + 256);
    if (page && page->surf)
      o.pixels.assign(page->surf->pixels32(),
                      page->surf->pixels32() + size_t(page->surf->pitch) * page->h);
    offers_.push_back(o);
  }

 private:
  std::vector<Offer>& offers_;
};

int32_t variable_resolution() { return -1; }

double eased(int i, int steps) {
  const double t = double(i) / steps;
  return 1.5 * t * t + 0.5 * t - t * t * t;
}

class Fades : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    // Pages of any size may be shown.
    gfx_supports_variable_resolution = variable_resolution;
    reset_gfxstate_for_tests();
    reset_presentation_state();
    reset_pacing_state();
    fake_now = 50.0;
    set_pacing_clock(fake_clock, fake_sleep);
    resolution = XYPair{16, 10};
    vpage_bitdepth = 8;
    vpage = 0;
    dpage = 1;
    default_master_palette(master);
    std::copy(master, master + 256, master_palette);
    setpal(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    mode_setup();
    palette_changed = false;
    frames_at_start = live_frame_record_count();
    video_recorder = new KeepingRecorder(offers);
  }
  void TearDown() override {
    delete video_recorder;
    video_recorder = nullptr;
    reset_gfxstate_for_tests();
    reset_vpages_for_tests();
    reset_pacing_state();
    reset_presentation_state();
    headless_backend_uninstall();
    vpage_bitdepth = 8;
  }

  int live_pages() const {
    return int(std::count_if(vpages.begin(), vpages.end(), [](Frame* f) { return f; }));
  }

  RGBcolor master[256];
  std::vector<Offer> offers;
  int64_t frames_at_start = 0;
  LogCapture log;
};

TEST_F(Fades, StepCountsAndTheRecordedSteps) {
  struct Case {
    int ms, steps;
  };
  for (const Case c : {Case{0, 1}, Case{8, 1}, Case{500, 30}, Case{100, 6}, Case{1000, 60}}) {
    offers.clear();
    const int ticks = get_tickcount();
    fadeout_to_rgb(0, 0, 0, c.ms);
    EXPECT_EQ(get_tickcount() - ticks, c.steps) << c.ms;
    // Every third step, after that step's palette change.
    ASSERT_EQ(int(offers.size()), c.steps / 3) << c.ms;
    for (size_t k = 0; k < offers.size(); ++k)
      EXPECT_EQ(offers[k].tick - ticks, int(3 * (k + 1)) - 1) << c.ms;
    fadein(0);
  }
}

TEST_F(Fades, ZeroMillisecondsReachesTheTargetAtOnce) {
  fadeout_to_rgb(255, 0, 0, 0);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(rgb_of(display_palette.col[k]), 0xFF0000u) << k;
  }
  ASSERT_NE(headless_last_setpal(), nullptr);
  EXPECT_EQ(rgb_of(headless_last_setpal()[17]), 0xFF0000u);
  // Pure red with its alpha forced to 255 is now the screen's solid colour.
  EXPECT_EQ(palette_normal, 0);
  EXPECT_TRUE(same(flash_colour, RGBcolor{0, 0, 255, 255}));
}

TEST_F(Fades, EightBitFadeInMovesEveryEntryFromTheSolidColourToTheMaster) {
  fadeout_to_rgb(0, 0, 255, 0);
  offers.clear();
  fadein(500);
  ASSERT_EQ(offers.size(), 10u);
  const RGBcolor solid{255, 0, 0, 255};
  for (size_t n = 0; n < offers.size(); ++n) {
    const double e = eased(int(3 * (n + 1)), 30);
    for (int k = 0; k < 256; k += 15) {
      const RGBcolor& got = offers[n].palette[k];
      EXPECT_EQ(got.r, std::nearbyint(solid.r * (1 - e) + master[k].r * e)) << n << "/" << k;
      EXPECT_EQ(got.g, std::nearbyint(solid.g * (1 - e) + master[k].g * e)) << n << "/" << k;
      EXPECT_EQ(got.b, std::nearbyint(solid.b * (1 - e) + master[k].b * e)) << n << "/" << k;
    }
  }
  for (int k = 0; k < 256; ++k) {
    EXPECT_TRUE(same(draw_palette[k], master_palette[k])) << k;
    EXPECT_TRUE(same(display_palette.col[k], master_palette[k])) << k;
  }
  EXPECT_EQ(palette_normal, -1);
}

TEST_F(Fades, FadingOutToAMasterColourMakesThatEntryOpaque) {
  master_palette[40] = RGBcolor{10, 20, 30, 0};
  fadeout_to_master_colour(40, 0);
  EXPECT_EQ(master_palette[40].a, 255);
  EXPECT_TRUE(same(flash_colour, master_palette[40]));
  EXPECT_EQ(rgb_of(display_palette.col[200]), 0x1E140Au);

  // An index outside the palette is refused without touching anything.
  const int ticks = get_tickcount();
  fadeout_to_master_colour(256, 100);
  fadeout_to_master_colour(-1, 100);
  EXPECT_EQ(get_tickcount(), ticks);
  EXPECT_TRUE(log.contains("fadeout_to_master_colour: bad colour 256"));
}

TEST_F(Fades, APendingPageAndAChangedPaletteAreShownFirst) {
  clear_page(2, 33);
  pending_vispage = 2;
  fps_meters.fps_since = fake_now;   // no meter refresh during the test
  fps_meters.frames_counted = 5;
  const int presents = headless_present_count();
  fadeout_to_rgb(0, 0, 0, 0);
  EXPECT_EQ(headless_present_count(), presents + 1);
  EXPECT_EQ(headless_last_page().pixels8[0], 33);
  EXPECT_EQ(pending_vispage, -1);
  // The late page was counted when it was skipped, not again; the one fade
  // step is counted.
  EXPECT_EQ(fps_meters.frames_counted, 6);

  // A palette changed and not yet shown is presented, and recorded, before
  // the first step.
  fadein(0);
  offers.clear();
  palette_changed = true;
  const int setpals = headless_setpal_count();
  const int ticks = get_tickcount();
  fadeout_to_rgb(0, 0, 0, 0);
  EXPECT_EQ(headless_setpal_count(), setpals + 2);
  ASSERT_FALSE(offers.empty());
  EXPECT_EQ(offers[0].tick, ticks);
  EXPECT_TRUE(same(offers[0].palette[5], master_palette[5]));
}

// A screen that skipped showing its own page and then freed it (a menu
// closing): the page is gone, so the fade shows nothing of it.
TEST_F(Fades, APendingPageThatWasFreedIsForgotten) {
  const int32_t page = allocatepage();
  ASSERT_GE(page, 0);
  clear_page(page, 33);
  pending_vispage = page;
  free_page(page);
  ASSERT_EQ(pending_vispage, -1) << "else the fade would show a freed page";
  const int presents = headless_present_count();
  fadeout_to_rgb(0, 0, 0, 0);
  EXPECT_EQ(headless_present_count(), presents);
  EXPECT_FALSE(log.contains("no page"));
  // Freeing another page leaves a pending one alone.
  const int32_t other = allocatepage();
  pending_vispage = 2;
  free_page(other);
  EXPECT_EQ(pending_vispage, 2);
  pending_vispage = -1;
}

class Fades32 : public Fades {
 protected:
  void SetUp() override {
    Fades::SetUp();
    switch_to_32bit_vpages();
    Frame* f = vpage_frame(vpage);
    ASSERT_TRUE(f && f->surf);
    for (int i = 0; i < f->w * f->h; ++i) f->surf->pixels32()[i] = 0xFF000000u | uint32_t(i * 977);
    original.assign(f->surf->pixels32(), f->surf->pixels32() + f->w * f->h);
    setvispage(vpage, false);
    palette_changed = false;
    offers.clear();
  }
  std::vector<uint32_t> page_pixels() const {
    Frame* f = vpage_frame(vpage);
    return std::vector<uint32_t>(f->surf->pixels32(), f->surf->pixels32() + f->w * f->h);
  }
  std::vector<uint32_t> original;
  int pages_at_start = 0;
};

// On 32-bit pages each step is also a presented page, which the recorder is
// offered as well; these tests look at what it saw, not how often.
TEST_F(Fades32, FadeInOverANormalScreenLeavesThePageUnchangedAtEveryStep) {
  fadein(500);
  ASSERT_GE(offers.size(), 10u);
  for (const Offer& o : offers) EXPECT_EQ(o.pixels, original);
  EXPECT_EQ(page_pixels(), original);
  EXPECT_EQ(headless_last_page().pixels32, original);
}

TEST_F(Fades32, FadeOutBlendsTowardsTheColourAndRestoresThePage) {
  pages_at_start = live_pages();
  fadeout_to_rgb(0, 255, 0, 100);
  ASSERT_GE(offers.size(), 2u);
  // The steps mix the page toward green...
  EXPECT_NE(offers[0].pixels, original);
  EXPECT_NE(offers[0].pixels, offers.back().pixels);
  // ...and the last one shows pure green.
  for (uint32_t p : headless_last_page().pixels32) EXPECT_EQ(p & 0xFFFFFF, 0x00FF00u);
  // The page itself is what it was; the saved copy is gone.
  EXPECT_EQ(page_pixels(), original);
  EXPECT_EQ(live_pages(), pages_at_start);
  EXPECT_EQ(palette_normal, 0);

  // Fading back in from the solid colour ends on the page itself.
  offers.clear();
  fadein(100);
  ASSERT_GE(offers.size(), 2u);
  EXPECT_NE(offers[0].pixels, original);
  EXPECT_EQ(headless_last_page().pixels32, original);
  EXPECT_EQ(palette_normal, -1);
}

TEST_F(Fades, CrossFadeLeavesTheTargetPageOnTheDrawingPage) {
  clear_page(2, 10);
  clear_page(3, 20);
  vpage = 0;
  const int pages_before = live_pages();
  fadetopage(2, 3, 100);
  EXPECT_EQ(live_pages(), pages_before);
  // The last step drew page 3 at full opacity over page 2.
  EXPECT_EQ(headless_pixel_rgb(4, 4), rgb_of(draw_palette[20]));
  EXPECT_EQ(vpage_frame(vpage)->image[0], 20);

  // From a solid screen every step starts from the solid colour, not page 2.
  fadeout_to_rgb(255, 255, 255, 0);
  offers.clear();
  clear_page(3, 0);
  fadetopage(2, 3, 50);
  EXPECT_EQ(palette_normal, -1);

  // A missing target page is reported by the draw (its error screen is
  // dismissed with a key) and the fade goes on.
  for (int i = 0; i < 4; ++i) headless_queue_press(1);
  fadetopage(2, 9, 0);
  EXPECT_TRUE(log.contains("FRAME_DRAW: trying to draw from/to null frame"));
  EXPECT_EQ(live_pages(), pages_before);
}

}  // namespace
