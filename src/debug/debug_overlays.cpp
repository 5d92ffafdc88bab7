// The author's overlays over the map screen, drawn each frame. The NPC info
// overlay (labels, walls and the box at the pointer) is the map screen's own.
#include "debug/debug_state.h"
#include "debug/frame_profiler.h"
#include "debug/script_debugger.h"
#include "debug/tag_debugger.h"
#include "debug/textbox_info.h"
#include "gamedata/needs_game.h"   // SliceTable
#include "menus/textbox.h"

void draw_debug_overlays(int page) {
  if (textbox_info_on && txt.showing) show_textbox_debug_info(page);
  if (tag_debugger_mode != 0) tag_debugger(page);
  // The debugger's display-only form draws on the draw page, which is page.
  if (script_debugger_flags != 0) script_debugger(true);
  draw_cpu_usage_overlay(page, SliceTable.Root);
}
