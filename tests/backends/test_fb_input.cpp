// The framebuffer back end's input half with events, keys, pointer and
// joysticks given to the window library on SDL's dummy driver: navigation
// keys told from the keypad, the codes the library cannot tell apart, lock
// states, Alt+Enter and Alt+F4, the close request, typed text and its
// buffer sizes, the pointer in game pixels and its confinement, joysticks
// and focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/fb/gfx_fb.h"
#include "backends/fbwin/fbwin.h"
#include "backends/input_state.h"
#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "support/backends_state_hooks.h"

namespace {

class FbInput : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_backend_choice();
    reset_gfx_fb_state();
    setquitflag(false);
    ASSERT_TRUE(load_gfx_backend(lookup_gfx_backend("fb")));
    char buffer[512] = {};
    ASSERT_TRUE(gfx_init(PostTerminateSignal, "FB_PROGRAM_ICON", buffer, 511));
  }
  void TearDown() override {
    gfx_close();
    reset_backend_choice();
    reset_gfx_fb_state();
    setquitflag(false);
    set_gfxio_defaults();
  }
  // One poll of the keys, as the polling thread makes it; the codes whose
  // bit 3 is set.
  std::vector<int> poll() {
    int32_t keys[128] = {};
    io_updatekeys(keys);
    std::vector<int> down;
    for (int i = 0; i < 128; ++i)
      if (keys[i] & 8) down.push_back(i);
    return down;
  }
  static void key(int type, int scancode, int ascii = 0) { fbwin_test_push_event(FbwinEvent{type, scancode, ascii}); }
  std::string text(int32_t buffer_bytes = 512) {
    std::vector<char16_t> buffer(static_cast<size_t>(buffer_bytes / 2 + 1), u'#');
    io_textinput(buffer.data(), buffer_bytes);
    std::string out;
    for (size_t i = 0; i < buffer.size() && buffer[i]; ++i) out += static_cast<char>(buffer[i]);
    return out;
  }
};

using Codes = std::vector<int>;

TEST_F(FbInput, TheKeypadIsToldFromTheNavigationKeysByItsCharacter) {
  key(kFbwinKeyPress, 72, '8');   // keypad 8 with Num Lock on
  EXPECT_EQ(poll(), (Codes{105}));
  key(kFbwinKeyRelease, 72, '8');
  EXPECT_EQ(poll(), Codes{});
  key(kFbwinKeyPress, 72);        // keypad 8 with Num Lock off, or the Up arrow
  EXPECT_EQ(poll(), (Codes{72}));
  key(kFbwinKeyRelease, 72);
  key(kFbwinKeyPress, 83, '.');
  key(kFbwinKeyPress, 71);
  EXPECT_EQ(poll(), (Codes{71, 116}));
  EXPECT_EQ(text(), "8.");
}

TEST_F(FbInput, CodesTheLibraryCannotTellApartFollowTheirSharedKey) {
  struct Case {
    int scancode;
    Codes down;
  };
  const Case cases[] = {{56, {56, 98, 99}}, {42, {42, 97}}, {54, {54, 97}}, {29, {29, 100, 101}},
                        {53, {53, 102}},    {28, {28, 103}}, {30, {30}},     {88, {88}}};
  for (const Case& c : cases) {
    fbwin_test_set_key_down(c.scancode, true);
    EXPECT_EQ(poll(), c.down) << c.scancode;
    fbwin_test_set_key_down(c.scancode, false);
  }
  fbwin_test_set_key_state(FbwinKey::NumPad5, FbwinKeyState{true, false});
  fbwin_test_set_key_state(FbwinKey::NumLock, FbwinKeyState{false, true});
  fbwin_test_set_key_state(FbwinKey::ScrollLock, FbwinKeyState{true, false});
  fbwin_test_set_key_state(FbwinKey::Pause, FbwinKeyState{true, false});
  // Scroll Lock held but not on: its word shows the lock, not the key.
  EXPECT_EQ(poll(), (Codes{69, 109, 118}));
  // The other bits of each word are left alone; a lock clears bit 3 when off.
  int32_t keys[128] = {};
  keys[30] = 1;
  keys[70] = 8;
  io_updatekeys(keys);
  EXPECT_EQ(keys[30], 1);
  EXPECT_EQ(keys[70], 0);
}

