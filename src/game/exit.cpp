// The one orderly way out of the program, and the fatal shortcuts to it.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intstack.h"
#include "core/needs_game.h"
#include "gfx/font.h"
#include "gfx/gfxstate.h"
#include "storage/folders.h"

void exitprogram(bool fade_out, int exit_code) {
  debugline("Cleaning up and terminating exitcode=" + std::to_string(exit_code));
  (void)fade_out;  // nothing can fade the screen yet: there is no display
  release_stack();
  if (!tmpdir.empty()) {
    debugline("Deleting tmpdir " + tmpdir);
    killdir(tmpdir, true);
  }
  // Devices: the graphics layer (when up) and the fonts, which start-up
  // loads before any display exists.
  restoremode();
  unload_all_fonts();
  debugline("End.");
  terminate_program(exit_code);
}

void fatal_exit() { exitprogram(false, 1); }

void fatal_bug(const std::string& message) {
  showerror_at(message, true, true);
  // The screen ends the program; it can only come back here when a fatal
  // error is already ending it, and this must not return either.
  terminate_program(1);
}

void fatal_error(const std::string& message) {
  showerror_at(message, true, false);
  terminate_program(1);
}
