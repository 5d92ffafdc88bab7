// Video pages, presentation and the graphics layer's state, run against the
// headless back end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/timers.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

// Any value but 0 means yes here. The fixed resolution test replaces this hook with one that
// returns 0.
int32_t variable_resolution() { return -1; }

struct MouseRectCall {
  int32_t xmin, xmax, ymin, ymax;
};
// The list outlives a single test, so a test that reads it has to clear it first.
std::vector<MouseRectCall> mouserect_calls;
void record_mouserect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  mouserect_calls.push_back({xmin, xmax, ymin, ymax});
}

// Packs a colour as alpha, red, green, blue from the top byte down, the layout of a 32-bit surface
// pixel. Opaque red 0x12, green 0x34, blue 0x56 gives 0xFF123456.
uint32_t colour_word(const RGBcolor& c) {
  return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    // This has to come after the headless back end is installed, so that the installation can't
    // replace the hook.
    gfx_supports_variable_resolution = variable_resolution;
    reset_gfxstate_for_tests();
    reset_presentation_state();
    resolution = XYPair{320, 200};
    vpage_bitdepth = 8;
    vpage = 0;
    dpage = 1;
    gfx_entered = false;
    RGBcolor pal[256];
    default_master_palette(pal);
    setpal(pal);
    DefaultUIColors(pal, uilook, boxlook);
    // The counts are taken at the end of the set-up, so anything allocated above belongs to the
    // baseline and isn't reported as a leak.
    frames_at_start = live_frame_record_count();
    surfaces_at_start = live_surface_count();
  }
  void TearDown() override {
    // A test that stopped early may have left the guard set, so it is cleared before the state is
    // reset.
    gfx_entered = false;
    // The reset has to come before the counts are compared, because pages that a test left in the
    // table still hold frames.
    reset_gfxstate_for_tests();
    headless_backend_uninstall();
    EXPECT_EQ(live_frame_record_count(), frames_at_start) << "a Frame leaked";
    EXPECT_EQ(live_surface_count(), surfaces_at_start) << "a Surface leaked";
  }

  // Counts the occupied slots. The table can be longer than this, since a freed page leaves a null
  // entry behind.
  static int live_pages() {
    int n = 0;
    for (Frame* f : vpages) n += f != nullptr;
    return n;
  }
  // Returns a reference, so tests use it for writing as well as reading. It works only on 8-bit
  // pages, whose pixels are in image, and doesn't check the coordinates.
  static uint8_t& px(Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }

  LogCapture log;
  int64_t frames_at_start = 0;
  int surfaces_at_start = 0;
};

// ---- Start-up and shutdown -------------------------------------------------------------

TEST_F(Pages, ModeSetupMakesPagesZeroToThreeOfTheResolution) {
  resolution = XYPair{400, 240};
  mode_setup();
  EXPECT_TRUE(graphics_layer_up());
  ASSERT_EQ(vpages.size(), 4u);
  for (int page = 0; page < 4; ++page) {
    Frame* f = vpages[page];
    ASSERT_NE(f, nullptr) << page;
    EXPECT_EQ(f->w, 400);
    EXPECT_EQ(f->h, 240);
    EXPECT_EQ(f->pitch, 400);
    // One reference, held by the page table, so freeing the page frees the frame.
    EXPECT_EQ(f->refcount, 1);
    EXPECT_EQ(f->arraylen, 1);
    EXPECT_EQ(f->mask, nullptr);
    EXPECT_EQ(f->surf, nullptr);
    EXPECT_EQ(f->defpal, -1);
    ASSERT_NE(f->image, nullptr);
    // The pitch equals the width, so the 400 * 240 = 96000 pixels lie without gaps and can be
    // walked with a single index.
    for (int i = 0; i < 400 * 240; ++i) ASSERT_EQ(f->image[i], 0) << "page " << page;
  }
  // The process id in the name keeps two running programs from sharing a macro file.
  const std::string tail = "macro" + std::to_string(get_process_id()) + ".qndkeys";
  // The size is checked first because the subtraction below is unsigned and would wrap around for
  // a shorter name.
  ASSERT_GE(macro_file.size(), tail.size());
  EXPECT_EQ(macro_file.substr(macro_file.size() - tail.size()), tail);
}

