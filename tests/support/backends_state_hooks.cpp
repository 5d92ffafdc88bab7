/*
 * Puts the display, input and audio globals back to fixed start values by assigning them directly,
 * plants fake devices for the window library and reads state back. Larger resets are built from
 * smaller ones: the framebuffer reset runs its input half and then fbwin_test_reset, and the SDL
 * input reset runs the keyboard and joystick resets first. Where a module holds something open,
 * such as a recording, a joystick or the audio, it is closed before the record that describes it
 * is overwritten. Most setters store into an override that stays in force until a reset drops it.
 */
#include "support/backends_state_hooks.h"

#include <cstring>
#include <mutex>

#include "backends/audio.h"
#include "backends/backend_choice.h"
#include "backends/backend_choice_state.h"
#include "backends/display_startup.h"
#include "backends/gfxio_defaults_state.h"
#include "backends/fb/gfx_fb.h"
#include "backends/fb/gfx_fb_input_state.h"
#include "backends/fb/gfx_fb_internal.h"
#include "backends/fbwin/fbwin_internal.h"
#include "backends/fbwin/fbwin_state.h"
#include "backends/input_record.h"
#include "backends/input_replay_controls_state.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/interrupt.h"
#include "backends/map_mouse_state.h"
#include "backends/mouse.h"
#include "backends/mouse_state.h"
#include "backends/pacing_state.h"
#include "backends/polling_thread_state.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "backends/screenshots.h"
#include "backends/sdl/audio_rwops_state.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "backends/sdl/gfx_sdl.h"
#include "backends/sdl/gfx_sdl_input_state.h"
#include "backends/sdl/gfx_sdl_internal.h"
#include "backends/sdl/sfx_sdl_state.h"
#include "backends/sfx.h"
#include "backends/textinput.h"
#include "backends/window_settings.h"
#include "backends/window_settings_state.h"
#include "core/needs_backends.h"
#include "core/timers.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "storage/filelayer.h"
#include "storage/settings.h"

// ---- Back-end choice, display start-up, window settings ---------------------------------

void reset_backend_choice() {
  using namespace backend_choice_state;
  // Runs first, while the records still hold their dylib pointers; the loop below nulls them.
  unload_current_gfx_backend();
  // The whole list is assigned, not just reordered, so a shortened list gets its three entries
  // back and the loop reaches each record.
  gfx_backends = {&directx_backend, &sdl_backend, &fb_backend};
  for (GfxBackendInfo* rec : gfx_backends) rec->dylib = nullptr;
  directx_backend.wantpollingthread = 0;
  gfx_backend_library_dir.clear();
  wantpollingthread = false;
}

void reset_display_startup() {
  native_text_input_disabled = 0;
  native_text_input_chosen = 0;
  joysticks_disabled = 0;
  numpad_remap = -1;
  debugging_io = 0;
  overlay_state.fps_mode = 0;
  headless = false;
  remembered_window_title.clear();
}

void reset_window_settings() {
  using namespace window_settings_state;
  resolution = {320, 200};
  vpage_bitdepth = 8;
  min_resolution = {0, 0};
  resizing_unlocked = 0;
  window_resizable = 0;
  gfx_zoom = 2;
  display_is_up = 0;
  zoom_set_on_commandline = false;
  fullscreen_set_on_commandline = false;
  user_toggled_fullscreen = 0;
  shared_fullscreen_setting = false;
  share_fullscreen_with_next_game = false;
  fullscreen_settings_file.clear();
}

// ---- Presentation, pacing, screenshots, interruptions -----------------------------------

void reset_presentation_state() {
  showmouse = 0;
  showkeys = 0;
  recordoverlays = 0;
  overlays_enabled = -1;
  logslow = 0;
  setvispage_count = 0;
  last_vispage = -1;
  pending_vispage = -1;
  maxfps = 60;
  requested_fps = 0;
  last_shown_frame_time = 0;
  fps_meters = FpsMeters{};
}

