// The overlay message: a short notice drawn over presented pages until it
// expires (the debug overlays draw it and empty it when it has).
#include "core/needs_backends.h"
#include "core/timers.h"
#include "gfx/primitives.h"

void show_overlay_message(const std::string& text, double seconds) {
  overlay_state.message = text;
  overlay_state.message_expiry = timer_seconds() + seconds;
  // A new notice wins over the replay progress shown in the same line.
  overlay_state.show_replay = false;
}
