// The teleport tool. The player picks a map with Left and Right (its
// preview loads once the number has stayed put for a moment), then a tile
// with the arrows, and the party leader lands there.
#include "debug/teleport_tool.h"

#include <algorithm>
#include <cmath>

#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "debug/checkpoint.h"
#include "debug/debug_tools.h"
#include "game/caterpillar.h"
#include "game/commandline.h"
#include "game/game_state.h"
#include "game/map_layer_draw.h"
#include "game/needs_debug.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/minimap.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/list_menus.h"
#include "menus/modal_keys.h"
#include "core/needs_game.h"
#include "storage/records.h"

namespace {

constexpr int kGenHighestMap = 0, kGenOpenSound = 173, kGenCloseSound = 174, kGenTrueColour = 235;
constexpr int kGmapKind = 4;
constexpr int kUISelected = 3, kUIText = 13;
// Restarted on each change of map number, so holding a key to run through the maps does not load
// every one passed.
constexpr int32_t kPreviewDelayTicks = 8;
constexpr int kSlowRepeat = 45;
constexpr int32_t kScrollMarginX = 40, kScrollMarginY = 30;
constexpr int kCtlUp = -2, kCtlDown = -3, kCtlLeft = -4, kCtlRight = -5;
constexpr int scEquals = 13, scMinus = 12, scNumpadPlus = 78, scNumpadMinus = 74;

// An index past the end of the general data reads as 0.
int32_t gen_word(size_t i) { return i < gen.size() ? gen[i] : 0; }

XYPair page_size() {
  if (Frame* page = vpage_frame(vpage)) return XYPair{page->w, page->h};
  return XYPair{320, 200};
}

// What a minimap is built from: the live current map or a preview.
struct MapSource {
  // The pointers are borrowed from the live map or the preview, so a MapSource must not outlive
  // them or be kept across a reload.
  std::vector<TileMap*> layers;
  TileMap* wallmap = nullptr;
  std::vector<TilesetData*> tilesets;
};

MapSource live_map() {
  MapSource src;
  for (TileMap& layer : maptiles) src.layers.push_back(&layer);
  src.wallmap = &passmap;
  src.tilesets.assign(maptilesets.begin(), maptilesets.end());
  return src;
}

MapSource preview_map(TeleportPreview& preview) {
  MapSource src;
  for (TileMap& layer : preview.layers) src.layers.push_back(&layer);
  src.wallmap = &preview.wallmap;
  src.tilesets.assign(preview.tilesets.begin(), preview.tilesets.end());
  return src;
}

// The starting map is shown from live data and needs no preview; any other number takes whatever
// the preview holds.
MapSource source_for(TeleportState& state) {
  return state.map == state.start_map ? live_map() : preview_map(state.preview);
}

// The tiles x0.., y0.. of size of a tile map (all inside it).
TileMap crop_tilemap(const TileMap& from, XYPair origin, XYPair size) {
  TileMap out;
  out.wide = size.x;
  out.high = size.y;
  out.layernum = from.layernum;
  out.data.assign(size_t(size.x) * size_t(size.y), 0);
  // Too little data for the stated size leaves the crop filled with tile 0 instead of reading past
  // the end.
  if (from.data.size() < size_t(from.wide) * size_t(from.high)) return out;
  // Copies row by row. With origin (3, 2) in a map 10 tiles wide, the first row starts at index 2
  // * 10 + 3 = 23.
  for (int32_t y = 0; y < size.y; ++y)
    std::copy_n(from.data.begin() + ptrdiff_t(size_t(origin.y + y) * size_t(from.wide) + size_t(origin.x)),
                size.x, out.data.begin() + ptrdiff_t(size_t(y) * size_t(size.x)));
  return out;
}

// Multiplied in 64 bits so that a large map cannot overflow. At zoom 20 the limit of 4096 pixels
// admits 204 tiles a side (4080 pixels) but not 205 (4100).
bool whole_map_fits(const TeleportView& view) {
  return int64_t(view.mapsize.x) * view.zoom <= kTeleportMinimapMaxSide &&
         int64_t(view.mapsize.y) * view.zoom <= kTeleportMinimapMaxSide;
}

// Builds the minimap Frame: the whole map, or, when that would be too large
// even at zoom 1, the tiles under the view.
void build_minimap(TeleportView& view, const MapSource& src) {
  // The old image goes first, so the refusals on the next line leave no minimap of an earlier map
  // behind. Each layer needs a tileset at its own index.
  frame_unload(&view.minimap);
  if (view.mapsize.x < 1 || view.mapsize.y < 1 || src.layers.size() > src.tilesets.size()) return;
  int32_t zoom = view.zoom;
  const int32_t algorithm = gen_word(kGenMinimapAlgorithm);
  if (whole_map_fits(view)) {
    view.built_origin = XYPair{0, 0};
    view.built_tiles = view.mapsize;
    view.minimap = create_minimap(src.layers, src.tilesets, src.wallmap, zoom, algorithm);
    return;
  }
  const XYPair origin{std::clamp(view.scroll.x / view.zoom, 0, view.mapsize.x - 1),
                      std::clamp(view.scroll.y / view.zoom, 0, view.mapsize.y - 1)};
  const int32_t most = kTeleportMinimapMaxSide / view.zoom;
  // The two extra tiles cover those cut by the view's edges: 320 pixels at zoom 1 ask for 322
  // tiles, fewer near the map's end.
  const XYPair tiles{std::min({view.view_size.x / view.zoom + 2, view.mapsize.x - origin.x, most}),
                     std::min({view.view_size.y / view.zoom + 2, view.mapsize.y - origin.y, most})};
  std::vector<TileMap> cropped;
  cropped.reserve(src.layers.size());
  for (TileMap* layer : src.layers) cropped.push_back(crop_tilemap(*layer, origin, tiles));
  // Gathered in a second pass, when cropped has its final length and its elements no longer move.
  std::vector<TileMap*> pointers;
  for (TileMap& layer : cropped) pointers.push_back(&layer);
  TileMap walls;
  // The crop uses layer 0's coordinates, so a wall map of another size is left out.
  const bool have_walls = src.wallmap && src.wallmap->wide == view.mapsize.x && src.wallmap->high == view.mapsize.y;
  if (have_walls) walls = crop_tilemap(*src.wallmap, origin, tiles);
  // Recorded for follow_with_minimap, which tests whether the view is still covered, and for
  // teleport_draw, which offsets the image by it.
  view.built_origin = origin;
  view.built_tiles = tiles;
  view.minimap = create_minimap(pointers, src.tilesets, have_walls ? &walls : nullptr, zoom, algorithm);
}

// A partly built minimap is rebuilt once the view leaves the tiles it holds.
void follow_with_minimap(TeleportView& view, const MapSource& src) {
  if (whole_map_fits(view) || view.zoom < 1) return;
  const int32_t x0 = view.scroll.x / view.zoom, y0 = view.scroll.y / view.zoom;
  // The -1 picks the last visible pixel: scroll 0 with a 320 pixel view at zoom 1 ends at tile
  // 319, not 320.
  const int32_t x1 = (view.scroll.x + view.view_size.x - 1) / view.zoom;
  const int32_t y1 = (view.scroll.y + view.view_size.y - 1) / view.zoom;
  const bool inside = x0 >= view.built_origin.x && y0 >= view.built_origin.y &&
                      x1 < view.built_origin.x + view.built_tiles.x &&
                      y1 < view.built_origin.y + view.built_tiles.y;
  if (!inside || !view.minimap) build_minimap(view, src);
}

// A map of 100 tiles at zoom 8 in a 320 pixel view has bound 800 - 320 = 480, so a scroll of 500
// becomes 480 and one of -20 becomes 0.
void clamp_axis(int32_t& scroll, int32_t map_tiles, int32_t zoom, int32_t view) {
  const int32_t bound = map_tiles * zoom - view;
  if (scroll > bound) scroll = bound;
  else if (scroll < 0) scroll = 0;
}

// Moves the scroll only as far as needed to keep the cell margin pixels from the view's edge. Cell
// 50 at zoom 8, margin 40 and view 320 allow scrolls from 400 + 8 + 40 - 320 = 128 to 400 - 40 =
// 360. The result may lie outside the map, so the caller clamps it afterwards.
void follow_axis(int32_t& scroll, int32_t cell, int32_t zoom, int32_t margin, int32_t view) {
  const int32_t left = cell * zoom;
  if (left - margin < scroll) scroll = left - margin;
  else scroll = std::max(scroll, left + zoom + margin - view);
}

std::string map_caption(int32_t map) {
  return std::string(1, char(27)) + "Map " + std::to_string(map) + std::string(1, char(26)) + " " +
         getmaptitle(map);
}

std::string position_caption(XYPair cursor) {
  return "Position X = " + std::to_string(cursor.x) + " Y = " + std::to_string(cursor.y);
}

// Rebuilds the image and centres the scroll on the cursor again, dropping the old scroll.
void recompute(TeleportState& state) {
  const MapSource src = source_for(state);
  compute_teleport_minimap(state.view, src.layers, src.wallmap, src.tilesets, state.cursor);
}

// The inner max keeps the upper limit at 0 for a map without tiles, since clamp needs limits in
// order.
void keep_cursor_on_map(TeleportState& state) {
  state.cursor.x = std::clamp(state.cursor.x, 0, std::max(0, state.view.mapsize.x - 1));
  state.cursor.y = std::clamp(state.cursor.y, 0, std::max(0, state.view.mapsize.y - 1));
}

// A value of 1, a key that is merely down, does not count.
bool pressed_or_repeating(int scancode) { return keyval(scancode) > 1; }

}  // namespace