void set_pacing_clock(PacingClock clock, PacingSleep sleep) {
  using namespace pacing_state;
  // Each argument falls back on its own, so a test can fake the clock and keep the real sleep, or
  // the reverse.
  pacing_clock = clock ? clock : timer_seconds;
  pacing_sleep = sleep ? sleep : real_sleep;
}

void reset_pacing_state() {
  speedcontrol = 55;
  speed_multiplier = 1.0;
  // Deadlines measured on one clock mean nothing on another, so they are cleared in the same reset
  // that brings the real clock back.
  dowait_deadline = 0;
  flip_deadline = 0;
  tickcount = 0;
  tick_parity = 0;
  use_speed_control = -1;
  run_speed_control = -1;
  set_pacing_clock(nullptr, nullptr);
}

void reset_screenshot_settings() {
  screenshot_settings_read = 0;
  screenshot_ext = ".png";
  backend_screenshots_allowed = -1;
  screenshot_dir.clear();
}

void reset_interrupt_state() {
  temp_screenshots.clear();
  screenshots_taken = 0;
  last_screenshot_name.clear();
  unwritten_screenshot.clear();
  interrupt_check_state = InterruptCheckState{};
  ignore_next_interruption = 0;
  interrupt_hooks = InterruptHooks{};
}

// ---- Input ------------------------------------------------------------------------------

void reset_input_state() {
  // The list holds addresses because a list of the records themselves would hold const copies, and
  // the two globals would stay as they were.
  for (InputState* st : {&real_input, &replay_input}) {
    // Assigning a fresh record keeps the vectors' storage behaviour simple and
    // gives exactly the constructed state.
    *st = InputState{};
  }
  gamepad_layout = -2;
}

void reset_input_update() {
  textinput_enabled = 0;
  last_setkeys_time = 0;
  in_live_reload_check = 0;
}

void reset_textinput_state() { text_warned = 0; }

// joinable() holds from the start of the thread until it is joined or detached, so a thread whose
// function has already returned still counts until then.
bool polling_thread_running() { return polling_thread_state::holder.thread.joinable(); }

int64_t polling_thread_pass_count() { return polling_thread_state::passes.load(); }

void reset_input_recording() {
  // The file is closed before the handle becomes -1; the other way round the handle would be lost
  // and the file would stay open.
  if (recording_open()) file_close(input_recording.file);
  input_recording.file = -1;
  input_recording.active = 0;
  input_recording.paused = 0;
  input_recording.tick = -1;
  input_recording.last = KeyboardState();
}

void reset_map_mouse_services() { map_mouse_services = map_mouse_state::kMapWorld; }

void reset_input_menu_services() {
  input_menu_services = input_replay_controls_state::kDefaultServices;
}

void gfxio_default::reset_mousebits_state() { mousebits_state::buttons_at_last_call = 0; }

void reset_mouse_state() {
  using namespace mouse_state;
  mouse = MouseInfo{};
  prev_wheel = 0;
  focus_when_released = -1;
  cursor_visibility = -2;
  mouse_reconfine = MouseReconfineState{};
}

// ---- The framebuffer back end and its window library ------------------------------------

void reset_gfx_fb_state() {
  gfx_fb = GfxFbState{};
  reset_gfx_fb_input_state();
  fbwin_test_reset();
}

void reset_gfx_fb_input_state() {
  using namespace gfx_fb_input_state;
  fullscreen_toggle_pending = 0;
  // sizeof covers the whole table only while fb_eventkeys is a true array; turned into a pointer,
  // it would clear just a pointer's worth of bytes. The same goes for the other memset calls here.
  std::memset(fb_eventkeys, 0, sizeof fb_eventkeys);
  {
    // Typed text has its own mutex, and the inner braces release it before the remaining words are
    // reset.
    std::lock_guard<std::mutex> lock(inputtext_mutex);
    fb_inputtext.clear();
  }
  enter_was_down = 0;
  fb_mouse_pos = XYPair{0, 0};
  fb_mouse_wheel = fb_mouse_buttons = 0;
  mouse_visibility = -2;
  fb_mouse_clipped = 0;
  std::memset(clip_bounds, 0, sizeof clip_bounds);
  std::memset(fb_joy_seen, 0, sizeof fb_joy_seen);
  joy_id_counter = 0;
  for (JoystickInfo& info : fb_joyinfo) info = JoystickInfo{};
}

