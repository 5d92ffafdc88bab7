// One frame of the map screen.
#include "game/map_screen.h"

#include "backends/display_needs.h"

#include <algorithm>
#include <cmath>

#include "core/bitarray.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_script.h"
#include "game/game_slices.h"
#include "game/needs_debug.h"
#include "game/needs_menus.h"
#include "game/walkabouts.h"
#include "gamedata/maps/tile_animations.h"
#include "gamedata/needs_game.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/types/map_slice.h"

std::string shown_value_text;
std::string debug_notification;
int32_t debug_notification_ticks = 0;
bool harm_tile_flash = false;

namespace {

constexpr int kGenSuspend = 44;
constexpr int kSuspendOverlay = 8;
constexpr int kGenTickMs = 198;
constexpr int kGenAnimTicks = 229;
constexpr int kOptionWrapCropMaps = 37;
constexpr int kGmapHarmFlashColour = 10;
constexpr int kUIText = 1;
constexpr int kUIBackground = 0;
// Categories of the frame-time profiler.
constexpr int kProfileSliceUpdates = 2, kProfileDrawSlices = 3, kProfileDrawOther = 4, kProfileDebugDisplays = 5;

int32_t ui_colour(int k) { return k >= 0 && k < static_cast<int>(uilook.size()) ? uilook[k] : 0; }

// The map's name for the ticks that map preparation gave it on arrival,
// centred, its bottom 20 pixels above the bottom of the page.
void draw_map_name(int32_t page_w, int32_t page_h) {
  if (map_name_display.ticks <= 0) return;
  --map_name_display.ticks;
  if (map_name_display.text.empty()) return;
  const XYPair size = textsize(map_name_display.text, page_w);
  wrapped_text_draw(map_name_display.text, (page_w - size.x) / 2, page_h - 20 - size.y, ui_colour(kUIText),
                    dpage, page_w, true, 0);
}

}  // namespace

int wt_anim_ticks() {
  if (gen[kGenAnimTicks] > 0) return gen[kGenAnimTicks];
  // A game whose tick length is 0 (or absurd) must not divide by it.
  const int tick_ms = std::clamp(gen[kGenTickMs], 5, 200);
  const int ticks = static_cast<int>(std::nearbyint(110.0 / tick_ms));
  return ticks < 1 ? 1 : ticks;
}

TicksDivmod wt_anim_ticks_divmod(int32_t n) {
  const int32_t t = wt_anim_ticks();
  return TicksDivmod{n / t, n % t};
}

void draw_whole_screen(Slice* slice, int page) {
  const int previous = frame_timer.switch_to(kProfileDrawSlices);
  clear_page(page, ui_colour(kUIBackground));
  // The count is of this screen's slices alone.
  num_drawn_slices = 0;
  begin_slice_draw_timing();
  DrawSlice(slice, page);
  end_slice_draw_timing();
  frame_timer.switch_to(previous);
}

void draw_script_strings() {
  for (const Plotstring& s : plotstrings) {
    if (!(s.bits & 1)) continue;
    textcolor(s.colour == -1 ? ui_colour(kUIText) : s.colour, s.background);
    // Bit 1 drops the outline: font 0 is plain, font 1 edged.
    wrapped_text_draw(s.text, s.x, s.y, -1, dpage, 999999, false, (s.bits & 2) ? 0 : 1);
  }
}

void draw_game_screen() {
  const int previous = frame_timer.switch_to(kProfileSliceUpdates);
  // The root covers the page; a tree made before the pages existed gets
  // its size here, before the camera is kept inside the map by it.
  UpdateSliceTreeRootSize(false);
  update_walkabout_slices();
  update_camera();
  if (SliceTable.MapRoot) {
    SliceTable.MapRoot->X = -camera_x;
    SliceTable.MapRoot->Y = -camera_y;
  }
  update_walkabout_slices();
  update_map_edge_tile(gmap, preference_bit(kOptionWrapCropMaps) != 0);

  const bool overlay_suspended = readbit(gen, kGenSuspend, kSuspendOverlay) != 0;
  if (SliceTable.MapLayer[0]) ChangeMapSlice(SliceTable.MapLayer[0], kKeepMapTiles, nullptr, -2, overlay_suspended ? 0 : 1);
  if (SliceTable.ObsoleteOverhead) SliceTable.ObsoleteOverhead->Visible = overlay_suspended ? 0 : 1;
  update_backdrop_slice();
  if (textbox_showing()) textbox_reveal_tick();

  draw_whole_screen(SliceTable.Root, dpage);
  frame_timer.switch_to(kProfileDrawOther);
  animatetilesets(maptilesets);

  Frame* page = vpage_frame(dpage);
  if (harm_tile_flash) {
    clear_page(dpage, gmap.size() > kGmapHarmFlashColour ? gmap[kGmapHarmFlashColour] : 0);
    harm_tile_flash = false;
  }
  draw_open_menus(dpage);
  const int32_t page_w = page ? page->w : 320, page_h = page ? page->h : 200;
  if (!shown_value_text.empty()) {
    const XYPair size = textsize(shown_value_text, page_w);
    wrapped_text_draw(shown_value_text, 0, page_h - size.y, ui_colour(kUIText), dpage, page_w, true, 0);
  }
  draw_script_strings();
  draw_map_name(page_w, page_h);
  if (debug_notification_ticks > 0) {
    --debug_notification_ticks;
    const XYPair size = textsize(debug_notification, page_w);
    wrapped_text_draw(debug_notification, (page_w - size.x) / 2, page_h - 10 - size.y,
                      ui_colour(kUIText), dpage, page_w, true, 0);
  }
  // The author's displays come last, over the menus, so that they show what
  // the player sees beneath them.
  frame_timer.switch_to(kProfileDebugDisplays);
  if (npc_info_mode > 0) draw_npc_info_overlay(npc_info_mode == 2);
  draw_debug_overlays(dpage);
  frame_timer.switch_to(previous);
}