// The tilesets are held through raw pointers and must be unloaded here; the layers free
// themselves. The destructor and each failed load come through here too.
void TeleportPreview::clear() {
  layers.clear();
  wallmap = TileMap{};
  unloadmaptilesets(tilesets);
}

void TeleportView::release() { frame_unload(&minimap); }

void clamp_teleport_scroll(TeleportView& view) {
  clamp_axis(view.scroll.x, view.mapsize.x, view.zoom, view.view_size.x);
  clamp_axis(view.scroll.y, view.mapsize.y, view.zoom, view.view_size.y);
}

void compute_teleport_minimap(TeleportView& view, const std::vector<TileMap*>& layers,
                              TileMap* wallmap, const std::vector<TilesetData*>& tilesets,
                              XYPair cursor) {
  view.release();
  const XYPair page = page_size();
  // Layer 0 alone sets the map's size.
  view.mapsize = layers.empty() || !layers[0] ? XYPair{} : XYPair{layers[0]->wide, layers[0]->high};
  view.scroll = view.built_origin = view.built_tiles = XYPair{};
  // No layer, or an empty one: no minimap to show, but the tool goes on.
  if (view.mapsize.x < 1 || view.mapsize.y < 1) {
    // A zero view size makes teleport_draw skip the frame, and the released minimap makes it skip
    // the image and cursor.
    view.mapsize = XYPair{};
    view.view_size = XYPair{};
    view.view_pos = XYPair{page.x / 2, page.y / 2};
    return;
  }
  // A 40 by 30 map on a 320 by 200 page fits at min(8, 6.67), so the automatic zoom is 7 and the
  // highest is 6.67 * 2.5, rounded to 17.
  const double fit = std::min(double(page.x) / view.mapsize.x, double(page.y) / view.mapsize.y);
  if (view.zoom == -1) view.zoom = std::clamp(int32_t(std::lround(fit)), 4, 20);
  view.highest_zoom = std::clamp(int32_t(std::lround(fit * 2.5)), 4, 20);
  view.zoom = std::max(view.zoom, 1);
  // Past the largest Frame the zoom drops to 1; a map still too large is then
  // built only where the view is.
  if (!whole_map_fits(view)) view.zoom = 1;
  const XYPair full{view.mapsize.x * view.zoom, view.mapsize.y * view.zoom};
  // A map smaller than the page is centred and a larger one fills it. At zoom 7 the 40 by 30 map
  // is 280 by 210 pixels, which gives position (20, 0) and a view of 280 by 200.
  view.view_pos = XYPair{std::max(0, page.x / 2 - full.x / 2), std::max(0, page.y / 2 - full.y / 2)};
  view.view_size = XYPair{page.x - 2 * view.view_pos.x, page.y - 2 * view.view_pos.y};
  // Puts the cursor tile's corner at the view's middle; near the map's edges this overshoots,
  // hence the clamp before the minimap is built from the scroll.
  view.scroll = XYPair{view.zoom * cursor.x - view.view_size.x / 2, view.zoom * cursor.y - view.view_size.y / 2};
  clamp_teleport_scroll(view);
  MapSource src;
  src.layers = layers;
  src.wallmap = wallmap;
  src.tilesets = tilesets;
  build_minimap(view, src);
}

