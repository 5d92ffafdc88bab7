// What the input files of the SDL back end share (keys and text,
// joysticks). It does not include SDL: key events are passed as SDL's
// numbers.
#pragma once
#include <cstdint>

struct IOJoystickState;

// ---- Keyboard and text (gfx_sdl_keys.cpp) ----------------------------------------------

// The system's scancode of an SDL key code (SDLKey 0..322); 0 for keys the
// system ignores and for codes outside the table.
int32_t sdl_scancode_of(int32_t sym);
// An SDL key-down / key-up event: sym, modifier bits, Unicode character.
void gfx_sdl_key_down(int32_t sym, int32_t mod, int32_t unicode);
void gfx_sdl_key_up(int32_t sym);
// The io_keybits, io_enable_textinput and io_textinput slots.
void io_sdl_keybits(int32_t keys[128]);
void io_sdl_enable_textinput(int32_t enable);
void io_sdl_textinput(char16_t* buffer, int32_t buffer_bytes);
char* io_sdl_get_clipboard_text();
void io_sdl_set_clipboard_text(const char* text);

// ---- Joysticks (gfx_sdl_joystick.cpp) -------------------------------------------------------

// -1 opened now, 0 already open, 1 not available.
int32_t io_sdl_open_joystick(int32_t joynum);
int32_t io_sdl_get_joystick_state(int32_t joynum, IOJoystickState* state);
// An SDL axis value (-32768..32767) as -1000..1000.
int32_t sdl_axis_to_range(int32_t value);
// SDL hat bits (up 1, right 2, down 4, left 8) as the system's (left 1,
// right 2, up 4, down 8).
int32_t sdl_hat_to_bits(int32_t hat);
// Forgets handles that SDL closed with its joystick subsystem: their
// instance ids become -1 and the next read reopens them.
void sdl_forget_closed_joysticks();
