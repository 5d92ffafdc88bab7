// The keys that work on every screen, checked by every input update after
// the devices were read: the emergency exit and the close request, the
// debug-log viewer, GIF recording, the frame-rate display, the replay's
// own keys and fast forward, the macro key and the replay/record pause.
#include <string>
#include <vector>

#include "backends/display_startup.h"
#include "backends/input_queries.h"
#include "backends/input_replay.h"
#include "backends/input_replay_controls.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/macros.h"
#include "backends/needs_game.h"
#include "backends/pacing.h"
#include "backends/quit_request.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "gfx/gfxio.h"
#include "gfx/screen_recording.h"

namespace {

constexpr int scF5 = 63;
constexpr int scF8 = 66;
constexpr int scBackquote = 41;
constexpr int scI = 23;
constexpr int scN = 49;

// The real keyboard of all players, whatever a replay feeds the game.
int real_bits(int code) { return player_keyval(code, 0, nullptr, 0, 0, true, true); }
bool held(int code) { return real_bits(code) > 0; }
bool pressed(int code) { return real_bits(code) > 1; }
bool newly_pressed(int code) { return (real_bits(code) & 4) != 0; }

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

}  // namespace

void check_global_keys() {
  const bool ctrl = held(scCtrl);
  const bool shift = held(scShift);

  if ((held(scPageUp) && held(scPageDown) && pressed(scEsc)) || getquitflag()) {
    setquitflag(true);
    exit_saving_settings(-1);
  }
  if (shift && held(scTab) && pressed(scF5)) fatal_error("User hit Tab-Shift-F5");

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
  if (ctrl && newly_pressed(scBackquote)) fps_overlay_mode = (fps_overlay_mode + 1) % 3;

  speed_multiplier = replay_speed;
  if (shift && held(scTab)) speed_multiplier *= 6;
  if (replay_running()) replay_controls();

  if ((ctrl || shift) && pressed(scF11)) {
    clear_real_key(scF11);
    if (!in_macro_controls) macro_controls();
  }
}