TEST_F(FbInput, AltEnterHeldOverPollsSwitchesOnceAndAgainAfterARelease) {
  fbwin_test_set_modes(std::vector<XYPair>{{640, 480}});
  XYPair size;
  fbwin_test_set_key_down(56, true);
  fbwin_test_set_key_down(28, true);
  for (int i = 0; i < 4; ++i) {
    poll();
    EXPECT_EQ(gfx_get_resize(&size), 0);   // never a resize
  }
  EXPECT_EQ(gfx_getwindowstate()->fullscreen, -1);
  fbwin_test_set_key_down(28, false);
  poll();
  gfx_get_resize(&size);
  EXPECT_EQ(gfx_getwindowstate()->fullscreen, -1);
  fbwin_test_set_key_down(28, true);
  poll();
  poll();
  gfx_get_resize(&size);
  EXPECT_EQ(gfx_getwindowstate()->fullscreen, 0);
  EXPECT_FALSE(getquitflag());
}

TEST_F(FbInput, AltF4AndTheCloseButtonAskToQuit) {
  fbwin_test_set_key_down(56, true);
  fbwin_test_set_key_down(62, true);
  poll();
  EXPECT_TRUE(getquitflag());
  setquitflag(false);
  fbwin_test_set_key_down(56, false);
  poll();
  EXPECT_FALSE(getquitflag());
  fbwin_test_push_close_request();
  io_pollkeyevents();
  EXPECT_TRUE(getquitflag());
}

TEST_F(FbInput, NoinputReadsNoEventsButTheKeysStillWork) {
  gfx_setoption("noinput", "");
  key(kFbwinKeyPress, 72);
  key(kFbwinKeyPress, 30, 'a');
  fbwin_test_push_close_request();
  fbwin_test_set_key_down(30, true);
  EXPECT_EQ(poll(), (Codes{30}));
  io_pollkeyevents();
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(getquitflag());
}

TEST_F(FbInput, TypedTextKeepsTheLast128CharactersAndFitsTheBuffer) {
  std::string typed;
  for (int i = 0; i < 200; ++i) {
    const char ch = static_cast<char>('!' + i % 90);
    typed += ch;
    key(i % 2 ? kFbwinKeyRepeat : kFbwinKeyPress, 30, ch);
  }
  key(kFbwinKeyRelease, 30, 'x');   // releases type nothing
  poll();
  EXPECT_EQ(text(), typed.substr(72));

  key(kFbwinKeyPress, 30, 'a');
  key(kFbwinKeyPress, 48, 'b');
  key(kFbwinKeyPress, 46, 'c');
  poll();
  EXPECT_EQ(text(1), "#");     // not even room for the terminator: untouched
  EXPECT_EQ(text(3), "");      // the terminator only
  EXPECT_EQ(text(6), "ab");
  EXPECT_EQ(text(), "c");
}

TEST_F(FbInput, ThePointerReadsInGamePixelsAndKeepsItsLastPositionOutside) {
  fbwin_test_set_mouse(FbwinMouse{101, 51, 2, 1});
  int32_t x = 0, y = 0, wheel = 0, buttons = 0;
  io_getmouse(&x, &y, &wheel, &buttons);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 25);
  EXPECT_EQ(wheel, 240);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(gfx_getwindowstate()->mouse_over, -1);
  fbwin_test_set_mouse(std::nullopt);
  io_getmouse(&x, &y, &wheel, &buttons);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 25);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(gfx_getwindowstate()->mouse_over, 0);
  // Beyond the page the position is limited to it.
  fbwin_test_set_mouse(FbwinMouse{5000, -9, 0, 0});
  io_getmouse(&x, &y, &wheel, &buttons);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 0);

  io_setmouse(10, 20);
  EXPECT_EQ(fbwin_last_warp(), (XYPair{20, 40}));
}