void fbwin_test_set_key_down(int32_t scancode, bool down) {
  using namespace fbwin_input_state;
  // Codes outside 1 to 127 are ignored without a message: 127 is stored, 0 and 128 are not. The
  // test also keeps a negative code from turning into a huge index in the cast.
  if (scancode > 0 && scancode < 128) test_down[static_cast<size_t>(scancode)] = down;
}

void fbwin_test_set_key_state(FbwinKey key, FbwinKeyState state) {
  using namespace fbwin_input_state;
  const size_t which = static_cast<size_t>(key);
  // A negative value would have become a huge size_t above, so this one comparison rejects both
  // ends.
  if (which < test_key_states.size()) test_key_states[which] = state;
}

void fbwin_test_set_mouse(std::optional<FbwinMouse> mouse) {
  using namespace fbwin_input_state;
  // The flag is kept apart from the value because nullopt is itself a fake answer, a pointer that
  // is not over the window. An empty test_mouse alone could not be told from having no override.
  mouse_overridden = true;
  test_mouse = mouse;
}

void fbwin_test_set_joystick(int32_t n, std::optional<FbwinJoystick> joystick) {
  using namespace fbwin_input_state;
  if (n < 0 || n >= kMaxJoysticks) return;
  // One flag for each joystick, so faking number 0 leaves the others as they were; an empty value
  // with the flag set means the joystick is gone.
  joystick_overridden[static_cast<size_t>(n)] = true;
  test_joysticks[static_cast<size_t>(n)] = joystick;
}

void fbwin_reset_input_tests() {
  using namespace fbwin_input_state;
  test_down.fill(false);
  // The elements are optionals, and an empty one means that no state is faked for that key.
  for (auto& s : test_key_states) s.reset();
  mouse_overridden = false;
  test_mouse.reset();
  joystick_overridden.fill(false);
  for (auto& j : test_joysticks) j.reset();
  fbwin_reset_input();
}

void fbwin_test_reset() {
  fbwin_screen_state::test_modes.reset();
  fbwin_reset_input_tests();
}

