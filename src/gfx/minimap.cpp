// Building a minimap: each map tile is composed from its layers into a
// 20 x 20 Frame and reduced to a zoom x zoom square of the minimap.
#include "gfx/minimap.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/timers.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"

namespace {

constexpr int32_t kTileSize = 20;
constexpr int32_t kMaxAutoZoom = 20;

// The largest zoom at which the whole map fits the current video page.
int32_t zoom_to_fit(int32_t map_w, int32_t map_h) {
  XYPair page = get_resolution();
  if (Frame* f = vpage_frame(vpage)) page = XYPair{f->w, f->h};
  // Integer division keeps whole pixels: a 320 x 200 page and a 64 x 64 map give min(5, 3) = 3. A
  // map larger than the page gives 0, which is raised to 1, so it then overflows the page. The
  // constructor rejects sizes below 1 first, so neither divisor is zero.
  return std::clamp(std::min(page.w / map_w, page.h / map_h), 1, kMaxAutoZoom);
}

}  // namespace

bool MinimapGenerator::constructor(const std::vector<TileMap*>& layers,
                                   const std::vector<TilesetData*>& layer_tilesets,
                                   TileMap* flags, int32_t want_zoom, int32_t algo) {
  // A generator may be built again, so frames from an earlier build are dropped before their
  // pointers are overwritten.
  release();
  flagmap = flags;
  algorithm = algo;
  // Must come before the frames are made, because the algorithm decides the format of minimap.
  if (vpage_bitdepth != 32 && algorithm == minimapSmooth) algorithm = minimapSmoothMatched;
  if (layer_tilesets.size() < layers.size()) {
    debug_at_level(errShowBug, "MINIMAPGENERATOR.constructor: tilesets array short");
    return false;
  }
  // Without a layer, or with an empty one, there is no map size to build.
  const XYPair size = layers.empty() || !layers[0] ? XYPair{} : tilemap_size(*layers[0]);
  if (size.w < 1 || size.h < 1) {
    debug_at_level(errShowBug, "MINIMAPGENERATOR.constructor: no map");
    return false;
  }
  // Only the pointers are copied, so the maps and tilesets must outlive every later run.
  tilemaps = layers;
  // The layer drawing wants one tileset per layer, no more.
  tilesets.assign(layer_tilesets.begin(), layer_tilesets.begin() + long(layers.size()));

  const int32_t map_w = size.w, map_h = size.h;
  zoom = want_zoom == -1 ? zoom_to_fit(map_w, map_h) : std::max(want_zoom, 1);
  // Multiplied in 64 bits so that an oversized product reaches the check below instead of
  // overflowing.
  const int64_t w = int64_t(map_w) * zoom, h = int64_t(map_h) * zoom;
  if (w > INT32_MAX || h > INT32_MAX) {
    debug_at_level(errShowBug, "MINIMAPGENERATOR.constructor: minimap too large");
    return false;
  }
  minimap = frame_new(int32_t(w), int32_t(h), 1, false, false, algorithm == minimapSmooth);
  tile = frame_new(kTileSize, kTileSize, 1, true);
  if (!minimap || !tile) {
    // One of the two frames may have been made, so both are let go.
    release();
    return false;
  }
  frame_clear(minimap, uilook[0]);
  seed = 0;
  next_row = 0;
  return true;
}

Frame* MinimapGenerator::run(double seconds) {
  if (!minimap || !tile) return minimap;
  const double start = timer_seconds();
  // A copy, put back at the end, because setclip redirects the shared clip state to minimap.
  const ClipState outer = get_clip_state();
  setclip(0, 0, 999999, 999999, minimap);
  const XYPair size = tilemap_size(*tilemaps[0]);
  const bool upper_first_layer = tilemap_layernum(*tilemaps[0]) != 0;
  for (int32_t y = next_row; y < size.h; ++y) {
    for (int32_t x = 0; x < size.w; ++x) {
      // The same tile frame serves every map position, so without this the previous tile's pixels
      // could remain wherever the layers leave gaps.
      if (upper_first_layer) frame_clear(tile, uilook[0]);
      draw_layers_at_tile(tile, tilemaps, tilesets, x, y, flagmap);
      if (algorithm == minimapSmooth || algorithm == minimapSmoothMatched) {
        Frame* square = minimap_tile_scaled(tile, zoom, algorithm == minimapSmoothMatched);
        frame_draw_internal(square, master_palette, nullptr, x * zoom, y * zoom, false, minimap,
                            &def_drawoptions);
        frame_unload(&square);
      } else {
        for (int32_t j = 0; j < zoom; ++j) {
          // With zoom 3, tile (2, 1) and j = 2 this points at row 5, column 6, and the inner loop
          // fills columns 6 to 8.
          uint8_t* out = minimap->image + size_t(y * zoom + j) * minimap->pitch + size_t(x) * zoom;
          for (int32_t i = 0; i < zoom; ++i) {
            out[i] = uint8_t(algorithm == minimapRandomSample
                                 ? minimap_tile_sample(i, j, double(kTileSize) / zoom, seed, tile)
                                 : minimap_tile_majority(i, j, zoom, tile));
          }
        }
      }
    }
    // Stored before the time check, so each call finishes at least one row if any remain, and the
    // next call resumes after it.
    next_row = y + 1;
    if (timer_seconds() - start > seconds) break;
  }
  get_clip_state() = outer;
  return minimap;
}

void MinimapGenerator::release() {
  frame_unload(&minimap);
  frame_unload(&tile);
  tilemaps.clear();
  tilesets.clear();
}

Frame* create_minimap(const std::vector<TileMap*>& layers,
                      const std::vector<TilesetData*>& tilesets, TileMap* flagmap, int32_t& zoom,
                      int32_t algorithm) {
  MinimapGenerator gen;
  if (!gen.constructor(layers, tilesets, flagmap, zoom, algorithm)) return nullptr;
  zoom = gen.zoom;
  // The caller's reference is taken before release drops the generator's own.
  Frame* result = frame_reference(gen.run(5.0));
  gen.release();
  return result;
}
