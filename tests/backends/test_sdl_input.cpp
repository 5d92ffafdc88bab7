// The SDL back end's input half on SDL's dummy driver: events pushed with
// SDL_PushEvent become key bits, typed text, clicks, wheel notches, the quit
// request, full-screen toggles and resize requests.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/display_startup.h"
#include "backends/input_state.h"
#include "backends/sdl/gfx_sdl.h"
#include "backends/sdl/gfx_sdl_input.h"
#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"

namespace {

class SdlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_backend_choice();
    reset_gfx_sdl_state();
    reset_sdl_input_state();
    setquitflag(false);
    ASSERT_TRUE(load_gfx_backend(lookup_gfx_backend("sdl")));
    char buffer[512] = {};
    ASSERT_NE(gfx_init(PostTerminateSignal, "", buffer, 511), 0) << buffer;
  }
  void TearDown() override {
    gfx_close();
    reset_sdl_input_state();
    reset_backend_choice();
    reset_gfx_sdl_state();
    set_gfxio_defaults();
    setquitflag(false);
  }
  static void key(bool down, SDLKey sym, int mod = 0, int unicode = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = static_cast<SDLMod>(mod);
    ev.key.keysym.unicode = static_cast<Uint16>(unicode);
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
  }
  static void button(bool down, int b) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = static_cast<Uint8>(b);
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
  }
  // Runs the pump and reads the key bits.
  static std::vector<int32_t> read() {
    io_waitprocessing();
    std::vector<int32_t> keys(128);
    io_keybits(keys.data());
    return keys;
  }
  static std::string text() {
    char16_t buffer[32];   // 64 bytes
    io_textinput(buffer, sizeof buffer);
    std::string out;
    for (char16_t* p = buffer; *p; ++p) out += static_cast<char>(*p);
    return out;
  }
};

