// The author's overlays over the map screen, drawn each frame.
#include <algorithm>
#include <string>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "debug/debug_state.h"
#include "debug/npc_info.h"
#include "debug/tag_debugger.h"
#include "debug/textbox_info.h"
#include "game/needs_debug.h"
#include "gamedata/maps/npc_instances.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/textbox.h"

namespace {

// The descriptions of the NPCs on the map tile under the mouse pointer,
// beside the pointer, kept on the page.
void draw_npc_info_at_mouse(int page) {
  const MouseInfo* mouse = readmousestate();
  Frame* dest = vpage_frame(page);
  if (!mouse || !dest || !mouse->active) return;
  const int tx = (mouse->x + camera_x) / 20, ty = (mouse->y + camera_y) / 20;
  std::string text;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (n.id == 0 || n.x / 20 != tx || n.y / 20 != ty) continue;
    if (!text.empty()) text += "\n";
    text += describe_npc_info(i);
  }
  if (text.empty()) return;
  const XYPair size = textsize(text, dest->w, 0, true, page);
  const int x = std::max(0, std::min(mouse->x + 8, dest->w - size.x));
  const int y = std::max(0, std::min(mouse->y + 8, dest->h - size.y));
  draw_text_on_box(text, x, y, -1, page, true, dest->w);
}

}  // namespace

void draw_debug_overlays(int page) {
  if (npc_info_mode != 0) draw_npc_info_at_mouse(page);
  if (textbox_info_on && txt.showing) show_textbox_debug_info(page);
  if (tag_debugger_mode != 0) tag_debugger(page);
}
