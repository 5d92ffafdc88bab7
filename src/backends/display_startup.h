// Starting the display and input layer, the command-line options of this
// layer, and the window title. (The options "gfx", "w", "windowed", "f" and
// "fullscreen" are the back-end choice's: backend_option_handler in
// backends/backend_choice.h.)
#pragma once
#include <cstdint>
#include <string>

// ---- Flags the options and the start-up set -----------------------------------------------

extern int32_t native_text_input_disabled;  // typed text built from key presses
extern int32_t native_text_input_chosen;    // one of the two text-input options was given
extern int32_t joysticks_disabled;          // "-nojoy"
extern int32_t numpad_remap;                // -1 at start; "-nonumpad", the fb back end clear it
extern int32_t debugging_io;                // verbose input and resolution logging
// Why the recording that "-replayinput" named is not being replayed (the
// file unreadable, its header refused); empty when it is, or none was named.
extern std::string replay_option_refusal;
// The message "-replayinput" has for the user when its file is not readable,
// shown once every option is read (by then an unattended run is known, and
// it ends with the reason instead of waiting at a terminal for Enter);
// empty when there is none.
extern std::string replay_option_notice;
// (The frame-rate overlay's mode: overlay_state.fps_mode in gfx/primitives.h.
// showkeys, showmouse, recordoverlays, overlays_enabled, logslow, maxfps:
// backends/presentation.h; use_speed_control: core/needs_backends.h; the GIF
// frame rate giffps and headless: core/needs_backends.h.)

// ---- Start-up ------------------------------------------------------------------------------

// Once, after the resolution and zoom are known: the graphics layer, the
// first back end that works, finish_gfx_init; then the display is up.
void start_display();
// After every back-end initialisation (start-up and every switch).
void finish_gfx_init();
// The option handler of this layer (options without their dashes): the
// number of command-line words used (0 not mine, 1, or 2 with the value).
int allgfx_option_handler(const std::string& option, const std::string& value);

// Remembers the title and gives it to the back end; a back-end switch gives
// the remembered one again.
void setwindowtitle(const std::string& title);
extern std::string remembered_window_title;

// The display start-up of the program: the back end preferred by
// "gfx.backend" (called by start-up before the command line), and after the
// command line the resolution, zoom, display, window title and unlocked
// resizing.
void prefer_configured_gfx_backend();
void start_display_from_settings();

// Whether the display has a window someone can close or type into: not for
// a back end without a window, nor for SDL's "dummy" video driver (tests
// and CI), where waiting for a key would wait for ever.
bool display_has_window();