TEST_F(Pages, ModeSetupWithAnEmptyWindowLeavesThePagesNull) {
  resolution = XYPair{0, 200};
  mode_setup();
  // The table still gets its four entries when the frames can't be made, so code that uses a slot
  // must be ready for a null.
  ASSERT_EQ(vpages.size(), 4u);
  for (Frame* f : vpages) EXPECT_EQ(f, nullptr);
  EXPECT_TRUE(log.contains("frame_new: bad size 0*200"));
}

TEST_F(Pages, RestoremodeClosesTheBackEndAndEmptiesEverySlot) {
  mode_setup();
  // A fifth page, beyond the four standard ones, to see that shutdown empties slots added later
  // too.
  allocatepage();
  { std::ofstream(macro_file) << "x"; }
  restoremode();
  EXPECT_FALSE(graphics_layer_up());
  EXPECT_EQ(headless_close_count, 1);
  EXPECT_EQ(vpages.size(), 5u) << "the table keeps its length";
  EXPECT_EQ(live_pages(), 0);
  EXPECT_FALSE(std::filesystem::exists(macro_file));
  const std::string text = log.text();
  const size_t closing = text.find("Closing gfx backend & allmodex...");
  ASSERT_NE(closing, std::string::npos);
  // The search starts at the first message, so the two are checked for their order and not just
  // for being there.
  EXPECT_NE(text.find("...done", closing), std::string::npos);

  restoremode();   // already down
  // The count stays at 1, so a second shutdown doesn't close the back end again.
  EXPECT_EQ(headless_close_count, 1);
}

TEST_F(Pages, RestoremodeInsideABackEndCallOnlyLogs) {
  mode_setup();
  // gfx_entered marks that a back end call is in progress. Shutting down in that state would close
  // the back end underneath its own call, so the layer stays up with its four pages.
  gfx_entered = true;
  restoremode();
  gfx_entered = false;
  EXPECT_TRUE(log.contains("skipping gfx_close"));
  EXPECT_TRUE(graphics_layer_up());
  EXPECT_EQ(headless_close_count, 0);
  EXPECT_EQ(live_pages(), 4);
}

// ---- The page table ---------------------------------------------------------------------

TEST_F(Pages, AllocatepageTakesTheFirstFreeSlot) {
  mode_setup();
  EXPECT_EQ(allocatepage(), 4);
  free_page(2);
  EXPECT_EQ(vpages[2], nullptr);
  // Slot 2 was freed while 3 and 4 are in use. The gap is filled before the table grows, so a page
  // number that was freed can soon mean a different page.
  EXPECT_EQ(allocatepage(10, 5), 2);
  EXPECT_EQ(vpages[2]->w, 10);
  EXPECT_EQ(vpages[2]->h, 5);
  EXPECT_EQ(vpages[2]->refcount, 1) << "the table holds the only reference";
  // A size of -1 stands for the current resolution, 320 x 200 from the set-up. Slots 0 to 4 are
  // taken, so the page goes to 5.
  const int page32 = allocatepage(-1, -1, 32);
  EXPECT_EQ(page32, 5);
  ASSERT_NE(vpages[page32]->surf, nullptr);
  EXPECT_EQ(vpages[page32]->surf->format, SURFACE_32BIT);
  EXPECT_EQ(vpages[page32]->w, 320);
  EXPECT_EQ(vpages[page32]->h, 200);
}

