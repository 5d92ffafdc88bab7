// Building and maintaining the game's slice tree.
#include "game/game_slices.h"
#include "game/needs_menus.h"
#include "game/hero_pathing.h"

#include <algorithm>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "game/map_layer_draw.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_motion.h"
#include "slices/types/map_slice.h"
#include "slices/types/sprite_slice.h"

// Builds the slice tree that the game is drawn from and keeps pointers to its main layers in
// SliceTable. setup_game_slices clears any earlier tree, makes the root and map root, has
// recreate_map_slices fill the map part, then adds the screen layers. The update functions later
// adjust this tree to the current map and backdrop settings. The table's pointers do not outlive
// the tree, so delete_game_slices resets them together with the outside pointers into it.
SliceTableType SliceTable;

namespace {

constexpr int kOptionBackdropAboveScripts = 39;
constexpr int kOptionRebuildMapSlices = 27;
constexpr int kGenTextboxBackdrop = 58;
constexpr int kGenScriptBackdrop = 50;
constexpr int kGmapEdgeMode = 5;
constexpr int kGmapEdgeTile = 6;

Slice* new_layer_slice(int32_t type, Slice* parent, int32_t lookup, bool fill, bool protect) {
  Slice* sl = NewSliceByType(type, parent, lookup);
  sl->Fill = fill ? 1 : 0;
  sl->Protect = protect ? 1 : 0;
  return sl;
}

Slice* new_map_layer(int layer) {
  MapSliceData dat;
  // Layer 0 is opaque, and the layers above it are transparent so that lower ones show through.
  dat.transparent = layer > 0 ? -1 : 0;
  dat.overlay = 0;
  Slice* sl = NewMapSlice(SliceTable.MapRoot, dat);
  // Lookup codes count downwards: layer 3 gets SL_MAP_LAYER0 - 3.
  sl->Lookup = SL_MAP_LAYER0 - layer;
  return sl;
}

int32_t gmap_at(const std::vector<int32_t>& words, int index) {
  // A word past the end reads as 0, so a map record too short to hold an edge mode gets mode 0.
  return index >= 0 && static_cast<size_t>(index) < words.size() ? words[index] : 0;
}

}  // namespace

void recreate_map_slices(int last_layer) {
  if (!SliceTable.MapRoot) return;
  // At least layer 0 is made, even for a negative number.
  last_layer = std::clamp(last_layer, 0, kMapLayers - 1);
  // The table entries are overwritten, not freed, so the previous map slices must already be gone
  // when this runs.
  for (int i = 0; i <= last_layer; ++i) SliceTable.MapLayer[i] = new_map_layer(i);
  MapSliceData over;
  over.overlay = 2;
  SliceTable.ObsoleteOverhead = NewMapSlice(SliceTable.MapRoot, over);
  SliceTable.ObsoleteOverhead->Lookup = SL_OBSOLETE_OVERHEAD;
  SliceTable.MapOverlay = new_layer_slice(slContainer, SliceTable.MapRoot, SL_MAP_OVERLAY, true, true);
  SliceTable.Walkabout =
      new_layer_slice(slContainer, SliceTable.MapRoot, SL_WALKABOUT_LAYER, true, true);
  SliceTable.HeroLayer = new_layer_slice(slContainer, SliceTable.Walkabout, SL_HERO_LAYER, true, true);
  SliceTable.HeroLayer->AutoSort = sliceAutoSortY;
  SliceTable.NPCLayer = new_layer_slice(slContainer, SliceTable.Walkabout, SL_NPC_LAYER, true, true);
  SliceTable.NPCLayer->AutoSort = sliceAutoSortCustom;
}

// Turns a count into a last index: 3 layers become 0..2, and a count of 0 still gives layer 0
// through the clamp.
void create_map_slices(int layers) { recreate_map_slices(layers - 1); }

