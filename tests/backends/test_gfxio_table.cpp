/*
 * Tests the global table of function pointers through which the program reaches its graphics and
 * input back end. The fixture puts the defaults back and clears pending input around each test,
 * since the slots and the input state are shared by the whole process. The tests then go from the
 * table itself to the generic input readers, the software surface functions, the guard around
 * back-end calls and the headless back end. A test that installs the headless back end, or
 * replaces a slot that has no default, has to undo that itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "backends/gfxio_defaults.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

// Fresh defaults and no pending input for every test.
class GfxioTable : public ::testing::Test {
 protected:
  // The pending arrays stand for what a polling thread would have gathered. The mouse reader also
  // remembers the buttons between calls, so without its reset a button held in one test would hide
  // the click in the next.
  void SetUp() override {
    set_gfxio_defaults();
    std::memset(pending_keys, 0, sizeof pending_keys);
    pending_clicks = pending_buttons = 0;
    gfxio_default::reset_mousebits_state();
  }
  // The same reset runs afterwards, so that replaced slots do not reach other suites. It does not
  // cover slots without a default, such as gfx_present.
  void TearDown() override { SetUp(); }
};

// Makes a pointer of the wanted function type from address 1. It is neither null nor a real
// function, so a leftover can be told from a cleared slot and from a default. It may be compared
// but must not be called.
template <typename F>
F junk() {
  return reinterpret_cast<F>(reinterpret_cast<void*>(uintptr_t{1}));
}

TEST_F(GfxioTable, DefaultsReplaceEverySlotThatHasOne) {
  // A previous back end left its functions behind everywhere.
  gfx_getversion = junk<decltype(gfx_getversion)>();
  gfx_Initialize = junk<decltype(gfx_Initialize)>();
  gfx_init = junk<decltype(gfx_init)>();
  gfx_setdebugfunc = junk<decltype(gfx_setdebugfunc)>();
  gfx_printchar = junk<decltype(gfx_printchar)>();
  gfx_set_window_size = junk<decltype(gfx_set_window_size)>();
  io_textinput = junk<decltype(io_textinput)>();
  io_readjoysane = junk<decltype(io_readjoysane)>();
  io_get_joystick_state = junk<decltype(io_get_joystick_state)>();
  // These slots start as null where the ones above start as junk: here a default has to appear,
  // while the ones above have to end up null.
  gfx_get_screen_size = nullptr;
  gfx_supports_variable_resolution = nullptr;
  gfx_get_resize = nullptr;
  io_keybits = nullptr;
  io_mousebits = nullptr;
  io_getmouse = nullptr;
  gfx_surfaceCreate = nullptr;
  gfx_surfaceCopy = nullptr;
  gfx_surfaceFillAlpha = nullptr;
  gfx_paletteDestroy = nullptr;
  gfx_renderQuadColor = nullptr;
  gfx_renderTriangleTextureColor = nullptr;
  // Slots without a default belong to the back end and are left alone.
  auto saved_present = gfx_present;
  auto saved_setoption = gfx_setoption;
  auto saved_windowstate = gfx_getwindowstate;
  auto present = junk<decltype(gfx_present)>();
  auto setoption = junk<decltype(gfx_setoption)>();
  auto windowstate = junk<decltype(gfx_getwindowstate)>();
  gfx_present = present;
  gfx_setoption = setoption;
  gfx_getwindowstate = windowstate;

  // SetUp has already filled the table once, so this second call shows that the defaults overwrite
  // what is there and do not only fill empty slots.
  set_gfxio_defaults();

  EXPECT_EQ(gfx_getversion, nullptr);
  EXPECT_EQ(gfx_Initialize, nullptr);
  EXPECT_EQ(gfx_init, nullptr);
  EXPECT_EQ(gfx_setdebugfunc, nullptr);
  EXPECT_EQ(gfx_printchar, nullptr);
  EXPECT_EQ(gfx_set_window_size, nullptr);
  EXPECT_EQ(io_textinput, nullptr);
  EXPECT_EQ(io_readjoysane, nullptr);
  EXPECT_EQ(io_get_joystick_state, nullptr);

  EXPECT_EQ(gfx_surfaceCreate, &surfaceCreate_SW);
  EXPECT_EQ(gfx_surfaceCreateView, &surfaceCreateView_SW);
  EXPECT_EQ(gfx_surfaceCreatePixelsView, &surfaceCreatePixelsView);
  EXPECT_EQ(gfx_surfaceCreateFrameView, &surfaceCreateFrameView_SW);
  EXPECT_EQ(gfx_surfaceDestroy, &surfaceDestroy_SW);
  EXPECT_EQ(gfx_surfaceCopy, &surfaceCopy_SW);
  // Function pointers of different types are cast to void* so that one loop can check them. The
  // slot number in a failure message is the index in this list, counted from 0.
  const void* with_default[] = {
      reinterpret_cast<void*>(gfx_get_screen_size),
      reinterpret_cast<void*>(gfx_supports_variable_resolution),
      reinterpret_cast<void*>(gfx_get_resize),
      reinterpret_cast<void*>(gfx_set_resizable),
      reinterpret_cast<void*>(gfx_recenter_window_hint),
      reinterpret_cast<void*>(gfx_get_safe_zone_margin),
      reinterpret_cast<void*>(gfx_set_safe_zone_margin),
      reinterpret_cast<void*>(gfx_supports_safe_zone_margin),
      reinterpret_cast<void*>(gfx_slot_directx_flag),
      reinterpret_cast<void*>(gfx_get_settings),
      reinterpret_cast<void*>(gfx_set_settings),
      reinterpret_cast<void*>(io_pollkeyevents),
      reinterpret_cast<void*>(io_waitprocessing),
      reinterpret_cast<void*>(io_keybits),
      reinterpret_cast<void*>(io_updatekeys),
      reinterpret_cast<void*>(io_enable_textinput),
      reinterpret_cast<void*>(io_get_clipboard_text),
      reinterpret_cast<void*>(io_set_clipboard_text),
      reinterpret_cast<void*>(io_show_virtual_keyboard),
      reinterpret_cast<void*>(io_hide_virtual_keyboard),
      reinterpret_cast<void*>(io_show_virtual_gamepad),
      reinterpret_cast<void*>(io_hide_virtual_gamepad),
      reinterpret_cast<void*>(io_remap_android_gamepad),
      reinterpret_cast<void*>(io_remap_touchscreen_button),
      reinterpret_cast<void*>(io_mousebits),
      reinterpret_cast<void*>(io_getmouse),
      reinterpret_cast<void*>(gfx_surfaceReference),
      reinterpret_cast<void*>(gfx_surfaceFill),
      reinterpret_cast<void*>(gfx_surfaceFillAlpha),
      reinterpret_cast<void*>(gfx_paletteDestroy),
      reinterpret_cast<void*>(gfx_renderQuadColor),
      reinterpret_cast<void*>(gfx_renderQuadTexture),
      reinterpret_cast<void*>(gfx_renderQuadTextureColor),
      reinterpret_cast<void*>(gfx_renderTriangleColor),
      reinterpret_cast<void*>(gfx_renderTriangleTexture),
      reinterpret_cast<void*>(gfx_renderTriangleTextureColor),
  };
  for (size_t i = 0; i < std::size(with_default); i++) {
    EXPECT_NE(with_default[i], nullptr) << "slot " << i;
    EXPECT_NE(with_default[i], reinterpret_cast<void*>(uintptr_t{1})) << "slot " << i;
  }

  EXPECT_EQ(gfx_present, present);
  EXPECT_EQ(gfx_setoption, setoption);
  EXPECT_EQ(gfx_getwindowstate, windowstate);
  // Put back by hand: a junk pointer left here would crash the next caller.
  gfx_present = saved_present;
  gfx_setoption = saved_setoption;
  gfx_getwindowstate = saved_windowstate;
}

TEST_F(GfxioTable, QueriesWithoutABackEndAnswerCannot) {
  EXPECT_EQ(gfx_supports_variable_resolution(), 0);
  // The odd starting values tell "not written" from "written as zero": the resize query leaves its
  // argument alone, while the screen size query below turns both 7s into 0.
  XYPair size{123, 45};
  EXPECT_EQ(gfx_get_resize(&size), 0);
  EXPECT_EQ(size.x, 123);
  EXPECT_EQ(size.y, 45);
  int32_t w = 7, h = 7;
  gfx_get_screen_size(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(gfx_get_safe_zone_margin(), 0.0f);
  EXPECT_EQ(gfx_supports_safe_zone_margin(), 0);
  EXPECT_EQ(gfx_set_resizable(-1, 320, 200), 0);
  EXPECT_EQ(gfx_slot_directx_flag(), 0);
  EXPECT_EQ(io_get_clipboard_text(), nullptr);
  GfxSettings settings;
  // -1 marks a word that the default must not touch, while it does fill in words[0].
  settings.words[GfxSettings::kUpscaler] = -1;
  gfx_get_settings(&settings);
  EXPECT_EQ(settings.words[0], 12);
  EXPECT_EQ(settings.words[GfxSettings::kUpscaler], -1);   // left alone
}

// The generic io_keybits reports what the polling thread gathered, and a
// press only once.
TEST_F(GfxioTable, GenericKeybitsReportsAPressOnce) {
  int32_t keys[128];
  // Key 30 went down and is held; key 31 was pressed and released between reads.
  pending_keys[30] = 3;
  pending_keys[31] = 2;
  io_keybits(keys);
  EXPECT_EQ(keys[30], 3);
  EXPECT_EQ(keys[31], 2);
  EXPECT_EQ(keys[32], 0);
  // Bit 0 means the key is down and bit 1 that it was pressed since the last read. A read clears
  // bit 1 and keeps bit 0, so 3 becomes 1 and 2 becomes 0.
  io_keybits(keys);
  EXPECT_EQ(keys[30], 1) << "held: bit 0 only after the first read";
  EXPECT_EQ(keys[31], 0);
  io_keybits(keys);
  EXPECT_EQ(keys[30], 1);
}

TEST_F(GfxioTable, GenericMousebitsKeepsAShortClickForOneCall) {
  headless_backend_install();
  int32_t x = 0, y = 0, wheel = 0, buttons = 0, clicks = 0;
  // The polling thread saw the left button go down and up between frames.
  pending_clicks = 1;
  // The button mask is already 0 again here, so the button reported below can come only from
  // pending_clicks.
  headless_mouse = HeadlessMouse{10, 20, 0, 0};
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(buttons, 1) << "a click shorter than a frame reads as a button down";
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(buttons, 0);
  // A button that is simply held clicks once, then stays down.
  headless_mouse.buttons = 2;
  // Nothing is pending this time. The click comes from comparing the mask with the previous call:
  // 0 then, 2 now. On the next call both are 2, so there is no new click.
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(buttons, 2);
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(buttons, 2);
  headless_backend_uninstall();
}

// ---- Surface fills ------------------------------------------------------------------------

struct SurfaceHolder {
  // Owns one reference to a new surface and drops it at the end of the scope. The constructor uses
  // EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  Surface* s = nullptr;
  SurfaceHolder(int w, int h, int format) {
    EXPECT_EQ(gfx_surfaceCreate(w, h, format, SURFACE_USAGE_GRAPHICS, &s), 0);
  }
  ~SurfaceHolder() { gfx_surfaceDestroy(&s); }
  // The pitch counts pixels, not bytes, for both formats. Nothing checks x and y, so they must lie
  // inside the surface.
  uint32_t px32(int x, int y) const { return s->pixels32()[y * s->pitch + x]; }
  uint8_t px8(int x, int y) const { return s->pixels8()[y * s->pitch + x]; }
};

TEST_F(GfxioTable, FillClipsItsRectangle) {
  SurfaceHolder s32(4, 3, SURFACE_32BIT);
  // The fields are left, top, right and bottom, and the last two are inclusive. On the 4 x 3
  // surface this is cut to columns 0 to 1 and rows 1 to 2, so four pixels change and the others
  // keep the 0 they were created with.
  SurfaceRect r{-2, 1, 1, 10};
  EXPECT_EQ(gfx_surfaceFill(0x11223344, &r, s32.s), 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(s32.px32(x, y), (y >= 1 && x <= 1) ? 0x11223344u : 0u) << x << "," << y;

  SurfaceHolder s8(4, 3, SURFACE_8BIT);
  EXPECT_EQ(gfx_surfaceFill(0x1FF, nullptr, s8.s), 0);   // the low byte only
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(s8.px8(x, y), 0xFF);

  // Column 4 is just past the last one, 3. A rectangle with nothing left after clipping, or one
  // that is inverted, still returns 0 and writes nothing; only the missing surface below is an
  // error.
  SurfaceRect outside{4, 0, 9, 2};
  EXPECT_EQ(gfx_surfaceFill(7, &outside, s8.s), 0);
  SurfaceRect inverted{2, 2, 1, 1};
  EXPECT_EQ(gfx_surfaceFill(7, &inverted, s8.s), 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(s8.px8(x, y), 0xFF);

  EXPECT_EQ(gfx_surfaceFill(1, nullptr, nullptr), -1);
}

TEST_F(GfxioTable, FillAlphaBlendsColourOver32BitPixels) {
  SurfaceHolder s(2, 1, SURFACE_32BIT);
  s.s->pixels32()[0] = 0x00646464;   // grey 100, alpha 0
  s.s->pixels32()[1] = 0x00646464;
  // The colour's fields are in the order blue, green, red, alpha, so the 200 is red and comes out
  // as C8 in 0xFFC80000.
  RGBcolor red{0, 0, 200, 0};
  // Inclusive edges make this rectangle one pixel, not an empty one.
  SurfaceRect first{0, 0, 0, 0};
  EXPECT_EQ(gfx_surfaceFillAlpha(red, 1.0, &first, s.s), 0);
  EXPECT_EQ(s.px32(0, 0), 0xFFC80000u) << "opacity 1 writes the colour exactly";
  EXPECT_EQ(s.px32(1, 0), 0x00646464u);
  EXPECT_EQ(gfx_surfaceFillAlpha(red, 0.0, nullptr, s.s), 0);
  EXPECT_EQ(s.px32(1, 0), 0xFF646464u) << "opacity 0 keeps the colour, sets alpha";
  // The order of the fills matters: pixel 1 still has its grey 100 because the opacity 0 fill
  // changed only its alpha.
  EXPECT_EQ(gfx_surfaceFillAlpha(red, 0.5, nullptr, s.s), 0);
  // (200 * 128 + 100 * 128) >> 8 = 150 red, (0 * 128 + 100 * 128) >> 8 = 50 green/blue
  EXPECT_EQ(s.px32(1, 0), 0xFF963232u);
  // Out-of-range opacities act as 0 and 1.
  EXPECT_EQ(gfx_surfaceFillAlpha(red, 7.0, nullptr, s.s), 0);
  EXPECT_EQ(s.px32(1, 0), 0xFFC80000u);

  SurfaceHolder s8(2, 1, SURFACE_8BIT);
  // Blending needs 32-bit pixels. An 8-bit surface is refused and keeps its contents.
  EXPECT_EQ(gfx_surfaceFillAlpha(red, 1.0, nullptr, s8.s), -1);
  EXPECT_EQ(gfx_surfaceFillAlpha(red, 1.0, nullptr, nullptr), -1);
  EXPECT_EQ(s8.px8(0, 0), 0);
}

TEST_F(GfxioTable, SurfaceReferenceAddsOne) {
  SurfaceHolder s(1, 1, SURFACE_8BIT);
  EXPECT_EQ(gfx_surfaceReference(s.s), s.s);
  EXPECT_EQ(s.s->refcount, 2);
  // Destroying clears the pointer it is given, so the extra reference is dropped through a copy.
  // The holder keeps its own pointer and frees the surface when it goes out of scope.
  Surface* extra = s.s;
  gfx_surfaceDestroy(&extra);
  EXPECT_EQ(extra, nullptr);
  EXPECT_EQ(s.s->refcount, 1);
  EXPECT_EQ(gfx_surfaceReference(nullptr), nullptr);
}

TEST_F(GfxioTable, PaletteDestroyFreesOnlyBackEndPalettes) {
  // This palette is on the stack and must not be deleted. With owned at 0, destroying it only
  // clears the holder.
  BackendPalette system_pal;
  system_pal.col[5] = RGBcolor{1, 2, 3, 4};
  system_pal.owned = 0;
  BackendPalette* holder = &system_pal;
  gfx_paletteDestroy(&holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(system_pal.col[5].r, 3) << "the system's palette stays intact";

  holder = new BackendPalette;
  holder->owned = -1;
  gfx_paletteDestroy(&holder);   // freed; ASan reports a leak otherwise
  EXPECT_EQ(holder, nullptr);
  gfx_paletteDestroy(&holder);   // null holds nothing
  gfx_paletteDestroy(nullptr);
}

// ---- GFX_ENTER -------------------------------------------------------------------------

int inner_presents = 0;
int inner_present(Surface*, BackendPalette*) {
  inner_presents++;
  return 0;
}

// A back end that calls back into the system while a guarded call runs.
int reentering_present(Surface*, BackendPalette*) {
  // 99 shows that the macro does not even evaluate its argument when re-entered: the assignment
  // inside it never happens.
  int result = 99;
  GFX_ENTER(result = inner_present(nullptr, nullptr));
  EXPECT_EQ(result, 99) << "the re-entered call is skipped";
  return 0;
}

TEST_F(GfxioTable, ReenteredCallIsSkippedAndReported) {
  LogCapture log;
  inner_presents = 0;
  auto saved = gfx_present;
  gfx_present = reentering_present;
  int result = -5;
  // The outer call enters the guard and runs reentering_present, whose own GFX_ENTER is refused
  // and logged. The outer call still finishes, so result goes from -5 to 0 while inner_presents
  // stays 0.
  GFX_ENTER(result = gfx_present(nullptr, nullptr));
  gfx_present = saved;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(inner_presents, 0);
  EXPECT_FALSE(gfx_entered);
  EXPECT_EQ(log.count("(BUG) GFX_ENTER reentered!"), 1) << log.text();

  // The guard is free again: a later call goes through, and the polling
  // thread's lock is not held.
  GFX_ENTER(result = inner_present(nullptr, nullptr));
  EXPECT_EQ(inner_presents, 1);
  EXPECT_TRUE(gfxmutex.try_lock());
  gfxmutex.unlock();
}

TEST_F(GfxioTable, GuardHoldsTheMutexAndTheFlagInside) {
  // Both start as the opposite of what is expected. They are recorded inside the block and checked
  // after it, once the guard's destructor has run.
  bool flag_inside = false, mutex_free_inside = true;
  {
    GfxEnter guard;
    ASSERT_TRUE(guard);
    flag_inside = gfx_entered;
    mutex_free_inside = gfxmutex.try_lock();
    if (mutex_free_inside) gfxmutex.unlock();
  }
  EXPECT_TRUE(flag_inside);
  EXPECT_FALSE(mutex_free_inside);
  EXPECT_FALSE(gfx_entered);
}

// ---- The headless test back end ---------------------------------------------------------

TEST_F(GfxioTable, HeadlessBackEndKeepsWhatWasPresented) {
  headless_backend_install();
  EXPECT_EQ(gfxbackend, "headless");
  Surface* page = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(4, 3, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &page), 0);
  // Row 1, column 2 of the page. The view below starts at column 1, so the same pixel is (1, 1)
  // there. The view is 3 wide but steps by the page's pitch of 4; code that used the width as the
  // pitch would read the wrong pixel.
  page->pixels8()[1 * 4 + 2] = 7;
  BackendPalette pal;
  pal.col[7] = RGBcolor{0x30, 0x20, 0x10, 255};
  // Presented through a view, so that the pitch differs from the width.
  Surface* view = nullptr;
  gfx_surfaceCreateView(page, 1, 0, 3, 3, &view);
  {
    GfxEnter guard;
    ASSERT_TRUE(guard);
    EXPECT_EQ(gfx_present(view, &pal), 0);
  }
  EXPECT_EQ(headless_present_count(), 1);
  EXPECT_EQ(headless_last_page().width, 3);
  EXPECT_EQ(headless_pixel_index(1, 1), 7);
  EXPECT_EQ(headless_pixel_rgb(1, 1), 0x102030u);
  EXPECT_EQ(headless_pixel_rgb(0, 0), 0u);
  EXPECT_EQ(headless_pixel_index(3, 0), -1) << "outside the page";
  gfx_surfaceDestroy(&view);

  Surface* page32 = nullptr;
  gfx_surfaceCreate(2, 2, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &page32);
  // Index 3 of a 2 x 2 page is (1, 1). The top byte is dropped from the colour read back, and a
  // 32-bit page has no palette index, hence the -1.
  page32->pixels32()[3] = 0xFFABCDEF;
  EXPECT_EQ(gfx_present(page32, nullptr), 0);
  EXPECT_EQ(headless_pixel_rgb(1, 1), 0xABCDEFu);
  EXPECT_EQ(headless_pixel_index(1, 1), -1);
  gfx_surfaceDestroy(&page32);
  gfx_surfaceDestroy(&page);

  WindowState* ws = gfx_getwindowstate();
  ASSERT_NE(ws, nullptr);
  EXPECT_GT(ws->structsize, 8);
  EXPECT_EQ(ws->focused, 1);
  GfxSettings settings;
  gfx_get_settings(&settings);
  EXPECT_NE(settings.words[GfxSettings::kHeadless], 0);

  headless_backend_uninstall();
  EXPECT_EQ(gfxbackend, "");
  // Uninstalling leaves a callable function in the slot, one that reports failure.
  EXPECT_EQ(gfx_present(nullptr, nullptr), -1) << "no back end any more";
}

TEST_F(GfxioTable, HeadlessKeysComeFromTheQueue) {
  headless_backend_install();
  int32_t keys[128];
  // This queues four steps: a press and release in one, key 57 down, a step without change, and
  // key 57 up. Each io_keybits call below uses up one of them.
  headless_queue_press(1);
  headless_queue_step({{57, true}});
  headless_queue_idle(1);
  headless_queue_step({{57, false}});
  EXPECT_EQ(headless_queued_steps(), 4);

  io_keybits(keys);
  EXPECT_EQ(keys[1], 2) << "pressed and released within the frame";
  io_keybits(keys);
  EXPECT_EQ(keys[1], 0);
  EXPECT_EQ(keys[57], 3);
  int32_t polled[128] = {};
  // Polling adds 8 for a key that is down and uses up no step: the next io_keybits still gets the
  // idle step and reports 1, not the release.
  io_updatekeys(polled);
  EXPECT_EQ(polled[57], 8);
  EXPECT_EQ(polled[1], 0);
  io_keybits(keys);
  EXPECT_EQ(keys[57], 1) << "still held";
  io_keybits(keys);
  EXPECT_EQ(keys[57], 0);
  io_keybits(keys);   // the queue is empty: nothing changes
  EXPECT_EQ(keys[57], 0);
  EXPECT_EQ(headless_queued_steps(), 0);
  headless_backend_uninstall();
}

}  // namespace
