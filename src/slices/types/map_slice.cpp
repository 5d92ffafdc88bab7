// Map slices: record, setters and drawing. Their stored form is the generic
// keys only.
#include "slices/types/map_slice.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "gamedata/maps/tilemap.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"

namespace {

// The frame-time profiler's category of map drawing.
constexpr int kMapTimerCategory = 2;

MapSliceData* op_data(Slice* slice) {
  return slice ? static_cast<MapSliceData*>(slice->SliceData) : nullptr;
}

MapSliceData* map_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slMap) {
    report_slice_type_err(slice, slMap);
    return nullptr;
  }
  MapSliceData* dat = op_data(slice);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

int32_t pixels_of(int32_t tiles) {
  const int64_t px = int64_t{tiles} * kMapTileSize;
  return static_cast<int32_t>(std::clamp<int64_t>(px, 0, std::numeric_limits<int32_t>::max()));
}

// The camera position that puts the layer's corner at a screen position;
// positions read from files may be anywhere in the int32 range.
int32_t camera_for(int32_t screen_pos) {
  return screen_pos == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                           : -screen_pos;
}

}  // namespace

Slice* NewMapSlice(Slice* parent, const MapSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slMap;
  slice->Protect = 1;
  slice->SliceData = new MapSliceData(dat);
  slice->Draw = DrawMapSlice;
  slice->Dispose = DisposeMapSlice;
  slice->Save = SaveMapSlice;
  slice->Load = LoadMapSlice;
  return slice;
}

MapSliceData* GetMapSliceData(Slice* slice) { return map_data_for(slice, "GetMapSliceData"); }

void ChangeMapSlice(Slice* slice, TileMap* tiles, TileMap* pass, int32_t transparent,
                    int32_t overlay) {
  MapSliceData* dat = map_data_for(slice, "ChangeMapSlice");
  if (!dat) return;
  if (tiles != kKeepMapTiles) {
    dat->tiles = tiles;
    dat->pass = pass;
    slice->Width = tiles ? pixels_of(tiles->wide) : 0;
    slice->Height = tiles ? pixels_of(tiles->high) : 0;
  }
  if (transparent != -2) dat->transparent = transparent ? -1 : 0;
  if (overlay >= 0 && overlay <= 2) dat->overlay = overlay;
}

void ChangeMapSliceTileset(Slice* slice, TilesetData* tileset) {
  MapSliceData* dat = map_data_for(slice, "ChangeMapSliceTileset");
  if (dat) dat->tileset = tileset;
}

void DrawMapSlice(Slice* slice, int page) {
  MapSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawMapSlice null ptr");
    return;
  }
  // A layer is attached after the map loads; until then there is nothing to
  // show, and that is not an error.
  if (!dat->tiles || !dat->tileset) return;
  // Map layers are a kind of slice drawing: their time goes to the slice-type
  // timer's "Map layers", inside the frame's drawing, not to slice updates.
  const int timed = slice_type_timer.start_if_idle(kMapTimerCategory);
  draw_map_layer(*dat->tiles, camera_for(slice->ScreenX), camera_for(slice->ScreenY), dat->tileset, page,
                 dat->transparent != 0, dat->overlay, dat->pass, 0, -1, &dat->drawopts);
  slice_type_timer.stop_if_in(timed);
}

void DisposeMapSlice(Slice* slice) {
  if (!slice) return;
  // The layers and the tileset belong to the loaded map.
  delete static_cast<MapSliceData*>(slice->SliceData);
  slice->SliceData = nullptr;
}

void SaveMapSlice(Slice* slice, Reload::Node* node) {
  if (!slice || !node) debug("SaveMapSlice null ptr");
}

void LoadMapSlice(Slice* slice, Reload::Node* node) {
  if (!slice || !node) debug("LoadMapSlice null ptr");
}
