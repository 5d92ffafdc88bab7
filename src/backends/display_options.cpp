// The command-line options of the display and input layer.
#include <string>

#include "backends/display_needs.h"
#include "backends/display_startup.h"
#include "backends/input_replay.h"
#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/paths.h"
#include "core/strutil.h"
#include "gfx/gfxio.h"
#include "storage/folders.h"

// Turns the display layer's command-line options into global flags and a few immediate calls. The
// handler compares the given name with the known ones in turn and returns how many words it used,
// where 0 leaves the option to some other handler. Flags set here hold -1 for on and 0 for off,
// and finish_gfx_init reads the text-input ones later, when a back end has started. A recording to
// replay is opened at once, and its outcome is left in two strings for later start-up code.
int32_t native_text_input_disabled = 0;
int32_t native_text_input_chosen = 0;
int32_t joysticks_disabled = 0;
int32_t numpad_remap = -1;
int32_t debugging_io = 0;
std::string replay_option_refusal;
std::string replay_option_notice;

// Frames per second of recorded GIFs ("-giffps").
int giffps = 30;

namespace {

// A frame rate option's value: a whole number above 0, or 0.
int fps_value(const std::string& value) {
  int32_t n = 0;
  if (!parse_int(value.c_str(), &n, true)) return 0;
  // Unparsable text, zero and negative numbers all come back as 0, so a caller needs a single
  // test: "60" gives 60, "-5" gives 0.
  return n > 0 ? n : 0;
}

}  // namespace

int allgfx_option_handler(const std::string& option, const std::string& value) {
  if (option == "no-native-kbd") {
    native_text_input_disabled = -1;
    // Without this mark finish_gfx_init would clear the disabled flag again at the next back-end
    // initialisation.
    native_text_input_chosen = -1;
    debugline("Native text input disabled");
    return 1;
  }
  if (option == "native-kbd") {
    native_text_input_disabled = 0;
    native_text_input_chosen = -1;
    debugline("Native text input enabled");
    return 1;
  }
  if (option == "runfast") {
    debugline("Running without speed control");
    run_without_speed_control();
    return 1;
  }
  if (option == "maxfps") {
    // A bad value is consumed with its option like giffps's, so that it is
    // never mistaken for the game to play.
    const int fps = fps_value(value);
    if (fps < 1) display_message_fallback("--maxfps: invalid fps");
    else maxfps = fps;
    return 2;
  }
  if (option == "giffps") {
    const int fps = fps_value(value);
    if (fps > 0) giffps = fps;
    else display_message_fallback("--giffps: invalid fps");
    return 2;
  }
  if (option == "recordoverlays") {
    recordoverlays = -1;
    return 1;
  }
  if (option == "hideoverlays") {
    overlays_enabled = 0;
    return 1;
  }
  if (option == "recordinput") {
    // start_recording_input expects an absolute path that was already checked, so both steps come
    // before the call.
    const std::string path = absolute_with_orig_path(value);
    if (fileiswriteable(path))
      start_recording_input(path);
    else
      display_message_fallback("input cannot be recorded to \"" + path +
                               "\" because the file is not writeable.\r\n");
    return 2;
  }
  if (option == "replayinput") {
    const std::string path = absolute_with_orig_path(value);
    // Cleared first, so that a second "-replayinput" does not keep the reason left by an earlier
    // one.
    replay_option_refusal.clear();
    replay_option_notice.clear();
    if (fileisreadable(path)) {
      start_replaying_input(path);
      // A readable file can still be refused when it is opened. The replay's own stop message is
      // preferred, and the general text stands in when that is empty.
      if (!replay_open()) {
        replay_option_refusal = input_replay.stop_message.empty()
                                    ? "input cannot be replayed from \"" + path + "\""
                                    : input_replay.stop_message;
      }
    } else {
      replay_option_refusal =
          "input cannot be replayed from \"" + path + "\" because the file is not readable.";
      // Set for the unreadable file alone; a refused recording fills just the refusal string.
      replay_option_notice = replay_option_refusal + "\r\n";
    }
    return 2;
  }
  if (option == "nojoy") {
    debugline("Joystick/gamepad disabled by -nojoy");
    joysticks_disabled = -1;
    return 1;
  }
  if (option == "nonumpad") {
    debugline("Numpad remapping disabled by -nonumpad");
    numpad_remap = 0;
    return 1;
  }
  if (option == "showkeys") {
    showkeys = -1;
    return 1;
  }
  if (option == "showmouse") {
    showmouse = -1;
    return 1;
  }
  if (option == "input-debug" || option == "debug-input") {
    debugging_io = -1;
    // The back end has its own logging switch, and its slot in the function table is tested
    // because it may be null.
    if (gfx_setoption) gfx_setoption("input-debug", "1");
    return 1;
  }
  if (option == "logslow") {
    logslow = -1;
    return 1;
  }
  return 0;
}