uint32_t fbwin_palette_entry(int32_t index) {
  // An index outside the palette gives 0, which is also what a black entry gives.
  if (index < 0 || index > 255) return 0;
  const SDL_Color& c = fbwin_screen_state::palette[static_cast<size_t>(index)];
  // Red ends up in the top byte: r 0x12, g 0x34 and b 0x56 give 0x123456.
  return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

void fbwin_test_set_modes(std::optional<std::vector<XYPair>> modes) {
  // An empty vector is not the same as nullopt: it is stored as an override that lists no modes.
  fbwin_screen_state::test_modes = std::move(modes);
}
void fbwin_test_push_event(const FbwinEvent& event) { fbwin_input_state::push_event(event); }
void fbwin_test_push_close_request() { fbwin_input_state::push_key(kFbwinCloseRequest); }

std::string fbwin_title() { return fbwin_screen_state::title; }
// The flag counts only while a screen is open, so a value left from an earlier screen does not
// show.
bool fbwin_is_fullscreen() { return fbwin_screen_open() && fbwin_screen_state::fullscreen_open; }
bool fbwin_cursor_shown() { return fbwin_screen_state::cursor_shown; }
bool fbwin_mouse_confined() { return fbwin_screen_state::confined; }
XYPair fbwin_last_warp() { return fbwin_screen_state::last_warp; }

// ---- The SDL back end -------------------------------------------------------------------

void reset_gfx_sdl_state() {
  gfx_sdl = GfxSdlState{};
  free_screenbuffer();
  // gfx_sdl_screen_pixel and gfx_sdl_screen_bpp test this pointer before following it, so null
  // makes them report that there is no screen.
  screensurface = nullptr;
  dest_rect = SDL_Rect{0, 0, 0, 0};
  std::memset(sdlpalette, 0, sizeof sdlpalette);
  sdl_windowtitle.clear();
  deferred_notification.clear();
  sdl_mouse_rect = SdlMouseRect{};
}

bool gfx_sdl_screen_pixel(int x, int y, uint32_t& rgb) {
  if (!screensurface || x < 0 || y < 0 || x >= screensurface->w || y >= screensurface->h) return false;
  const SDL_PixelFormat* fmt = screensurface->format;
  // Rows lie pitch bytes apart, which can be more than the width needs. With 4 bytes to a pixel
  // and a pitch of 1280, the pixel at (2, 3) starts at 3 * 1280 + 2 * 4 = 3848.
  const uint8_t* p = static_cast<const uint8_t*>(screensurface->pixels) + y * screensurface->pitch +
                     x * fmt->BytesPerPixel;
  uint32_t value = 0;
  switch (fmt->BytesPerPixel) {
    case 1: value = *p; break;
    case 2: value = *reinterpret_cast<const uint16_t*>(p); break;
    // Put together byte by byte, lowest first, so 0x56, 0x34, 0x12 gives 0x123456. A four-byte
    // read would take in part of the next pixel.
    case 3: value = p[0] | p[1] << 8 | p[2] << 16; break;
    default: value = *reinterpret_cast<const uint32_t*>(p); break;
  }
  uint8_t r = 0, g = 0, b = 0;
  // SDL turns the raw value into a colour through the surface's format, by palette for 8-bit
  // surfaces and by masks for the deeper ones, so callers get the same form at each depth.
  SDL_GetRGB(value, screensurface->format, &r, &g, &b);
  rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  return true;
}

void reset_sdl_keyboard_state() {
  using namespace sdl_keys_state;
  std::memset(sdl_keystate, 0, sizeof sdl_keystate);
  sdl_inputtext.clear();
  scroll_lock_on = false;
  scroll_lock_down = false;
}

void reset_sdl_joysticks() {
  using namespace sdl_joystick_state;
  for (int n = 0; n < kMaxJoysticks; ++n) {
    // The order of the tests matters: SDL is asked about joystick n only while its joystick
    // subsystem is up. After a shutdown the pointer is stale and must not be closed, only
    // forgotten below.
    if (sdl_joystick[n] && SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_JoystickOpened(n))
      SDL_JoystickClose(sdl_joystick[n]);
    sdl_joystick[n] = nullptr;
    sdl_joyinfo[n] = JoystickInfo{};
    joy_debug_text[n].clear();
  }
  joy_id_counter = 0;
}

void reset_sdl_input_state() {
  using namespace sdl_events_state;
  reset_sdl_keyboard_state();
  reset_sdl_joysticks();
  mouse_pos = last_real_pos = XYPair{0, 0};
  mouse_clipped = false;
  for (int32_t& b : clip_bounds) b = 0;
  mouse_clicks = 0;
  mouse_wheel = 0;
  sdl_mouse_rect = SdlMouseRect{};
}

// The parameter is really a pointer, so the caller must provide room for four values.
void sdl_clip_bounds(int32_t bounds[4]) {
  for (int i = 0; i < 4; ++i) bounds[i] = sdl_events_state::clip_bounds[i];
}

bool sdl_mouse_clipped() { return sdl_events_state::mouse_clipped; }

// Returns a copy and leaves the text pending, so looking at it does not use it up.
std::u16string sdl_pending_text() { return sdl_keys_state::sdl_inputtext; }

int gfx_sdl_screen_bpp() { return screensurface ? screensurface->format->BitsPerPixel : 0; }

// ---- Audio ------------------------------------------------------------------------------

void reset_music_state() {
  // Closing comes before the assignment, while music_state still describes what is open.
  music_close();
  music_state = MusicBackendState{};
  musicbackendinfo.clear();
  current_song = -1;
}

void reset_sound_state() {
  using namespace sfx_sdl_state;
  sound_close();
  // The slots are kept apart from the SoundState record, so the assignment below would not reach
  // their volumes.
  for (SoundSlot& s : slots) s.volume = 0;
  sound = SoundState{};
}

int safe_rwops_count() { return int(audio_rwops_state::wrapped_streams.size()); }