// Clears the preview before anything else, so a failure at any step leaves no data of the map
// shown before.
bool load_teleport_preview(int32_t map, TeleportPreview& preview) {
  preview.clear();
  if (map < 0) return false;
  // The preview has its own general map data: the live map's stays as it is.
  std::vector<int32_t> words(size_t(std::max(dimbinsize(kGmapKind) + 1, 1)), 0);
  // The record size is halved to count words and limited to the buffer's length, so the read
  // cannot run past it.
  const int n = std::clamp(getbinsize(kGmapKind) / 2, 0, int(words.size()));
  if (!loadrecord(words, game_lump_prefix + ".map", n, map)) return false;
  if (!LoadTilemaps(preview.layers, maplumpname(map, "t")) || preview.layers.empty()) {
    preview.clear();
    return false;
  }
  loadmaptilesets(preview.tilesets, words, true);
  // A layer without its tileset could not be drawn at all.
  for (size_t i = 0; i < preview.layers.size() && i < preview.tilesets.size(); ++i)
    if (!preview.tilesets[i] || !preview.tilesets[i]->spr) {
      preview.clear();
      return false;
    }
  // The wall map's outcome does not affect the return value; layers and tilesets decide that.
  LoadTilemap(preview.wallmap, maplumpname(map, "p"));
  return true;
}