TEST_F(Pages, AllocatepageWithABadDepthReportsAndMakesAnEightBitPage) {
  // Not up: the report goes to the log instead of a screen.
  const int page = allocatepage(4, 4, 16);
  EXPECT_TRUE(log.contains("allocatepage: Bad bitdepth 16"));
  // The bad depth is reported, but the caller still gets a usable page, with its pixels in image
  // and no surface.
  ASSERT_TRUE(vpage_exists(page));
  EXPECT_EQ(vpages[page]->surf, nullptr);
  EXPECT_NE(vpages[page]->image, nullptr);
}

TEST_F(Pages, AFailedAllocationHandsOutNoPageNumber) {
  EXPECT_EQ(allocatepage(0, 5), -1);
  // Slot 0 is still free after the failure, and the next call that succeeds gets it.
  EXPECT_EQ(allocatepage(3, 3), 0) << "the failed call must not have taken slot 0";
}

TEST_F(Pages, FreePageRejectsEmptyAndInvalidSlots) {
  register_page(nullptr);   // a null slot 0
  free_page(0);
  // The three calls cover a slot that exists but is empty, one past the end of the table, and a
  // negative number. Each is logged and changes nothing else.
  free_page(7);
  free_page(-1);
  EXPECT_TRUE(log.contains("Tried to free unallocated/invalid page 0"));
  EXPECT_TRUE(log.contains("Tried to free unallocated/invalid page 7"));
  EXPECT_TRUE(log.contains("Tried to free unallocated/invalid page -1"));
}

TEST_F(Pages, CompatPageViewIsCentredWithHalvesToEven) {
  struct Case {
    int w, h, x, y;
  } cases[] = {{320, 200, 0, 0}, {321, 201, 0, 0}, {323, 203, 2, 2},
               {325, 205, 2, 2}, {330, 240, 5, 20}, {640, 480, 160, 140}};
  for (const Case& c : cases) {
    // The table is emptied for each case, which also frees the page of the case before.
    reset_vpages_for_tests();
    Frame* page = frame_new(c.w, c.h, 1, true);
    vpage = register_page(page);
    // The table took its own reference when the page was registered, so dropping this one leaves
    // the table as the only owner.
    frame_unload(&page);
    Frame* view = compat_page_view();
    ASSERT_NE(view, nullptr);
    Frame* base = vpages[vpage];
    EXPECT_EQ(view->w, 320);
    EXPECT_EQ(view->h, 200);
    // The view shares the page's memory, so the distance between the two pointers shows where it
    // starts. For 323 x 203 the margins are 3 / 2 = 1.5, rounded to the even 2. For 325 x 205 they
    // are 2.5, also rounded to 2.
    EXPECT_EQ(view->image - base->image, c.y * base->pitch + c.x) << c.w << "x" << c.h;
    frame_unload(&view);
  }
}

TEST_F(Pages, CompatPageNewDrawsOntoTheScreenPage) {
  Frame* page = frame_new(330, 210, 1, true);
  vpage = register_page(page);
  frame_unload(&page);
  const int view = compat_page_new();
  ASSERT_TRUE(vpage_exists(view));
  EXPECT_EQ(vpages[view]->refcount, 1) << "the page slot holds the only reference";
  // The page is 330 x 210, so the view begins (330 - 320) / 2 = 5 pixels in and (210 - 200) / 2 =
  // 5 down. Its pixel (0, 0) is the page's (5, 5).
  putpixel(0, 0, 9, view);
  EXPECT_EQ(px(vpages[vpage], 5, 5), 9);
  free_page(view);
}

