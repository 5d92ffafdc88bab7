// The tests' resets, setters and observers of the display, input and audio
// modules' state: each puts a module back to how the program starts, gives
// it a fake clock or fake devices, or reads back what only a test asks for.
// The program itself never needs them.
#pragma once
#include <cstdint>
#include <optional>

#include "backends/fbwin/fbwin.h"
#include "backends/pacing.h"

// ---- Back-end choice, display start-up, window settings ---------------------------------

// Back to the start-up state: the initial try order, nothing loaded.
void reset_backend_choice();
// Back to the start-up state of the flags of backends/display_startup.h.
void reset_display_startup();
// Back to the start-up state of backends/window_settings.h.
void reset_window_settings();

// ---- Presentation, pacing, screenshots, interruptions -----------------------------------

// Back to the start-up state of everything in backends/presentation.h.
void reset_presentation_state();
// Replaces the clock and the sleep that pacing uses; null gives back the
// real ones (timer_seconds and a real sleep).
void set_pacing_clock(PacingClock clock, PacingSleep sleep);
// Back to the start-up state, with the real clock.
void reset_pacing_state();
// Settings forgotten, screenshot_dir emptied.
void reset_screenshot_settings();
// Everything in backends/interrupt.h back to the start-up state, default hooks.
void reset_interrupt_state();

// ---- Input ------------------------------------------------------------------------------

// Both instances as constructed (no bindings), the layout not read.
void reset_input_state();
// Back to the start-up state of the words of backends/input_update.h.
void reset_input_update();
// Closes any open recording without a message and forgets it.
void reset_input_recording();
// The record zeroed, the wheel and focus memory forgotten, the cursor state
// back to -2 and the re-confinement state cleared.
void reset_mouse_state();

// ---- The framebuffer back end and its window library ------------------------------------

// Back to program start, display and input halves (the screen must be closed).
void reset_gfx_fb_state();
// The input half alone.
void reset_gfx_fb_input_state();
// Holds a key down (or lets it go) on top of the real keyboard.
void fbwin_test_set_key_down(int32_t scancode, bool down);
void fbwin_test_set_key_state(FbwinKey key, FbwinKeyState state);
// The pointer as the library reports it (nullopt: not over the window).
void fbwin_test_set_mouse(std::optional<FbwinMouse> mouse);
// A joystick as the library reports it (nullopt: gone).
void fbwin_test_set_joystick(int32_t n, std::optional<FbwinJoystick> joystick);
// Drops the input side's overrides and empties the queues.
void fbwin_reset_input_tests();
// Drops every test override (modes too) and empties the queues.
void fbwin_test_reset();
// The palette entry as the library holds it, 0xRRGGBB.
uint32_t fbwin_palette_entry(int32_t index);

// ---- The SDL back end -------------------------------------------------------------------

// Back to program start (SDL must be closed).
void reset_gfx_sdl_state();
// The colour at (x, y) of the screen surface as 0xRRGGBB; false without a
// screen or outside it.
bool gfx_sdl_screen_pixel(int x, int y, uint32_t& rgb);
// Back to program start: key words, text, mouse and joystick records; the
// first two are its parts.
void reset_sdl_keyboard_state();
void reset_sdl_joysticks();
void reset_sdl_input_state();
// The confinement bounds in window pixels (x min, x max, y min, y max).
void sdl_clip_bounds(int32_t bounds[4]);

// ---- Audio ------------------------------------------------------------------------------

// Closes the audio when open and puts the music state back to how the
// program starts.
void reset_music_state();
// Closes the sound side and puts its state back to how the program starts.
void reset_sound_state();