TEST_F(SdlInput, KeyMapCoversTheTable) {
  struct Case {
    int sym, scancode;
  } cases[] = {
      {SDLK_BACKSPACE, 14}, {SDLK_RETURN, 28}, {SDLK_ESCAPE, 1},   {SDLK_1, 2},
      {SDLK_0, 11},         {SDLK_AT, 3},      {SDLK_CARET, 7},    {SDLK_UNDERSCORE, 12},
      {SDLK_KP_EQUALS, 13}, {SDLK_QUOTEDBL, 40}, {SDLK_a, 30},     {SDLK_m, 50},
      {SDLK_z, 44},         {SDLK_KP0, 115},   {SDLK_KP9, 106},    {SDLK_KP_ENTER, 103},
      {SDLK_LEFT, 75},      {SDLK_PAGEDOWN, 81}, {SDLK_F10, 68},   {SDLK_F11, 87},
      {SDLK_F15, 96},       {SDLK_SCROLLOCK, 70}, {SDLK_MODE, 99}, {SDLK_LSUPER, 91},
      {SDLK_SYSREQ, 117},   {SDLK_BREAK, 118}, {SDLK_MENU, 93},    {SDLK_CLEAR, 0},
      {SDLK_EURO, 0},       {SDLK_WORLD_5, 0}, {-1, 0},            {323, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sdl_scancode_of(c.sym), c.scancode) << c.sym;
}

TEST_F(SdlInput, TapHoldAndRepress) {
  key(true, SDLK_a);
  key(false, SDLK_a);
  EXPECT_EQ(read()[30], 2);   // a tap between two reads: pressed, not down
  EXPECT_EQ(read()[30], 0);

  key(true, SDLK_a);
  EXPECT_EQ(read()[30], 3);
  key(true, SDLK_a);          // SDL's own repeat: no new press
  EXPECT_EQ(read()[30], 1);
  EXPECT_EQ(read()[30], 1);
  key(false, SDLK_a);         // released and pressed again after its press was read
  key(true, SDLK_a);
  EXPECT_EQ(read()[30], 1);
  key(false, SDLK_a);
  EXPECT_EQ(read()[30], 0);
}

TEST_F(SdlInput, CombinedModifierKeys) {
  key(true, SDLK_RSHIFT);
  key(true, SDLK_LALT);
  key(true, SDLK_RCTRL);
  std::vector<int32_t> k = read();
  EXPECT_EQ(k[54], 3);
  EXPECT_EQ(k[97], 3);
  EXPECT_EQ(k[98], 3);
  EXPECT_EQ(k[56], 3);
  EXPECT_EQ(k[101], 3);
  EXPECT_EQ(k[29], 3);
}

// As Alt+F4 is still F4, Alt+Return is still Return to the keyboard update,
// which then reads it as neither Enter nor Alt (test_input_update.cpp).
TEST_F(SdlInput, AltReturnTogglesOncePerPressAndIsStillReturn) {
  ASSERT_EQ(gfx_sdl.windowed, -1);
  key(true, SDLK_LALT, KMOD_LALT);
  key(true, SDLK_RETURN, KMOD_LALT, 13);
  key(true, SDLK_RETURN, KMOD_LALT, 13);   // SDL's repeat of the held keys
  key(true, SDLK_RETURN, KMOD_LALT, 13);
  std::vector<int32_t> k = read();
  EXPECT_EQ(gfx_sdl.windowed, 0);          // toggled once, not three times
  EXPECT_EQ(k[28], 3);
  EXPECT_EQ(k[56], 3);
  key(false, SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(read()[28], 0);

  key(true, SDLK_RETURN, KMOD_LALT, 13);   // a second press toggles back
  key(false, SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(read()[28], 2);
  EXPECT_EQ(gfx_sdl.windowed, -1);

  key(false, SDLK_LALT);                   // a plain Return toggles nothing
  key(true, SDLK_RETURN, 0, 13);
  EXPECT_EQ(read()[28], 3);
  EXPECT_EQ(gfx_sdl.windowed, -1);
}

TEST_F(SdlInput, AltF4AsksToQuitAndIsStillF4) {
  key(true, SDLK_F4, KMOD_RALT);
  EXPECT_EQ(read()[62], 3);
  EXPECT_TRUE(getquitflag());
}

TEST_F(SdlInput, QuitEvent) {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
  read();
  EXPECT_TRUE(getquitflag());
}

TEST_F(SdlInput, ScrollLockToggleIsTrackedFromPresses) {
  key(true, SDLK_SCROLLOCK);
  key(true, SDLK_SCROLLOCK);   // a repeat does not toggle again
  key(false, SDLK_SCROLLOCK);
  EXPECT_EQ(read()[70], 3);    // on: reads as held, with its press
  EXPECT_EQ(read()[70], 1);
  key(true, SDLK_SCROLLOCK);
  key(false, SDLK_SCROLLOCK);
  EXPECT_EQ(read()[70], 2);    // off
  EXPECT_EQ(read()[70], 0);
}

TEST_F(SdlInput, TypedTextIsDeliveredInBufferSizedPieces) {
  for (int i = 0; i < 40; ++i) key(true, SDLK_a, 0, 'a' + i % 26);
  key(true, SDLK_CLEAR, 0, '#');   // a key without a scancode still types
  read();
  std::string all;
  for (int i = 0; i < 40; ++i) all += static_cast<char>('a' + i % 26);
  all += '#';
  EXPECT_EQ(text(), all.substr(0, 31));   // 64 bytes: 31 characters
  EXPECT_EQ(text(), all.substr(31));
  EXPECT_EQ(text(), "");

  // More than 127 pending: the oldest 126 stay, then the new character.
  // (SDL's queue holds fewer than 128 events: two batches.)
  for (int i = 0; i < 100; ++i) key(true, SDLK_b, 0, 'b');
  read();
  for (int i = 0; i < 30; ++i) key(true, SDLK_b, 0, 'b');
  key(true, SDLK_c, 0, 'c');
  read();
  std::u16string pending = sdl_pending_text();
  EXPECT_EQ(pending.size(), 127u);
  EXPECT_EQ(pending.back(), u'c');
}

TEST_F(SdlInput, MouseClicksAndWheel) {
  button(true, 1);
  button(false, 1);
  button(true, 3);
  for (int i = 0; i < 3; ++i) button(true, 4);
  button(true, 5);
  io_waitprocessing();
  int32_t x, y, wheel, buttons, clicks;
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(wheel, 240);
  EXPECT_EQ(clicks, 1 | 2);    // left and right; the wheel is no button
  EXPECT_EQ(buttons & 3, 3);   // a click shorter than a frame reads as held
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(wheel, 240);       // never reset
}

TEST_F(SdlInput, MouseRectBoundsAndRelease) {
  io_mouserect(0, 319, 0, 199);
  EXPECT_TRUE(sdl_mouse_clipped());
  int32_t b[4];
  sdl_clip_bounds(b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 639);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 399);
  io_setmouse(10, 20);   // while confined only the game's pointer moves
  int32_t x, y, wheel, buttons, clicks;
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  io_mouserect(-1, -1, -1, -1);
  EXPECT_FALSE(sdl_mouse_clipped());
}

TEST_F(SdlInput, ResizeRequestInGamePixels) {
  gfx_set_resizable(-1, 0, 0);
  SDL_Event ev{};
  ev.type = SDL_VIDEORESIZE;
  ev.resize.w = 641;
  ev.resize.h = 401;
  SDL_PushEvent(&ev);
  read();
  EXPECT_EQ(gfx_sdl.resize_request, (XYPair{321, 201}));
  EXPECT_EQ(gfx_sdl.resize_requested, -1);
}

TEST_F(SdlInput, DebugLinesWhileDebuggingIo) {
  LogCapture log;
  debugging_io = -1;
  key(true, SDLK_a, 0, 'a');
  read();
  text();
  debugging_io = 0;
  EXPECT_TRUE(log.contains("SDL_KEYDOWN 97 -> scan=30 (A) char=97 prev_keystate=0")) << log.text();
  EXPECT_TRUE(log.contains("io_sdl_keybits returning:  key[30](A)=3"));
  EXPECT_TRUE(log.contains("io_sdl_textinput: a"));
}

TEST(SdlJoystick, ConversionsAndMissingDevices) {
  struct {
    int in, out;
  } axes[] = {{-32768, -1000}, {-32767, -1000}, {-32766, -999}, {0, 0}, {16384, 500}, {32767, 1000}};
  for (auto c : axes) EXPECT_EQ(sdl_axis_to_range(c.in), c.out) << c.in;
  EXPECT_EQ(sdl_hat_to_bits(SDL_HAT_LEFT), 1);
  EXPECT_EQ(sdl_hat_to_bits(SDL_HAT_RIGHTDOWN), 2 | 8);
  EXPECT_EQ(sdl_hat_to_bits(SDL_HAT_UP), 4);
  IOJoystickState state;
  EXPECT_EQ(io_sdl_get_joystick_state(8, &state), 1);
  EXPECT_EQ(io_sdl_get_joystick_state(-1, &state), 1);
  EXPECT_EQ(io_sdl_get_joystick_state(0, &state), 1);   // none attached (or SDL not running)
  EXPECT_EQ(state.info, nullptr);
}

}  // namespace
