// The keys that work on every screen, checked by every input update after
// the devices were read: the emergency exit and the close request, the
// engine settings, the debug-log viewer, GIF recording, the frame-rate
// display, the replay's own keys and fast forward, the macro key, the
// replay/record pause, the scaling keys and freeing a confined mouse.
#include <string>
#include <vector>

#include "backends/display_startup.h"
#include "backends/input_queries.h"
#include "backends/input_replay.h"
#include "backends/input_replay_controls.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/macros.h"
#include "backends/mouse.h"
#include "backends/needs_sliceedit.h"
#include "backends/input_record.h"
#include "backends/window_settings.h"
#include "backends/needs_game.h"
#include "backends/pacing.h"
#include "backends/quit_request.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/primitives.h"
#include "gfx/screen_recording.h"

namespace {

constexpr int sc1 = 2;
constexpr int scR = 19;
constexpr int scU = 22;
constexpr int scZ = 44;
constexpr int scB = 48;
constexpr int scF5 = 63;
constexpr int scF7 = 65;
constexpr int scF8 = 66;
constexpr int scBackquote = 41;
constexpr int scI = 23;
constexpr int scN = 49;

// The real keyboard of all players, whatever a replay feeds the game.
int real_bits(int code) { return player_keyval(code, 0, nullptr, 0, 0, true, true); }
bool held(int code) { return real_bits(code) > 0; }
bool pressed(int code) { return real_bits(code) > 1; }
bool newly_pressed(int code) { return (real_bits(code) & 4) != 0; }

// The keys the game itself sees, replayed ones during a replay.
bool current_pressed(int code) { return keyval(code) > 1; }
bool current_held(int code) { return keyval(code) > 0; }

void clear_real_key(int code) {
  if (code >= 0 && code < static_cast<int>(real_input.kb.keys.size())) real_input.kb.keys[size_t(code)] = 0;
}

// The debug log in the system's document viewer; the path is one argument
// of the viewer's own, never a command line for a shell.
void open_debug_log() {
  const std::string path = log_dir + "g_debug.txt";
  int error = 0;
  const int pid = os_spawn_process({"xdg-open", path}, "", "", error);
  if (pid < 0) {
    debug("Could not open " + path + " in a viewer");
    return;
  }
  os_reap_process_later(pid);
}

// Pause during a replay or a recording: both wait behind the notice, so
// that neither the replayed ticks nor the keys pressed meanwhile count.
void pause_replay_and_recording() {
  clear_real_key(scPause);
  const bool replay_held = hold_replay();
  const bool recording_held = recording_running();
  if (recording_held) suspend_input_recording();
  notification("Replaying/recording is PAUSED");
  if (replay_held) resume_replay();
  if (recording_held) resume_input_recording();
}

std::string scaling_message(const GfxSettings& s) {
  const int32_t zoom = s.words[GfxSettings::kUpscalerZoom];
  const bool upscaler = s.words[GfxSettings::kUpscaler] != 0;
  std::string text;
  if (s.words[GfxSettings::kBilinear]) {
    text = (upscaler || zoom < 1) ? "Bilinear " : "1/" + std::to_string(zoom) + " bilinear ";
  } else {
    text = "Nearest-neighbour ";
  }
  if (upscaler) text += "+ " + std::to_string(zoom) + "x upscaler ";
  return text + "scaling";
}

// Shift+1 held with U, B or Z: the upscaler, bilinear filtering and the
// upscaler's zoom; with R: whether the user may resize the window.
void scaling_keys() {
  if (!(current_held(scShift) && current_held(sc1))) return;
  const bool u = pressed(scU), b = pressed(scB), z = pressed(scZ);
  if ((u || b || z) && gfx_get_settings) {
    GfxSettings settings;
    gfx_get_settings(&settings);
    int32_t* w = settings.words;
    if (u) w[GfxSettings::kUpscaler] = w[GfxSettings::kUpscaler] ? 0 : -1;
    if (b) w[GfxSettings::kBilinear] = w[GfxSettings::kBilinear] ? 0 : -1;
    if (z) w[GfxSettings::kUpscalerZoom] = w[GfxSettings::kUpscalerZoom] % 4 + 1;
    if (gfx_set_settings) gfx_set_settings(&settings);
    GfxSettings now;
    gfx_get_settings(&now);
    show_overlay_message(scaling_message(now), 3.0);
  }
  if (current_pressed(scR)) {
    if (window_resizable) lock_resolution();
    else unlock_resolution(0, 0);
    show_overlay_message(std::string("Resizable resolution: ") + (window_resizable ? "YES" : "NO"),
                         3.0);
  }
}

// Scroll Lock lets go of a confined mouse until the next click confines it
// again (the mouse update's re-confinement).
void free_confined_mouse() {
  if (!current_pressed(scScrollLock) || !mouse_rect.active ||
      mouse_reconfine.reconfine_on_next_click || gfxbackend == "directx")
    return;
  clear_real_key(scScrollLock);
  mouse_confine_rect(-1, -1, -1, -1);
  mouse_reconfine.confine_wanted = true;
  ++mouse_reconfine.free_count;
  mouse_reconfine.reconfine_on_next_click = true;
}

}  // namespace

void check_global_keys() {
  const bool ctrl = held(scCtrl);
  const bool shift = held(scShift);

  if ((held(scPageUp) && held(scPageDown) && pressed(scEsc)) || getquitflag()) {
    setquitflag(true);
    exit_saving_settings(-1);
  }
  if (shift && held(scTab) && pressed(scF5)) fatal_error("User hit Tab-Shift-F5");
  if ((ctrl || shift) && newly_pressed(scF7)) engine_settings_menu();

  if (ctrl && shift) {
    if (newly_pressed(scI)) {
      debugging_io = debugging_io ? 0 : -1;
      if (gfx_setoption) gfx_setoption("input-debug", debugging_io ? "1" : "0");
      show_overlay_message(std::string("Gfx backend/Input debug logging ") + (debugging_io ? "ON" : "OFF"), 3.0);
    }
    if (newly_pressed(scN)) {
      numpad_remap = numpad_remap ? 0 : -1;
      show_overlay_message(std::string("Numpad remapping ") + (numpad_remap ? "ON" : "OFF"), 3.0);
    }
  }
  if (ctrl || shift) {
    if (newly_pressed(scF8)) open_debug_log();
    if (newly_pressed(scF12)) toggle_gif_recording();
  }
  // The overlay's own mode, which the debug menu's item steps too: one
  // state, so the key and the item agree on what is shown.
  if (ctrl && newly_pressed(scBackquote)) overlay_state.fps_mode = (overlay_state.fps_mode + 1) % 3;

  speed_multiplier = replay_speed;
  if (shift && held(scTab)) speed_multiplier *= 6;
  if (replay_running()) replay_controls();

  if ((ctrl || shift) && pressed(scF11)) {
    clear_real_key(scF11);
    if (!in_macro_controls) macro_controls();
  }
  if ((replay_running() || recording_running()) && pressed(scPause)) pause_replay_and_recording();
  scaling_keys();
  free_confined_mouse();
}