TEST_F(Pages, DuplicatePageCopiesEightBitAndSurfacePages) {
  const int page8 = allocatepage(6, 4, 8);
  px(vpages[page8], 2, 1) = 33;
  const int copy8 = duplicate_page(page8);
  ASSERT_TRUE(vpage_exists(copy8));
  // The copy must have memory of its own, or drawing on one page would change the other.
  EXPECT_NE(vpages[copy8]->image, vpages[page8]->image);
  EXPECT_EQ(px(vpages[copy8], 2, 1), 33);
  EXPECT_TRUE(vpages[copy8]->flags & FRAME_NOCONVERT);
  EXPECT_EQ(vpages[copy8]->refcount, 1);

  const int page32 = allocatepage(6, 4, 32);
  Surface* s = vpages[page32]->surf;
  s->pixels32()[1 * s->pitch + 3] = 0xFF123456u;
  // The offset isn't part of the pixels, so the test sets it to something other than zero to see
  // that it is copied as well.
  vpages[page32]->offset = XYPair{2, -1};
  const int copy32 = duplicate_page(page32);
  ASSERT_TRUE(vpage_exists(copy32));
  Surface* cs = vpages[copy32]->surf;
  ASSERT_NE(cs, nullptr);
  EXPECT_NE(cs, s);
  EXPECT_EQ(cs->pixels32()[1 * cs->pitch + 3], 0xFF123456u);
  EXPECT_EQ(vpages[copy32]->offset, (XYPair{2, -1}));
  EXPECT_TRUE(vpages[copy32]->flags & FRAME_NOCONVERT);
  EXPECT_EQ(vpages[copy32]->refcount, 1);

  // There is no page 40, and the result is -1 as with a failed allocation.
  EXPECT_EQ(duplicate_page(40), -1);
}

TEST_F(Pages, ClearPageDefaultsToUiColourZero) {
  // A value other than the default shows that the colour is looked up at the time of the call.
  uilook[0] = 17;
  const int page8 = allocatepage(5, 3, 8);
  clear_page(page8);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(vpages[page8]->image[i], 17);
  clear_page(page8, 4);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(vpages[page8]->image[i], 4);

  const int page32 = allocatepage(5, 3, 32);
  clear_page(page32);
  Surface* s = vpages[page32]->surf;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(s->pixels32()[y * s->pitch + x], colour_word(draw_palette[17]));
}

// ---- Presenting ---------------------------------------------------------------------------

TEST_F(Pages, PresentFramePageSendsPixelsWithTheDisplayPalette) {
  const int page = allocatepage(8, 6, 8);
  px(vpages[page], 7, 5) = 200;
  palette_changed = true;
  display_palette.owned = 5;   // whatever it held, the back end must not free it
  present_frame_page(page);
  ASSERT_EQ(headless_present_count(), 1);
  const HeadlessPage& shown = headless_last_page();
  EXPECT_EQ(shown.width, 8);
  EXPECT_EQ(shown.height, 6);
  EXPECT_EQ(shown.format, SURFACE_8BIT);
  EXPECT_EQ(headless_pixel_index(7, 5), 200);
  ASSERT_TRUE(shown.has_palette);
  EXPECT_EQ(colour_word(shown.palette[200]), colour_word(display_palette.col[200]));
  // The palette went out together with the picture, so the flag that asks for it to be sent is
  // cleared.
  EXPECT_FALSE(palette_changed);
  EXPECT_EQ(display_palette.owned, 0);
}

TEST_F(Pages, PresentSurfacePageSendsNoPalette) {
  const int page = allocatepage(4, 4, 32);
  Surface* s = vpages[page]->surf;
  s->pixels32()[2 * s->pitch + 1] = 0xFF00FF00u;
  present_surface_page(page);
  ASSERT_EQ(headless_present_count(), 1);
  EXPECT_EQ(headless_last_page().format, SURFACE_32BIT);
  EXPECT_FALSE(headless_last_page().has_palette);
  // The result holds red, green and blue without the alpha byte, so 0xFF00FF00 reads as 0x00FF00.
  EXPECT_EQ(headless_pixel_rgb(1, 2), 0x00FF00u);
}

