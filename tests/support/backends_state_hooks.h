// The tests' resets, setters and observers of the display, input and audio
// modules' state: each puts a module back to how the program starts, gives
// it a fake clock or fake devices, or reads back what only a test asks for.
// The program itself never needs them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// Typed text back to the start-up state: the warning about text input
// not being enabled shows again.
void reset_textinput_state();
// Whether the input polling thread runs, and the passes it has made since
// it was started.
bool polling_thread_running();
int64_t polling_thread_pass_count();
// Closes any open recording without a message and forgets it.
void reset_input_recording();
// The map world's own services back in map_mouse_services.
void reset_map_mouse_services();
// The default prompts, help viewer and file browser back in
// input_menu_services.
void reset_input_menu_services();
// Forgets the generic io_mousebits' buttons of the previous call.
namespace gfxio_default {
void reset_mousebits_state();
}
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
// Replaces the mode list SDL gives (nullopt: SDL's again).
void fbwin_test_set_modes(std::optional<std::vector<XYPair>> modes);
// Puts an event at the end of the queue.
void fbwin_test_push_event(const FbwinEvent& event);
// A close request in the key buffer, as the window's close button gives.
void fbwin_test_push_close_request();
// The window's title, whether the open screen is full screen, the pointer's
// visibility and confinement, and where the pointer was last set.
std::string fbwin_title();
bool fbwin_is_fullscreen();
bool fbwin_cursor_shown();
bool fbwin_mouse_confined();
XYPair fbwin_last_warp();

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
// Whether the pointer is confined.
bool sdl_mouse_clipped();
// The typed text not yet read.
std::u16string sdl_pending_text();
// The screen's depth in bits (0 without a screen).
int gfx_sdl_screen_bpp();

// ---- Audio ------------------------------------------------------------------------------

// Closes the audio when open and puts the music state back to how the
// program starts.
void reset_music_state();
// Closes the sound side and puts its state back to how the program starts.
void reset_sound_state();
// The number of streams in the registry of guarded SDL streams.
int safe_rwops_count();