void setup_game_slices() {
  delete_game_slices();
  SliceTable.Root = new_layer_slice(slSpecial, nullptr, SL_ROOT, true, false);
  slice_tree_root = SliceTable.Root;
  UpdateSliceTreeRootSize(false);
  SliceTable.MapRoot = new_layer_slice(slContainer, SliceTable.Root, SL_MAPROOT, false, true);
  recreate_map_slices(kMapLayers - 1);

  SliceTable.Backdrop = new_layer_slice(slSprite, SliceTable.Root, SL_BACKDROP, false, true);
  if (SpriteSliceData* dat = GetSpriteSliceData(SliceTable.Backdrop)) {
    dat->spritetype = 9;
    // No picture yet; update_backdrop_slice sets the record and keeps the same sprite type 9.
    dat->record = -1;
  }
  SliceTable.ScriptLayer = new_layer_slice(slSpecial, SliceTable.Root, SL_SCRIPT_LAYER, true, false);
  SliceTable.TextboxLayer = new_layer_slice(slSpecial, SliceTable.Root, SL_TEXTBOX_LAYER, true, false);
  SliceTable.StringLayer = new_layer_slice(slSpecial, SliceTable.Root, SL_STRING_LAYER, false, false);
  SliceTable.Reserve = new_layer_slice(slSpecial, SliceTable.Root, SL_RESERVE, false, false);
  // Slices parked under this layer stay in the tree but out of sight.
  SliceTable.Reserve->Visible = 0;
  SliceTable.Reserve->Paused = 1;
  SliceTable.Reserve->EditorHideChildren = 1;
  // Must wait until both layers exist, since it exchanges their places among the root's children.
  if (preference_bit(kOptionBackdropAboveScripts))
    SwapSiblingSlices(SliceTable.Backdrop, SliceTable.ScriptLayer);
}

void delete_game_slices() {
  // Done while Root still holds the old address, and only on a match, so a root that belongs to
  // another tree is left alone.
  if (slice_tree_root == SliceTable.Root) slice_tree_root = nullptr;
  // Walkabouts live in the tree; their holders must not keep dangling
  // pointers once it is gone.
  for (int slot = 0; slot < 41; ++slot) hero_walkabout_container(slot) = nullptr;
  for (HeroPathing& p : hero_paths) p.marker = nullptr;
  DeleteSlice(&SliceTable.Root, 0);
  // The layers went with the root, so their pointers are cleared too.
  SliceTable = SliceTableType{};
}

void update_map_layer_slices() {
  if (preference_bit(kOptionRebuildMapSlices) && SliceTable.MapRoot) {
    // Fits the slices to the layers of the loaded map: after a map with 5 layers, one with 3 loses
    // slices 3 and 4, and a later map with 5 gets them made again.
    const int n = static_cast<int>(maptiles.size());
    for (int i = 0; i < kMapLayers; ++i) {
      if (i >= n) {
        DeleteSlice(&SliceTable.MapLayer[i], 0);
      } else if (!SliceTable.MapLayer[i]) {
        SliceTable.MapLayer[i] = new_map_layer(i);
        // A new slice has no tileset of its own yet; layers that already exist are not touched
        // here.
        ChangeMapSliceTileset(SliceTable.MapLayer[i], maptilesets[i]);
      }
    }
  }
  refresh_map_slice();
}

void update_backdrop_slice() {
  Slice* backdrop = SliceTable.Backdrop;
  if (!backdrop) return;
  // Both settings hold the record number plus 1, with 0 for none, so a value of 5 shows record 4.
  // The text box is tested first and wins when both are set.
  if (gen[kGenTextboxBackdrop] != 0) {
    ChangeSpriteSlice(backdrop, 9, gen[kGenTextboxBackdrop] - 1, -2, -1, -2, -2,
                      textbox_backdrop_transparent() ? 1 : 0);
    backdrop->Visible = 1;
  } else if (gen[kGenScriptBackdrop] != 0) {
    ChangeSpriteSlice(backdrop, 9, gen[kGenScriptBackdrop] - 1, -2, -1, -2, -2, 0);
    backdrop->Visible = 1;
  } else {
    // Only hides the slice; its picture settings are left as they were.
    backdrop->Visible = 0;
  }
}

void update_map_edge_tile(const std::vector<int32_t>& words, bool wrap_crop_maps) {
  // Mode 0 follows the game-wide choice, passing -1 when wrap_crop_maps is set and the map's own
  // tile otherwise. Modes 1 and 2 fix one of those two whatever that choice is, and another mode
  // leaves the edge tile unchanged.
  switch (gmap_at(words, kGmapEdgeMode)) {
    case 0: set_default_edge_tile(wrap_crop_maps ? -1 : gmap_at(words, kGmapEdgeTile)); break;
    case 1: set_default_edge_tile(-1); break;
    case 2: set_default_edge_tile(gmap_at(words, kGmapEdgeTile)); break;
    default: break;
  }
}
