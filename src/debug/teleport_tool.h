// The teleport tool: a minimap of any map over the game screen with a
// blinking cursor cell, which moves the party leader to the tile chosen.
// Its geometry, preview loading and one tick's keys are exposed so that
// they can be checked without the tool's own loop.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "core/xypair.h"
#include "gamedata/maps/tilemap.h"

struct Frame;
struct TilesetData;

// The largest minimap Frame the tool builds, in pixels each way.
constexpr int32_t kTeleportMinimapMaxSide = 4096;

// A map's data as the minimap needs it: layers, wall map, one tileset per
// layer (owned).
struct TeleportPreview {
  std::vector<TileMap> layers;
  TileMap wallmap;
  std::array<TilesetData*, 16> tilesets{};
  void clear();
  TeleportPreview() = default;
  TeleportPreview(const TeleportPreview&) = delete;
  TeleportPreview& operator=(const TeleportPreview&) = delete;
  ~TeleportPreview() { clear(); }
};

// The minimap and the view onto it.
struct TeleportView {
  Frame* minimap = nullptr;  // one reference; null when the map has no tiles
  int32_t zoom = -1;         // pixels per tile; -1 chooses automatically
  int32_t highest_zoom = 20;
  XYPair mapsize;            // in tiles, from layer 0
  XYPair view_size;          // on the page, in pixels
  XYPair view_pos;
  XYPair scroll;             // of the view inside the whole minimap, in pixels
  // A minimap wider or higher than kTeleportMinimapMaxSide even at zoom 1 is
  // built only for the tiles under the view: its first tile and size.
  XYPair built_origin;
  XYPair built_tiles;
  void release();
  ~TeleportView() { release(); }
};

// Builds the minimap of the map (layers in drawing order, its wall map and
// one tileset per layer) at view.zoom and works out the view and the
// scroll for the cursor tile, with the page's size.
void compute_teleport_minimap(TeleportView& view, const std::vector<TileMap*>& layers,
                              TileMap* wallmap, const std::vector<TilesetData*>& tilesets,
                              XYPair cursor);
// Keeps the scroll inside the minimap (both axes).
void clamp_teleport_scroll(TeleportView& view);
// Loads the layers, wall map and tilesets of map into preview. False (the
// preview left empty) when its general map data or tile layers cannot be
// read; the readers report what failed.
bool load_teleport_preview(int32_t map, TeleportPreview& preview);

// One run of the tool.
struct TeleportState {
  int32_t mode = 0;            // 0 choosing the map, 1 the position
  int32_t map = 0;             // selected
  int32_t start_map = 0;       // current on entry
  XYPair cursor;
  TeleportView view;
  TeleportPreview preview;
  bool preview_loaded = false;
  int32_t countdown = 0;       // ticks until the selected map's preview loads
  bool recompute = false;
  bool blink = false;
  bool result = false;         // the current map changed
  std::vector<std::string> captions{2};
  MenuState menu;
  int32_t preview_loads = 0;   // previews loaded so far
};

// The tool's start on the current map and the leader's tile: the minimap,
// the menu.
void teleport_begin(TeleportState& state);
// One tick after the input update: zoom, preview countdown, the keys of
// the mode. False when the tool ends (state.result then says whether the
// current map changed).
bool teleport_tick(TeleportState& state);
// The tool's screen over the saved one on page.
void teleport_draw(TeleportState& state, int32_t saved_page, int32_t page);