void teleport_begin(TeleportState& state) {
  state.cursor = herotile(0);
  // Both numbers are set before recompute, so that source_for picks the live map. The zoom of -1
  // makes it choose the zoom that fits.
  state.map = state.start_map = current_map_number();
  state.mode = 0;
  state.view.zoom = -1;
  recompute(state);
  state.captions = {map_caption(state.map), position_caption(state.cursor)};
  state.menu.first = 0;
  state.menu.last = 1;
  state.menu.size = 1;
  state.menu.top = 0;
  state.menu.pt = 0;
}

// The order matters: zoom keys and the countdown only raise the recompute flag, and a single
// rebuild follows before the mode's keys use the view. A map chosen in this tick therefore starts
// loading in a later one.
bool teleport_tick(TeleportState& state) {
  TeleportView& view = state.view;
  if (pressed_or_repeating(scMinus) || pressed_or_repeating(scNumpadMinus)) {
    view.zoom = std::max(1, view.zoom - 1);
    state.recompute = true;
  }
  if (pressed_or_repeating(scEquals) || pressed_or_repeating(scNumpadPlus)) {
    view.zoom = std::min(view.highest_zoom, view.zoom + 1);
    state.recompute = true;
  }
  // Set to 8 at the end of one tick, the count reaches 0 in the eighth tick after it. Back on the
  // starting map nothing is loaded, but the minimap is still rebuilt from live data.
  if (state.countdown > 0 && --state.countdown == 0) {
    if (state.map != state.start_map) {
      state.preview_loaded = load_teleport_preview(state.map, state.preview);
      ++state.preview_loads;
    }
    // Drops the zoom chosen for the previous map, so that each newly shown map starts at its own
    // fitting zoom.
    view.zoom = -1;
    state.recompute = true;
  }
  if (state.recompute) {
    state.recompute = false;
    recompute(state);
  }
  if (state.mode == 0) {
    if (game_cancel_key()) {
      state.result = false;
      return false;
    }
    const int32_t before = state.map;
    // Changes state.map in place within 0 and the highest map number, so the old value is kept to
    // notice a change.
    int_value_grabber(state.map, 0, gen_word(kGenHighestMap));
    if (state.map != before) {
      state.captions[0] = map_caption(state.map);
      state.countdown = kPreviewDelayTicks;
    }
    if (enter_space_or_use()) state.mode = 1;
  } else {
    if (game_use_key()) {
      // Worked out before gam.map is assigned, so that it compares the choice with the map current
      // until now.
      state.result = state.map != current_map_number();
      // The map being shown and the game state's record of it move together.
      gam.map = state.map;
      // Hero positions count 20 to a tile: cursor (12, 7) becomes (240, 140).
      herox(0) = state.cursor.x * 20;
      heroy(0) = state.cursor.y * 20;
      return false;
    }
    // Cancel here goes back to choosing a map; only a cancel in mode 0 ends the tool.
    if (game_cancel_key()) state.mode = 0;
    const bool shift = keyval(scShift) > 0;
    const int32_t across = shift ? 8 : 1, down = shift ? 5 : 1;
    if (sluggish_keyval(kCtlLeft, kSlowRepeat)) state.cursor.x -= across;
    if (sluggish_keyval(kCtlRight, kSlowRepeat)) state.cursor.x += across;
    if (sluggish_keyval(kCtlUp, kSlowRepeat)) state.cursor.y -= down;
    if (sluggish_keyval(kCtlDown, kSlowRepeat)) state.cursor.y += down;
    // Steps may overshoot, above all the Shift ones: from x = 97 on a map 100 tiles wide, 8 to the
    // right gives 105, brought back to 99.
    keep_cursor_on_map(state);
    // The zoom is still -1 on a map without tiles, and the minimap code divides by it.
    if (view.zoom > 0) {
      follow_axis(view.scroll.x, state.cursor.x, view.zoom, kScrollMarginX, view.view_size.x);
      follow_axis(view.scroll.y, state.cursor.y, view.zoom, kScrollMarginY, view.view_size.y);
      clamp_teleport_scroll(view);
      // Runs last because it needs the final scroll to tell whether a partly built minimap still
      // covers the view.
      follow_with_minimap(view, source_for(state));
    }
  }
  state.captions[1] = position_caption(state.cursor);
  return true;
}

