// The text of "-help".
#include <string>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/presentation.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "core/paths.h"
#include "game/commandline.h"
#include "gfx/gfxio.h"

namespace {

// Only the back ends built into the program; one that would come from a
// library of its own is not part of this build.
std::string backends_in_try_order() {
  // Follows the order of gfx_backends, which the help text presents as the order of trying, so
  // reordering that list changes the help as well.
  std::string names;
  for (const GfxBackendInfo* record : gfx_backends) {
    // A null setup marks a record whose back end is not built in.
    if (!record->setup) continue;
    // The blank goes in front of each name except the first, so two names give "a b" with nothing
    // trailing, and no names give an empty string.
    if (!names.empty()) names += " ";
    names += record->name;
  }
  return names;
}

}  // namespace

// Mixes fixed lines with values read at the time of the call: the program's file name, the back
// ends, maxfps and the name of the current back end. The "help" option therefore loads a back end
// before calling this.
std::string commandline_help_text() {
  // Each element is one output line, and "" makes a blank one. Neighbouring literals with no comma
  // between them merge into a single line, as in the entry for "-recordoverlays", so a comma
  // dropped between two options would run them together.
  const std::vector<std::string> lines = {
      "Usage: " + trimpath(os_program_path()) +
          " [options] [.rpg or .rpgdir or initial browser directory]",
      "",
      "If a file named quendaro_arguments.txt exists in the current directory then",
      "additional command line arguments will be read from it, one per line.",
      "",
      "-? -h -help         Display this help screen",
      "-v -version         Show version and build info",
      "-log foldername     Log debug messages to a specific folder",
      "-list-embeds        Print the list of embedded data files",
      "-dump-embed file    Extract an embedded file, written to the current directory",
      "-full-upgrade       Upgrade game data completely, as Vantor does (only useful for bughunting)",
      "-autosnap N         Automatically save a screen snapshot every N ticks",
      "-autotest           Run quickly and write screenshots on _checkpoints",
      std::string("-errlvl [level]     Override script error suppression level (") + "4" +
          " default, " + "3" + " hide warnings, " + "5" + " hide all but corruption/bugs)",
      "-scriptlog          Script logging initially turned on (Ctrl+F10 to toggle)",
      "-noexit             Disable exiting to OS from within the application",
      "-debug-achieve      Start with achievement debug logging enabled",
      "-reset_platform_achievements  Wipe rewarded Steam achievements",
      "-rawexx             Don't catch -exx fatal errors, let gdbgame/gdbvantor.sh/bat catch them",
      "-recordinput file   Record keyboard input to a file",
      "-replayinput file   Replay keyboard input from a previously recorded file",
      "-runfast            Run as quickly as possible (no FPS throttling)",
      "-logslow            Log to c/g_debug.txt when certain backend calls took a long time",
      "-maxfps fps         The maximum frames-per-second before starting to skip frames (default " +
          std::to_string(maxfps) + ")",
      "-giffps fps         Set the maximum frames-per-second for a recorded .gif (default 30)",
      "-recordoverlays     Include overlays like FPS counter and macro playback info in "
      "screenshots/.gifs",
      "-hideoverlays       Never draw overlays",
      "-showkeys           Show keyboard keys as they're pressed while recording a .gif",
      "-showmouse          Show mouse position while recording a .gif",
      "-gfx backendname    Select graphics backend. This build supports:",
      std::string(22, ' ') + backends_in_try_order() + " (tried in that order)",
      "-input-debug        Print extra debug info to c/g_debug.txt related to keyboard, mouse, "
      "etc. input",
      "-nojoy              Disable joystick/gamepad support",
      "-nonumpad           Disable remapping numpad .0-9 to arrows/pageup/insert/etc. Can also "
      "toggle with Ctrl-Shift-N",
      "-no-native-kbd      Use US keyboard layout instead of OS-based text input (Default under "
      "gfx_sdl+X11 (ie. Linux, BSD))",
      "-native-kbd         Use OS-based text input instead of US keyboard layout (Default "
      "everywhere else)",
      "-f -fullscreen      Start in full-screen mode if possible",
      "-w -windowed        Start in windowed mode (default)",
      " Backend-specific options for gfx_" + gfxbackend + ": (use -gfx XYX -help to see others)",
  };
  std::string text;
  // The separator precedes every line but the first, so "a", "b" and "c" become "a\r\nb\r\nc" with
  // no line end at the close. The parentheses make the choice apply to the separator alone, not to
  // the line.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  // The pointer may be null, in which case the text stops after the heading for back-end options.
  // That heading has to stay last in the list, because the back end's own text is attached
  // directly below it.
  if (gfx_describe_options) {
    // Both a null and an empty description are skipped, which avoids a stray line break at the
    // end.
    if (const char* own = gfx_describe_options(); own && *own) text += std::string("\r\n") + own;
  }
  return text;
}