TEST_F(Pages, SetvispagePresentsACopyAndFreesIt) {
  mode_setup();
  px(vpages[1], 3, 4) = 77;
  // The back end is given a duplicate of the page, so for a moment there is a fifth page. The live
  // page count below checks that it is gone again.
  setvispage(1, false);
  EXPECT_EQ(headless_present_count(), 1);
  EXPECT_EQ(headless_pixel_index(3, 4), 77);
  EXPECT_EQ(live_pages(), 4) << "the presentation copy is freed";
  EXPECT_EQ(last_vispage, 1);
  EXPECT_EQ(pending_vispage, -1);
}

TEST_F(Pages, SetvispageInsideABackEndCallSkipsOnlyThePresentation) {
  mode_setup();
  gfx_entered = true;
  setvispage(0, false);
  gfx_entered = false;
  EXPECT_EQ(headless_present_count(), 0);
  EXPECT_TRUE(log.contains("GFX_ENTER reentered!"));
  // The copy is made before the guard refuses the presentation, so it has to be freed on this path
  // too.
  EXPECT_EQ(live_pages(), 4) << "the copy is still freed";
}

TEST_F(Pages, SetvispageOnAFixedResolutionBackEndResizesThePage) {
  gfx_supports_variable_resolution = [] () -> int32_t { return 0; };
  const int page = allocatepage(400, 240);
  px(vpages[page], 1, 1) = 12;
  setvispage(page, false);
  EXPECT_TRUE(log.contains("setvispage: page was not 320x200 even though gfx backend forbade it"));
  ASSERT_TRUE(vpage_exists(page));
  // The page in the table is itself cut down from 400 x 240, not just the copy that is shown, so
  // code that kept the old size must read it again.
  EXPECT_EQ(vpages[page]->w, 320);
  EXPECT_EQ(vpages[page]->h, 200);
  EXPECT_EQ(px(vpages[page], 1, 1), 12) << "the picture stays at the top left";
  EXPECT_EQ(headless_last_page().width, 320);
}

TEST_F(Pages, PresentPaletteSendsTheDisplayPaletteUnlessTheFrameIsSkipped) {
  display_palette.col[3] = RGBcolor{1, 2, 3, 255};
  palette_changed = true;
  present_palette();
  ASSERT_EQ(headless_setpal_count(), 1);
  // RGBcolor lists its fields as blue, green, red, alpha, so the third initialiser, 3, is the red
  // part.
  EXPECT_EQ(headless_last_setpal()[3].r, 3);
  EXPECT_FALSE(palette_changed);

  // Frames asked for five times faster than shown, and the last page shown
  // just now: this one is dropped, and the palette waits for the next.
  requested_fps = 300;
  maxfps = 60;
  // A time far in the future makes the last frame look recent however slowly the test runs, so the
  // skip can't be cancelled by elapsed time.
  last_shown_frame_time = timer_seconds() + 1000;
  setvispage_count = 3;   // 3 mod 5 > 1
  present_palette();
  EXPECT_EQ(headless_setpal_count(), 1);
  // The flag has to survive a skipped frame, or the new palette would never reach the screen.
  EXPECT_TRUE(palette_changed);
}

// ---- The mouse ----------------------------------------------------------------------------

