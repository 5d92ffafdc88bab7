// What the core, storage and graphics libraries ask of the display, input and
// audio back ends (src/backends). The back-end library defines all of this;
// the lower libraries include this header instead of the back ends' own.
//
// Key codes: 0..127 keyboard scancodes, 128..163 gamepad codes, -1..-9 control
// codes resolved through the key bindings (-2 up, -3 down, -4 left/decrease,
// -5 right/increase, -6 use, -7 menu, -9 cancel). Key bits: bit 0 held,
// bit 1 new press or auto-repeat this tick, bit 2 new press only; a value
// above 1 therefore means "pressed this tick".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_gfx.h"
#include "core/xypair.h"

struct InputState;

// ---- Keys -------------------------------------------------------------------

// The key bits of a code for players 1..4 together, with the default repeat.
int keyval(int code);
// True when the code has a new press or a repeat for any of players 1..4 with
// `rate` ms as both the repeat wait and the repeat rate.
bool sluggish_keyval(int code, int rate);
// How many steps a value field moves this tick for a held key: the normal
// repeat for the first 1.7 s, then growing from min_step towards max_step.
int accelerated_keyrepeat(int code, int max_step, int min_step);
// Ctrl+Insert, Shift+Delete or Ctrl+C pressed this tick.
bool copy_keychord();
// The text typed during the current tick (text input must be enabled).
std::string getinputtext();
// The per-tick input update; afterwards keyval reports this tick's bits.
// Callers that read typed text this tick pass true.
void setkeys(bool enable_textinput = false);
// Presents the current page and polls until some key's bits reach
// `threshold`; returns that code (1 = ESC), or 200 when stop_on_resize is set
// and the window was resized. With update_again, one more setkeys follows.
// The error screen and notification use (false, 4, true): only a new press.
// Nobody can answer a wait for a key (then it logs, prints to stderr and
// returns 0 at once): under "-autotest", or with no window and no replay.
int wait_for_any_key(bool stop_on_resize, int threshold, bool update_again);
// Set by "-autotest": the run is driven by a script, never by a person.
extern bool autotest_mode;
// Set by a back end whose keys come from a script rather than a person (a
// test's back end): its waits read those keys as usual.
extern bool scripted_key_input;
// True when a modal wait would wait for ever: the rule above.
bool modal_waits_unattended();
// Returns once no key is held.
void wait_for_all_keys_released();
// Display name of a gamepad or keyboard button code ("${B" codes).
std::string get_buttonname_code(int code);

// The input key arrays: one key word and a held time per key.
class KeyArray {
 public:
  virtual ~KeyArray() = default;
  virtual bool is_arrow_key(int index) const = 0;
  virtual int keyval(int index, int repeat_wait, int repeat_rate, InputState* state,
                     int32_t* longest_held) = 0;
  virtual int anykey(int player, InputState* state, int32_t* longest_held) = 0;

  std::vector<int32_t> keys;
  std::vector<int32_t> key_down_ms;
  int32_t arrow_key_down_ms = 0;   // longest held time among the direction keys
  // Non-zero for a key that was held when a screen ended (absorb_held_keys):
  // it reads as up until it is released or pressed anew.
  std::vector<uint8_t> held_over;
};

// One key binding of a player.
struct Keybind {
  int32_t scancode = 0;   // 1..163
  int32_t control = 0;    // the control code -2..-9 it produces
  int32_t disabled = 0;   // non-zero: takes no part in control-code resolution
};
// A player's (1..4) bindings in the active input state.
std::vector<Keybind>* get_keymap(int player);
void set_keymap(int player, const std::vector<Keybind>& keymap);
// Player 1's bindings become those of debug and tool screens: the defaults,
// with Ctrl and Alt left to act as modifiers only.
void debug_screen_keymap();

// ---- Mouse --------------------------------------------------------------------

