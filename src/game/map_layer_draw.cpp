// Drawing tile layers: which tile shows at each map position (wrapping, the
// edge tile, empty tiles above layer 0, the overhead passes), the animated
// tiles, and the blit of each 20 x 20 tile.
#include "game/map_layer_draw.h"

#include <algorithm>
#include <cstdint>

#include "core/errors.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"

namespace {

constexpr int32_t kTile = 20;
constexpr int32_t kTilesetTiles = 160;
constexpr uint8_t kPassOverhead = 0x80;

int32_t edge_tile = 0;

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t wrap_into(int64_t v, int64_t size) { return ((v % size) + size) % size; }

// A layer whose bytes cover its size; anything else is drawn as nothing
// rather than read past its buffer.
bool layer_usable(const TileMap& tm) {
  return tm.wide > 0 && tm.high > 0 &&
         tm.data.size() >= static_cast<size_t>(tm.wide) * static_cast<size_t>(tm.high);
}

// Whether the pass map keeps the tile at (tx, ty) in overhead mode 1 or 2.
bool overhead_pass_keeps(const TileMap& pass, int64_t tx, int64_t ty, int overheadmode) {
  const bool inside = layer_usable(pass) && tx >= 0 && ty >= 0 && tx < pass.wide && ty < pass.high;
  if (!inside) return overheadmode == 1;
  const bool overhead = (pass.data[ty * pass.wide + tx] & kPassOverhead) != 0;
  return overheadmode == 1 ? !overhead : overhead;
}

// The tile value to draw at map tile (tx, ty), or -1 for none. The layer
// must be usable. A mode 1 or 2 pass without a pass map keeps only the edge
// tile (the caller reports the missing pass map).
int32_t calcblock(const TileMap& tm, int64_t tx, int64_t ty, int overheadmode,
                  const TileMap* pass) {
  if (edge_tile == -1) {
    tx = wrap_into(tx, tm.wide);
    ty = wrap_into(ty, tm.high);
  } else if (tx < 0 || ty < 0 || tx >= tm.wide || ty >= tm.high) {
    // Beyond the map only layer 0 shows anything, and never as overhead.
    if (tm.layernum == 0 && overheadmode != 2) return edge_tile;
    return -1;
  }
  const int32_t value = tm.data[ty * tm.wide + tx];
  if (tm.layernum > 0 && value == 0) return -1;
  if ((overheadmode == 1 || overheadmode == 2) &&
      (!pass || !overhead_pass_keeps(*pass, tx, ty, overheadmode)))
    return -1;
  return value;
}

// The tileset tile that a tile value shows, with the pixel shift of its
// animation; -1 for a value that names no tile (an edge tile setting can
// hold anything).
int32_t tileset_tile(int32_t value, const TilesetData& ts, XYPair& shift) {
  shift = XYPair{0, 0};
  if (value < 0 || value > 255) return -1;
  if (value < kTilesetTiles) return value;
  const int k = value < 208 ? 0 : 1;
  const int32_t base = k == 0 ? value : value - 48;
  const int64_t offset =
      wrap_into(int64_t{ts.anim[k].range_start} + ts.state[k].cycle, kTilesetTiles);
  shift = XYPair{ts.state[k].xoff, ts.state[k].yoff};
  return static_cast<int32_t>((base + offset) % kTilesetTiles);
}

// Blits tile `tile` of the strip with its top-left corner at (x, y) of dest,
// inside the clip the caller has in force (restored to `clip` first).
void blit_tile(Frame* strip, int32_t tile, int64_t x, int64_t y, bool trans, Frame* dest,
               const ClipState& clip, DrawOptions* opts) {
  // Far-off positions (a wild animation shift) cannot reach the page.
  if (x < clip.clipl - kTile || x > clip.clipr || y < clip.clipt - kTile || y > clip.clipb) return;
  get_clip_state() = clip;
  const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
  if (!shrinkclip(px, py, px + kTile - 1, py + kTile - 1, dest)) return;
  frame_draw_internal(strip, draw_palette, nullptr, px, py - tile * kTile, trans, dest, opts);
}

void drawmap_tiles(const TileMap& tm, int32_t x, int32_t y, const TilesetData& ts, Frame* dest,
                   bool trans, int overheadmode, const TileMap* pass, DrawOptions* opts) {
  const ClipState clip = get_clip_state(dest);
  // One column and row before the one under the corner, so that tiles
  // shifted by an animation still cover the edge.
  const int64_t first_col = floor_div(x, kTile) - 1;
  const int64_t first_row = floor_div(y, kTile) - 1;
  for (int64_t row = first_row; row * kTile - y < int64_t{dest->h} + kTile; ++row) {
    for (int64_t col = first_col; col * kTile - x < int64_t{dest->w} + kTile; ++col) {
      const int32_t value = calcblock(tm, col, row, overheadmode, pass);
      if (value < 0) continue;
      XYPair shift;
      const int32_t tile = tileset_tile(value, ts, shift);
      if (tile < 0) continue;
      blit_tile(ts.spr, tile, col * kTile - x + shift.x, row * kTile - y + shift.y, trans, dest,
                clip, opts);
    }
  }
  get_clip_state() = clip;
}

}  // namespace