TEST_F(Pages, MouseConfineRectClampsThePointerAndMarksTheTitle) {
  io_mouserect = record_mouserect;
  mouserect_calls.clear();
  mouse_rect.window_title = "Game";
  // The pointer starts outside the rectangle on both axes, to the right of x = 100 and above y =
  // 20.
  readmousestate()->x = 150;
  readmousestate()->y = 5;

  // The order of the arguments is xmin, xmax, ymin, ymax. The pointer at (150, 5) is therefore
  // moved to (100, 20).
  mouse_confine_rect(10, 100, 20, 200);
  EXPECT_EQ(readmousestate()->x, 100);
  EXPECT_EQ(readmousestate()->y, 20);
  EXPECT_EQ(headless_window_title, "Game (ScrlLock to free mouse)");
  EXPECT_TRUE(mouse_rect.active);
  EXPECT_EQ(mouse_rect.xmin, 10);
  EXPECT_EQ(mouse_rect.ymin, 20);
  EXPECT_EQ(mouse_rect.xmax, 100);
  EXPECT_EQ(mouse_rect.ymax, 200);
  ASSERT_EQ(mouserect_calls.size(), 1u);
  EXPECT_EQ(mouserect_calls[0].xmax, 100);
  EXPECT_EQ(mouserect_calls[0].ymin, 20);

  // Pauses nest; only the last resume applies the rectangle again.
  pause_mouse_rect();
  pause_mouse_rect();
  EXPECT_EQ(headless_window_title, "Game");
  EXPECT_EQ(mouserect_calls.back().xmin, -1);
  // A pause releases the pointer but leaves the rectangle marked active with its limits stored, so
  // that the last resume can apply it again.
  EXPECT_TRUE(mouse_rect.active);
  EXPECT_EQ(mouse_rect.pause_count, 2);
  const size_t calls = mouserect_calls.size();
  // This takes the pause count from 2 to 1, so the back end isn't called yet.
  resume_mouse_rect();
  EXPECT_EQ(mouserect_calls.size(), calls);
  resume_mouse_rect();
  EXPECT_EQ(mouserect_calls.size(), calls + 1);
  EXPECT_EQ(mouserect_calls.back().xmin, 10);
  EXPECT_EQ(headless_window_title, "Game (ScrlLock to free mouse)");

  // Four times -1 removes the rectangle for good, and the back end is told so with the same
  // values.
  mouse_confine_rect(-1, -1, -1, -1);
  EXPECT_FALSE(mouse_rect.active);
  EXPECT_EQ(headless_window_title, "Game");
  EXPECT_EQ(mouserect_calls.back().xmax, -1);
}

TEST_F(Pages, MovemouseRemembersThePositionEvenWhenTheGuardRefuses) {
  gfx_entered = true;
  // The back end can't be reached while the guard is set, but the stored mouse state is still
  // updated, so later reads give the new position.
  movemouse(7, 8);
  gfx_entered = false;
  EXPECT_EQ(readmousestate()->x, 7);
  EXPECT_EQ(readmousestate()->y, 8);
}

// ---- Modal tool screens --------------------------------------------------------------------

TEST_F(Pages, PushesNestAndEachPopRestoresItsOwnState) {
  use_speed_control = 0;
  vpage = 2;
  dpage = 3;
  push_gfxio_state();
  EXPECT_EQ(use_speed_control, -1);
  // vpage is changed between the two pushes so that the two saved states differ and the pops can
  // be told apart.
  vpage = 5;
  push_gfxio_state();
  EXPECT_EQ(modal_screen_depth, 2);
  EXPECT_EQ(palette_override.depth, 2);

  pop_gfxio_state();
  EXPECT_EQ(gfxio_state_stack.size(), 1u);
  EXPECT_EQ(palette_override.depth, 1) << "the override stays until the last pop";
  EXPECT_EQ(vpage, 5);
  // The inner state was saved after the first push had already set this to -1, so the first pop
  // brings back -1. The original 0 returns with the second pop.
  EXPECT_EQ(use_speed_control, -1);

  pop_gfxio_state();
  EXPECT_TRUE(gfxio_state_stack.empty());
  EXPECT_EQ(palette_override.depth, 0);
  EXPECT_EQ(modal_screen_depth, 0);
  EXPECT_EQ(vpage, 2);
  EXPECT_EQ(dpage, 3);
  EXPECT_EQ(use_speed_control, 0);
}

TEST_F(Pages, PopWithoutPushOnlyReports) {
  vpage = 3;
  pop_gfxio_state();
  EXPECT_TRUE(log.contains("POP_GFXIO_STATE: Unmatched call!"));
  EXPECT_EQ(vpage, 3);
  // The depth stays at 0 and doesn't go negative, so a later push and pop still pair up.
  EXPECT_EQ(modal_screen_depth, 0);
}

}  // namespace
