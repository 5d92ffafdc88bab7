// The debug overlays drawn onto every presented page: the frame rate, the
// input-replay status and the overlay message.
#include <string>

#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/numformat.h"
#include "core/strutil.h"
#include "core/timers.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"

// Draws the frame rate and a text box onto a page, both taken from this one shared state. While a
// replay is shown, its status is written over the message on each call, so both kinds of text go
// through the same box. The result tells the caller whether anything was drawn.
OverlayState overlay_state;

namespace {

// Relative-position code: the object's end edge at the page's end edge.
constexpr int32_t kRelEndAligned = 80800000;

std::string replay_status(const OverlayState& o) {
  std::string text = "Pos: " + ms2str(o.replay_elapsed_ms) + "/" + ms2str(o.replay_total_ms) +
                     "  " +
                     rpad_string(std::to_string(o.replay_tick) + "/" +
                                     std::to_string(o.replay_last_tick),
                                 " ", 9);
  // replay_loop counts from 0, so the second of three loops reads #2/3.
  if (o.replay_loops > 1)
    text += "#" + std::to_string(o.replay_loop + 1) + "/" + std::to_string(o.replay_loops);
  text += "\nSpeed: " + rpad_string(format_significant(o.replay_speed, 15) + "x", " ", 5) +
          "FPS:" + format_fixed_decimals(o.display_fps, 1) + " [F1 for help]";
  return text;
}

}  // namespace

bool drawdebugoverlays(int32_t page) {
  Frame* dest = vpage_frame(page);
  if (!dest) return false;
  OverlayState& o = overlay_state;
  const bool replay_shown = o.replaying && o.show_replay;
  bool drew = false;

  if (o.fps_mode == 1 || o.fps_mode == 2) {
    const std::string text =
        (o.fps_mode == 1 ? "Display:" + format_fixed_decimals(o.display_fps, 1)
                         : "Draw:" + format_fixed_decimals(o.draw_fps, 1)) +
        " FPS";
    TextRenderState state;
    state.font = font_or_default(1);
    state.fgcolor = uilook[13];
    // The rate moves to the top while the replay status is shown, because that box takes the
    // page's end edge.
    render_text(dest, state, text, 999999, kRelEndAligned - 14,
                replay_shown ? 0 : kRelEndAligned, 999999, false, false);
    palette16_unload(&state.localpal);
    drew = true;
  }

  if (replay_shown) {
    o.message = replay_status(o);
    // An expiry of 0 lets the last status be cleared on the first call after the replay stops
    // being shown, instead of lingering.
    o.message_expiry = 0;
  } else if (!o.message.empty() && timer_seconds() > o.message_expiry) {
    o.message.clear();
  }

  if (!o.message.empty()) {
    bare_textbox(o.message, uilook[13], page, kRelEndAligned - 2);
    drew = true;
  }
  return drew;
}
