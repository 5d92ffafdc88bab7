// Choosing and loading the tilesets of a map's layers.
#include "gamedata/maps/tilesets.h"

#include <string>

#include "core/errors.h"
#include "gamedata/maps/tile_animations.h"
#include "gamedata/maps/tilesetdata.h"
#include "gfx/frame.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spriteset.h"

namespace {

// gmap words are read from a map lump that may be short; what it does not
// hold is 0.
int32_t gmap_word(const std::vector<int32_t>& gmap, int index) {
  return index >= 0 && static_cast<size_t>(index) < gmap.size() ? gmap[index] : 0;
}

// An index past the end is dropped rather than growing gmap, so repairing a word that a short lump
// lacks changes nothing.
void set_gmap_word(std::vector<int32_t>& gmap, int index, int32_t value) {
  if (index >= 0 && static_cast<size_t>(index) < gmap.size()) gmap[index] = value;
}

// Only the pattern position restarts; xoff and yoff keep their values.
void restart_animations(TilesetData& ts) {
  for (TileAnimState& state : ts.state) {
    state.cycle = 0;
    state.pt = 0;
    state.skip = 0;
  }
}

}  // namespace

// The words lie in three separate runs, so layer 4 gives 27 and layer 9 gives 371.
int layer_tileset_index(int layer) {
  if (layer >= 0 && layer <= 2) return 22 + layer;
  if (layer >= 3 && layer <= 7) return 26 + (layer - 3);
  if (layer >= 8 && layer <= 15) return 370 + (layer - 8);
  showbug("layer_tileset_index: Bad map layer " + std::to_string(layer));
  return 0;
}

int32_t get_layer_tileset(std::vector<int32_t>& gmap, int layer) {
  const int index = layer_tileset_index(layer);
  const int32_t v = gmap_word(gmap, index);
  // Stored one higher than the tileset number, which leaves 0 free to mean the default: a word of
  // 5 gives tileset 4.
  if (v > 0) return v - 1;
  const int32_t default_tileset = gmap_word(gmap, 0);
  if (v == 0 && default_tileset >= 0) return default_tileset;
  // The value that is wrong: the layer's own word, or the default it
  // points to.
  const int32_t bad = v < 0 ? v : default_tileset;
  showerror_at("Map corruption: a layer tileset set to " + std::to_string(bad), false, false);
  set_gmap_word(gmap, index, 0);
  if (default_tileset < 0) set_gmap_word(gmap, 0, 0);
  return 0;
}

void loadtilesetdata(std::span<TilesetData*> tilesets, int layer, int32_t tileset) {
  if (layer < 0 || static_cast<size_t>(layer) >= tilesets.size()) {
    showbug("loadtilesetdata: Bad map layer " + std::to_string(layer));
    return;
  }
  TilesetData*& slot = tilesets[layer];
  // An unchanged tileset keeps its record, and with it the running animation state.
  if (slot && slot->num == tileset) return;
  if (slot) {
    // A record that other slots share goes on serving them.
    bool shared = false;
    for (size_t i = 0; i < tilesets.size(); ++i)
      if (i != static_cast<size_t>(layer) && tilesets[i] == slot) shared = true;
    if (!shared) {
      // TilesetData has no destructor that gives up its sprite reference, so this must come before
      // the delete.
      frame_unload(&slot->spr);
      delete slot;
    }
  }
  slot = new TilesetData{};
  slot->num = tileset;
  slot->spr = frame_load(sprTypeTilesetStrip, tileset);
  loadtanim(tileset, slot->anim);

  // The state is copied from the first other layer with this number, while the record itself stays
  // separate. Without a match the new record's zeroed state stands.
  for (size_t i = 0; i < tilesets.size(); ++i) {
    const TilesetData* other = tilesets[i];
    if (i != static_cast<size_t>(layer) && other && other->num == tileset) {
      slot->state[0] = other->state[0];
      slot->state[1] = other->state[1];
      break;
    }
  }
}

void loadmaptilesets(std::span<TilesetData*> tilesets, std::vector<int32_t>& gmap,
                     bool resetanim) {
  for (int layer = 0; layer < kMapLayers; ++layer) {
    // Repairs to gmap carry over to later layers: with word 0 at -3, the first layer relying on
    // the default reports the error and sets it to 0, and the next one reads 0 without a report.
    loadtilesetdata(tilesets, layer, get_layer_tileset(gmap, layer));
    if (resetanim && static_cast<size_t>(layer) < tilesets.size() && tilesets[layer])
      restart_animations(*tilesets[layer]);
  }
}