// The one mouse record, refreshed once per tick by setkeys. Button masks have
// bit n for button n (bit 0 left, bit 1 right, bit 2 middle).
struct MouseInfo {
  int32_t x = 0, y = 0;
  int32_t lastx = 0, lasty = 0;
  int32_t moved = 0;
  int32_t movedist = 0;
  int32_t active = 0;
  int32_t clicks = 0;        // went down since the previous tick
  int32_t buttons = 0;       // down now
  int32_t release = 0;       // went up this tick
  int32_t lastbuttons = 0;
  int32_t wheel = 0;
  int32_t wheel_delta = 0;
  int32_t wheel_clicks = 0;  // notches moved this tick
  int32_t dragging = 0;
  int32_t drag_dist = 0;
  int32_t clickstart_x = 0, clickstart_y = 0;
  int32_t left_click_age = 0;
};
MouseInfo* readmousestate();
// -1 show, 0 hide, -2 the back end's default.
int getcursorvisibility();
void setcursorvisibility(int state);
void show_cursor_now();

// ---- Quit request -------------------------------------------------------------

// True once the user asked to close the window (or PostTerminateSignal ran).
bool getquitflag();
// Raises the close request; the main loop then quits the game.
void PostTerminateSignal();

// ---- Pages, presentation and frame pacing ------------------------------------

// Depth of video pages, 8 or 32.
extern int32_t vpage_bitdepth;
// A new video page in the first free slot; negative sizes mean the game
// resolution, a negative depth vpage_bitdepth.
int allocatepage(int width = -1, int height = -1, int bitdepth = -1);
void switch_to_32bit_vpages();
void switch_to_8bit_vpages();
// The game resolution, the size of new pages; 320 x 200 until changed.
XYPair get_resolution();

// Presents a video page; with skippable, frame skipping may drop it.
void setvispage(int page, bool skippable = true);
// The last page given to setvispage; -1 before the first (screenshots read it).
extern int32_t last_vispage;
// The page whose presentation frame skipping postponed, or -1 (fades show it
// before they start).
extern int32_t pending_vispage;
// A postponed page that is shown late was already counted as a frame: this
// takes that count back out of the frame-rate meters.
void uncount_skipped_frame();
// Deadlines of the next tick (flip_ms 0 = the same as tick_ms).
void setwait(double tick_ms, double flip_ms = 0);
void setvis_deadline();                  // setwait with the standard 16.67 ms tick
void setvis_deadline_ms(double tick_ms);
// The scheduled time of the frame being presented (the deadline setwait set
// last), in seconds of pacing_now's clock; screen recording times frames by it.
double frame_deadline();
double pacing_now();
// Frame pacing on (-1), or off (0, "-runfast": every tick lasts 0.001 ms).
extern int32_t use_speed_control;
// Frame pacing off for the whole run, as "-runfast" and "-autotest" ask: the
// end of a replay, which turns pacing back on otherwise, leaves it off.
void run_without_speed_control();
// The frame-skip test of presentation: true when this frame is to be
// dropped to keep pace. update_fps_counter counts a frame for the frame-rate
// meters: kind -1 a skipped one, anything else a presented one.
bool should_skip_frame();
void update_fps_counter(int kind);
// Waits for the deadline set by setwait; true when a redraw is due.
bool dowait();
// The number of dowait calls so far.
int get_tickcount();
// Milliseconds per sprite-animation tick, clamped to 5..200; 55 at start.
void set_animation_framerate(int ms);
int get_animation_framerate();

// Resizing of the window and the game resolution.
void lock_resolution();
void unlock_resolution(int min_width, int min_height);
void set_resolution(int width, int height);
bool resolution_unlocked();
// Asks the back end for its window state; false when it cannot tell.
bool try_get_fullscreen(bool& fullscreen);

// The on-screen overlay message, shown until now + seconds.
void show_overlay_message(const std::string& text, double seconds);
// Frame-rate cap of screen recording; 0 or less = no cap. 30 at start.
extern int giffps;
// Folder for screenshots; empty = the current folder.
extern std::string screenshot_dir;
// Logs a non-empty message at `level` and shows it for 3 seconds, then closes
// an open input recording.
void stop_recording_input(const std::string& message = "", int level = 5);

// ---- Palettes (256-entry RGBcolor arrays) -----------------------------------