void set_default_edge_tile(int32_t tile) { edge_tile = tile; }

void draw_map_layer(const TileMap& tiles, int32_t x, int32_t y, TilesetData* tileset, int page,
                    bool trans, int overheadmode, const TileMap* pass, int32_t ystart,
                    int32_t yheight, DrawOptions* opts) {
  Frame* pageframe = vpage_frame(page);
  if (!pageframe || !tileset || !tileset->spr || !layer_usable(tiles)) return;
  // Every tile inside the map is skipped then; one report per draw rather
  // than one bug screen per tile.
  if ((overheadmode == 1 || overheadmode == 2) && !pass)
    showbug("calcblock: overheadmode but passmap ptr is NULL");
  if (!opts) opts = &def_drawoptions;

  const ClipState outer = get_clip_state();
  const ClipState page_clip = get_clip_state(pageframe);
  ystart = std::clamp(ystart, 0, pageframe->h);
  const int32_t rows = yheight < 0 ? pageframe->h - ystart : std::min(yheight, pageframe->h - ystart);
  if (ystart == 0 && rows == pageframe->h) {
    drawmap_tiles(tiles, x, y, *tileset, pageframe, trans, overheadmode, pass, opts);
  } else {
    Frame* view = frame_new_view(pageframe, 0, ystart, pageframe->w, rows);
    if (view && view->w > 0 && view->h > 0) {
      setclip(page_clip.clipl, page_clip.clipt - ystart, page_clip.clipr, page_clip.clipb - ystart,
              view);
      drawmap_tiles(tiles, x, y, *tileset, view, trans, overheadmode, pass, opts);
    }
    frame_unload(&view);
  }
  get_clip_state() = outer;
}

void draw_layers_at_tile(Frame* dest, const std::vector<TileMap*>& tilemaps,
                         const std::vector<TilesetData*>& tilesets, int x, int y,
                         TileMap* pass_map) {
  if (tilemaps.size() != tilesets.size()) {
    debug_at_level(errShowBug, "DRAW_LAYERS_AT_TILE: mismatched vectors");
    return;
  }
  const ClipState outer = get_clip_state();
  for (size_t i = 0; i < tilemaps.size(); ++i) {
    const TileMap* tm = tilemaps[i];
    if (!tm || !layer_usable(*tm)) continue;
    const int32_t value = calcblock(*tm, x, y, 0, nullptr);
    if (value >= 0) {
      TilesetData* ts = tilesets[i];
      Frame* strip = ts ? ts->spr : nullptr;
      if (!strip || !dest) {
        // Reports the missing Frame the way every draw does.
        frame_draw_internal(strip, draw_palette, nullptr, 0, 0, i > 0, dest, &def_drawoptions);
      } else {
        XYPair shift;
        const int32_t tile = tileset_tile(value, *ts, shift);
        if (tile >= 0) {
          setclip(0, 0, kTile - 1, kTile - 1, dest);
          frame_draw_internal(strip, draw_palette, nullptr, 0, -tile * kTile, i > 0, dest,
                              &def_drawoptions);
        }
      }
    }
    if (i == 0 && pass_map && layer_usable(*pass_map)) {
      // An overhead tile of layer 0 covers whatever the upper layers hold.
      int64_t px = x, py = y;
      if (edge_tile == -1) {
        px = wrap_into(px, tm->wide);
        py = wrap_into(py, tm->high);
      }
      if (px >= 0 && py >= 0 && px < pass_map->wide && py < pass_map->high &&
          (pass_map->data[py * pass_map->wide + px] & kPassOverhead))
        break;
    }
  }
  get_clip_state() = outer;
}

void unloadtilemap(TileMap& tilemap) {
  tilemap.data.clear();
  tilemap.data.shrink_to_fit();
}

void unloadtilemaps(std::vector<TileMap>& layers) {
  for (TileMap& layer : layers) unloadtilemap(layer);
}

void unloadmaptilesets(std::span<TilesetData*> tilesets) {
  for (size_t i = 0; i < tilesets.size(); ++i) {
    TilesetData* ts = tilesets[i];
    if (!ts) continue;
    // Clear every slot that shares the record before freeing it once.
    for (size_t j = i; j < tilesets.size(); ++j)
      if (tilesets[j] == ts) tilesets[j] = nullptr;
    frame_unload(&ts->spr);
    delete ts;
  }
}