void teleport_draw(TeleportState& state, int32_t saved_page, int32_t page) {
  // A negative saved_page means there is no copy to restore, so drawing goes over what the page
  // holds.
  if (saved_page >= 0) copy_between_pages(saved_page, page);
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  const TeleportView& view = state.view;
  if (view.view_size.x > 0 && view.view_size.y > 0)
    edgeboxstyle(view.view_pos.x - 2, view.view_pos.y - 2, view.view_size.x + 4, view.view_size.y + 4, 0, page);
  if (view.minimap) {
    // The built origin moves a partial minimap to its place in the map; for a whole one it is (0,
    // 0). With scroll 500 and built origin 480 at zoom 1, the image starts 20 pixels left of the
    // view.
    frame_draw(view.minimap, nullptr, view.view_pos.x - view.scroll.x + view.built_origin.x * view.zoom,
               view.view_pos.y - view.scroll.y + view.built_origin.y * view.zoom, false, dest);
    // The cursor is in whole-map tiles, so it takes the scroll but not the built origin.
    rectangle(view.view_pos.x + state.cursor.x * view.zoom - view.scroll.x,
              view.view_pos.y + state.cursor.y * view.zoom - view.scroll.y, view.zoom, view.zoom,
              state.blink ? uilook[kUISelected] : 0, page);
  }
  // The menu only displays the two captions; its highlighted row follows the mode and is not moved
  // by menu keys.
  state.menu.pt = state.mode == 0 ? 0 : 1;
  MenuOptions options;
  standardmenu(state.captions, state.menu, 0, dest->h - 29, page, options);
  const std::string help = state.mode == 0 ? "Select map; ENTER to select position" : "Arrows/SHIFT move; ENTER to teleport";
  edgeprint(help, 0, dest->h - textsize(help).y, uilook[kUIText], page);
  const std::string zoom_help = "+/- to zoom";
  const XYPair zoom_size = textsize(zoom_help);
  edgeprint(zoom_help, dest->w - 4 - zoom_size.x, dest->h - 9 - zoom_size.y, uilook[kUIText], page);
}

bool teleport_tool() {
  TeleportState state;
  switch_to_32bit_vpages();
  enter_palette_override();
  // Taken after the switch to 32 bits and before any drawing, so that each tick can start from the
  // untouched game screen.
  const int32_t saved_page = duplicate_page(vpage);
  teleport_begin(state);
  menu_sound(gen_word(kGenOpenSound));
  setkeys();
  while (true) {
    setwait(speedcontrol);
    setkeys();
    state.blink = !state.blink;
    // An unanswerable dialog ends the loop before the tick runs, and the result keeps its last
    // value, false unless a tick set it.
    if (modal_dialog_unanswerable() || !teleport_tick(state)) break;
    teleport_draw(state, saved_page, vpage);
    setvispage(vpage);
    // Automated runs see the tool's screen too, as they see the map's.
    autosnap_checkpoint();
    dowait();
  }
  // Every way out of the loop passes through this cleanup, cancelled or not.
  state.view.release();
  if (saved_page >= 0) free_page(saved_page);
  state.preview.clear();
  restore_post_flash_palette();
  setkeys();
  menu_sound(gen_word(kGenCloseSound));
  // The general data decides the page depth to go back to: 32 bits when the word is not 0, else 8.
  if (gen_word(kGenTrueColour) != 0) switch_to_32bit_vpages();
  else switch_to_8bit_vpages();
  return state.result;
}