TEST_F(FbInput, AConfinedPointerIsHeldInsideItsRectangle) {
  io_mouserect(10, 20, 5, 6);
  EXPECT_TRUE(fbwin_mouse_confined());
  fbwin_test_set_mouse(FbwinMouse{100, 3, 0, 0});
  int32_t x = 0, y = 0, wheel = 0, buttons = 0;
  io_getmouse(&x, &y, &wheel, &buttons);
  // x max 20 covers window pixels up to 41; y min 5 starts at 10.
  EXPECT_EQ(fbwin_last_warp(), (XYPair{41, 10}));
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 5);
  io_mouserect(-1, -1, -1, -1);
  EXPECT_FALSE(fbwin_mouse_confined());
}

TEST_F(FbInput, CursorVisibilityFollowsTheRule) {
  io_setmousevisibility(0);
  EXPECT_FALSE(fbwin_cursor_shown());
  io_setmousevisibility(-2);
  EXPECT_TRUE(fbwin_cursor_shown());   // default in a window
  key(kFbwinLostFocus, 0);
  io_setmousevisibility(0);
  io_pollkeyevents();
  EXPECT_TRUE(fbwin_cursor_shown());   // shown when the focus goes
  EXPECT_EQ(gfx_getwindowstate()->focused, 0);
  key(kFbwinGotFocus, 0);
  io_pollkeyevents();
  EXPECT_FALSE(fbwin_cursor_shown());
  EXPECT_EQ(gfx_getwindowstate()->focused, -1);
}

TEST_F(FbInput, JoysticksAxesHatsAndALostJoystick) {
  FbwinJoystick joy;
  joy.buttons = 5;
  joy.axes[0] = 0.5f;
  joy.axes[1] = -1.0f;
  joy.axes[6] = -1.0f;   // hat left
  joy.axes[7] = 1.0f;    // hat down
  fbwin_test_set_joystick(0, joy);
  IOJoystickState state;
  EXPECT_EQ(io_get_joystick_state(0, &state), -1);   // new
  ASSERT_NE(state.info, nullptr);
  EXPECT_EQ(state.info->version, 9);
  EXPECT_EQ(state.info->num_axes, 2);
  EXPECT_EQ(state.info->num_hats, 1);
  EXPECT_EQ(state.axes[0], 500);
  EXPECT_EQ(state.axes[1], -1000);
  EXPECT_EQ(state.hats[0], 1 | 8);
  EXPECT_EQ(state.buttons_down, 5);
  EXPECT_EQ(state.buttons_new, 0);
  IOJoystickState again;
  EXPECT_EQ(io_get_joystick_state(0, &again), 0);

  fbwin_test_set_joystick(0, std::nullopt);
  IOJoystickState gone;
  EXPECT_EQ(io_get_joystick_state(0, &gone), 2);
  EXPECT_EQ(io_get_joystick_state(0, &gone), 1);
  fbwin_test_set_joystick(0, joy);
  EXPECT_EQ(io_get_joystick_state(0, &gone), -1);   // seen anew

  // Numbers outside 0..15 are refused, and nothing is read without focus.
  EXPECT_EQ(io_get_joystick_state(-1, &gone), 1);
  EXPECT_EQ(io_get_joystick_state(16, &gone), 1);
  EXPECT_EQ(io_get_joystick_state(3, &gone), 1);   // dummy driver: none there
  key(kFbwinLostFocus, 0);
  io_pollkeyevents();
  EXPECT_EQ(io_get_joystick_state(0, &gone), 3);
}

}  // namespace