// The palette becomes the drawing and the display palette.
void setpal(const RGBcolor pal[256]);
// The palette becomes the drawing palette only; the screen keeps its colours.
void setdrawpalette(const RGBcolor pal[256]);
// A solid-colour screen flash.
void setpal_solid(RGBcolor colour);
// Ends a palette override begun by the graphics layer.
void restore_post_flash_palette();
// -1 while the display shows its palette, 0 while a solid flash shows.
extern int32_t palette_normal;
extern RGBcolor flash_colour;
// Set when the display palette changes; presenting a page clears it.
extern bool palette_changed;

// ---- The back end itself ----------------------------------------------------------

// Name of the current display back end, empty when none is loaded.
extern std::string gfxbackend;
// Set while a call into the back end made under the GFX_ENTER guard runs.
extern bool gfx_entered;
// The display back end has no window.
extern bool headless;
// What the back ends drop when the graphics layer closes (restoremode), in
// this order: the input polling thread is stopped and waited for, a page
// whose presentation was skipped is forgotten, the cached gamepad-layout
// choice and the back end's cached settings are forgotten, and the default
// joystick bindings of players 1..4 are reset.
void backends_forget_on_close();

// 256 colours followed by the ownership word: non-zero when the back end
// allocated the palette and gfx_paletteDestroy must free it.
struct BackendPalette {
  RGBcolor col[256];
  int32_t owned = 0;
};

// Slots of the back-end function table that the graphics layer calls. Slots
// without a back end behind them fail (non-zero or -1) or do nothing.
extern void (*gfx_close)();
extern int (*gfx_present)(Surface* page, BackendPalette* palette);
extern void (*gfx_setpal)(const RGBcolor pal[256]);
extern void (*gfx_windowtitle)(const char* title);
extern void (*gfx_printchar)(int32_t ch, int32_t x, int32_t y, int32_t colour);  // may be null
extern void (*io_setmouse)(int32_t x, int32_t y);
extern void (*io_mouserect)(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
extern char* (*io_get_clipboard_text)();   // caller frees with free(); null = none
extern void (*io_set_clipboard_text)(const char* utf8_text);

// Surface slots: 0 on success.
extern int (*gfx_surfaceCreate)(int32_t width, int32_t height, int32_t format, int32_t usage,
                                Surface** out);
extern int (*gfx_surfaceCreateView)(Surface* base, int32_t x, int32_t y, int32_t width,
                                    int32_t height, Surface** out);
extern int (*gfx_surfaceCreatePixelsView)(void* pixels, int32_t width, int32_t height,
                                          int32_t pitch, int32_t format, Surface** out);
extern int (*gfx_surfaceCreateFrameView)(Frame* frame, Surface** out);
// Drops one reference and nulls the holder; -1 for a null holder address.
extern int (*gfx_surfaceDestroy)(Surface** holder);
extern Surface* (*gfx_surfaceReference)(Surface* surface);
extern int (*gfx_surfaceFill)(int32_t colour, const SurfaceRect* rect, Surface* surface);
extern int (*gfx_surfaceFillAlpha)(RGBcolor colour, double opacity, const SurfaceRect* rect,
                                   Surface* surface);
extern int (*gfx_surfaceCopy)(const SurfaceRect* srcrect, Surface* src, const RGBcolor* palette,
                              Palette16* pal16, const SurfaceRect* destrect, Surface* dest,
                              const DrawOptions* opts);
// Frees the palette only when its ownership word is non-zero; nulls the holder.
extern void (*gfx_paletteDestroy)(BackendPalette** holder);

// ---- Text markup ----------------------------------------------------------------

// "${KB" + code + "}" + text + "${KB-1}": the text drawn as a key button.
std::string bind_key_markup(const std::string& text, int code);
// The same; for an empty text only the opening "${KB" + code + "}".
std::string bind_key_markup_if(int code, const std::string& text);

// ---- Errors -------------------------------------------------------------------------

// Whether an error of this level is shown to the player: levels above 5
// always, levels 2..5 when the game's debug-mode option is on.
bool should_show_error(int level);
