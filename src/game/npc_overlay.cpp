// The NPC info overlay for game authors: every NPC on screen labelled with
// its definition and instance numbers, optionally the tile edges it cannot
// cross, and a description of the NPCs under the mouse pointer.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/xypair.h"
#include "game/map_screen.h"
#include "game/needs_debug.h"
#include "game/world_map.h"
#include "game/world_walls.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"

namespace {

constexpr int kGmapWalkaboutYOffset = 11;
constexpr int kUIVisible = 13, kUIHidden = 5, kUIInstance = 15, kUIBox = 17;
constexpr int kMaxDescribed = 1000;

int32_t ui(int k) { return k >= 0 && k < static_cast<int>(uilook.size()) ? uilook[size_t(k)] : 0; }

void print_chars(const std::string& text, int32_t x, int32_t y, int32_t colour, size_t most) {
  for (size_t i = 0; i < text.size() && i < most; ++i)
    edgeprint(std::string(1, text[i]), x + int32_t(i) * 7, y, colour, dpage);
}

void wall_marks(NPCInst& n, XYPair screen) {
  const XYPair centre = rounded_tile(n.x, n.y);
  for (int ty = -1; ty <= 1; ++ty)
    for (int tx = -1; tx <= 1; ++tx) {
      const XYPair tile{centre.x + tx, centre.y + ty};
      const int32_t sx = screen.x + (tile.x * kTileSize - n.x), sy = screen.y + (tile.y * kTileSize - n.y);
      for (int d = 0; d < 4; ++d) {
        int reason = 0;
        if (!npc_try_step_from(n, tile, d, reason, nullptr)) continue;
        if (d == 0 || d == 1)
          drawants_for_tile(tile, d);
        else if (d == 2)
          drawants(sx, sy + 19, 20, 1, dpage);
        else
          drawants(sx, sy, 1, 20, dpage);
      }
    }
}

void mouse_box() {
  MouseInfo* mouse = readmousestate();
  if (!mouse->active) return;
  // A pixel position: it wraps by the map's size in pixels, on cropped maps
  // as well. Clamped, a pointer beyond the last column would land on that
  // column's NPCs, which are not under it.
  XYPair p{camera_x + mouse->x, camera_y + mouse->y};
  wrap_xy_to_map(p, kTileSize);
  std::string text;
  for (int copy = 0; copy < kMaxDescribed; ++copy) {
    const int i = find_npc_at_pixel(p, copy, true);
    if (i < 0) break;
    if (!text.empty()) text += "\n";
    text += describe_npc_info(i);
  }
  if (text.empty()) return;
  Frame* page = vpage_frame(dpage);
  const int32_t page_w = page ? page->w : 320, page_h = page ? page->h : 200;
  const XYPair size = textsize(text, 280);
  int32_t x = mouse->x, y = mouse->y + 7;
  if (y + size.y > page_h) y = mouse->y - size.y;
  x = std::clamp(x, 0, std::max(page_w - size.x, 0));
  y = std::clamp(y, 0, std::max(page_h - size.y, 0));
  trans_rectangle(x, y, size.x, size.y, master_palette[ui(kUIBox) & 255], 0.6, dpage);
  // The descriptions mark their values in colour: drawn with their markup,
  // as the box was measured.
  draw_text_on_box(text, x, y, ui(kUIVisible), dpage, false, 280, true, 0);
}

}  // namespace

void draw_npc_info_overlay(bool show_walls) {
  const int32_t mw = mapsizetiles.x * kTileSize, mh = mapsizetiles.y * kTileSize;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    NPCInst& n = npc[size_t(i)];
    if (n.id == 0) continue;
    XYPair screen;
    if (!framewrap_map_to_screen(n.x, n.y + gmap_at(kGmapWalkaboutYOffset), screen, mw, mh,
                                 map_wraps() ? 1 : 0, 20))
      continue;
    if (show_walls && n.id > 0) wall_marks(n, screen);
    std::string label = std::to_string(std::abs(n.id) - 1);
    if (n.pool == 1) label += "g";
    print_chars(label, screen.x, screen.y + 3, ui(n.id > 0 ? kUIVisible : kUIHidden), 4);
    print_chars(std::to_string(i + 1), screen.x, screen.y + 11, ui(kUIInstance), 3);
  }
  mouse_box();
}
