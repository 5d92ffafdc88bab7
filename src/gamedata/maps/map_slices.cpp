// Keeping the map screen's slices in line with the loaded map.
#include "gamedata/maps/map_slices.h"

#include <algorithm>
#include <string>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_graphics.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_motion.h"
#include "slices/slice_search.h"
#include "slices/types/map_slice.h"
#include "slices/types/sprite_slice.h"

namespace {

// Keeps the slice tree of the map screen matched to the loaded tile layers, pass map and gmap. On
// entering a map, rebuild_map_slices applies the tilesets and calls refresh_map_slice, which
// sizes, fills and orders the layers and ends in setup_walkabout_layers to hang up heroes and
// NPCs. They share SliceTable, whose entries may be null. The tile data must be loaded first, as
// layer count and pixel sizes come from it. limitcamera works separately, on the camera's position
// and mode.
constexpr int kGmapWalkaboutLayering = 16;   // 2 together, 1 NPCs above heroes
constexpr int kGmapLayerVisibility = 19;
constexpr int kGmapEdgeMode = 5;
constexpr int kOptionRebuildMapSlices = 27;
constexpr int kPartySlots = 41;
constexpr int kCameraModeWord = 45;
constexpr int kCameraPanning = 2;

int layer_count() { return static_cast<int>(std::min<size_t>(maptiles.size(), kMapLayers)); }

Slice* new_protected_layer(Slice* parent, int32_t lookup, uint8_t autosort) {
  Slice* sl = NewSliceByType(slContainer, parent, lookup);
  sl->Fill = 1;
  sl->Protect = 1;
  sl->AutoSort = autosort;
  return sl;
}

// The active-party rank of a filled party slot 0..3, or -1.
int slot_rank(int slot) {
  // Counts the filled slots before this one: with slots 0 and 2 filled and slot 1 empty, slot 2
  // has rank 1.
  int rank = 0;
  for (int s = 0; s < slot && s < 4; ++s)
    if (party_slot_hero_id(s) >= 0) ++rank;
  return party_slot_hero_id(slot) >= 0 ? rank : -1;
}

// Step 4 of setup_walkabout_layers: each party walkabout into its layer.
void place_hero_walkabouts() {
  // Slots from 4 up go under Reserve, slots 0 to 3 under the shared walkabout slice or the hero
  // layer. hero_layer is asked only when that parent is missing, by rank, or by slot number if
  // there is no rank.
  for (int slot = 0; slot < kPartySlots; ++slot) {
    Slice* container = hero_walkabout_container(slot);
    if (!container) continue;
    const int rank = slot < 4 ? slot_rank(slot) : -1;
    Slice* parent = nullptr;
    if (slot < 4)
      parent = gmap_at(kGmapWalkaboutLayering) == 2 ? SliceTable.Walkabout : SliceTable.HeroLayer;
    else
      parent = SliceTable.Reserve;
    if (!parent) parent = hero_layer(rank < 0 ? slot : rank);
    if (parent) SetSliceParent(container, parent);
  }
}

// Taking the containers out of the tree keeps them alive while their parent layers are deleted;
// place_hero_walkabouts hangs them up again.
void detach_hero_walkabouts() {
  for (int slot = 0; slot < kPartySlots; ++slot)
    if (Slice* container = hero_walkabout_container(slot)) OrphanSlice(container);
}

}  // namespace

Slice* npc_layer() {
  const int32_t layering = gmap_at(kGmapWalkaboutLayering);
  Slice* layer = layering == 2 ? SliceTable.Walkabout : SliceTable.NPCLayer;
  if (!layer) debug_at_level(errShowBug, "NPC_LAYER: NULL layer; gmap(16)=" + std::to_string(layering));
  return layer;
}

// Walkabouts are detached before any layer is deleted, then hung under the resulting layers.
// Without a walkabout slice they stay detached.
void setup_walkabout_layers() {
  detach_hero_walkabouts();
  for (NPCInst& inst : npc)
    if (inst.slice) OrphanSlice(inst.slice);
  if (!SliceTable.Walkabout) return;

  const int32_t layering = gmap_at(kGmapWalkaboutLayering);
  if (layering == 2) {
    DeleteSlice(&SliceTable.HeroLayer, 0);
    DeleteSlice(&SliceTable.NPCLayer, 0);
    SliceTable.Walkabout->AutoSort = sliceAutoSortY;
  } else {
    SliceTable.Walkabout->AutoSort = sliceAutoSortNone;
    if (!SliceTable.HeroLayer)
      SliceTable.HeroLayer = new_protected_layer(SliceTable.Walkabout, SL_HERO_LAYER, sliceAutoSortY);
    if (!SliceTable.NPCLayer)
      SliceTable.NPCLayer = new_protected_layer(SliceTable.Walkabout, SL_NPC_LAYER, sliceAutoSortCustom);
    // With layering 1 heroes sort at 0 and NPCs at 1, which puts the NPCs on top; other values
    // reaching this branch swap the two.
    SliceTable.HeroLayer->Sort = layering == 1 ? 0 : 1;
    SliceTable.NPCLayer->Sort = layering == 1 ? 1 : 0;
    KeySortChildSlices(SliceTable.Walkabout);
  }
  place_hero_walkabouts();
  for (NPCInst& inst : npc) {
    if (!inst.slice) continue;
    if (Slice* parent = npc_layer()) SetSliceParent(inst.slice, parent);
  }
}

void refresh_map_slice() {
  const int32_t w = mapsizetiles.x * kMapTileSize, h = mapsizetiles.y * kMapTileSize;
  auto size = [&](Slice* sl) {
    if (!sl) return;
    sl->Width = w;
    sl->Height = h;
  };
  size(SliceTable.MapRoot);
  for (Slice* layer : SliceTable.MapLayer) size(layer);
  size(SliceTable.ObsoleteOverhead);
  size(SliceTable.MapOverlay);

  const int n = layer_count();
  for (int j = 0; j < n; ++j) {
    Slice* layer = SliceTable.MapLayer[j];
    if (!layer) {
      showbug("NULL SliceTable.MapLayer(" + std::to_string(j) +
              ") when resetting tilesets in refresh_map_slice()");
      continue;
    }
    ChangeMapSlice(layer, &maptiles[j], &passmap);
    // Layer 0 is shown whatever gmap says, so the bits are shifted by one: layer 1 reads bit 0,
    // layer 2 reads bit 1.
    layer->Visible = j == 0 || readbit(gmap, kGmapLayerVisibility, j - 1) ? 1 : 0;
  }
  // Slices beyond the map's layer count are kept, but lose their tile data and are hidden, so
  // layers of a previous map do not show.
  for (int j = n; j < kMapLayers; ++j) {
    if (Slice* layer = SliceTable.MapLayer[j]) {
      ChangeMapSlice(layer, nullptr, nullptr);
      layer->Visible = 0;
    }
  }
  if (SliceTable.ObsoleteOverhead)
    ChangeMapSlice(SliceTable.ObsoleteOverhead, maptiles.empty() ? nullptr : &maptiles[0], &passmap);

  // The walkabout layer sits above layer w - 1; layers above it move up one.
  const int32_t wanted = gmap_at(kGmapWalkaboutLayerWord);
  // Held to 1..n, so the walkabouts stand above layer 0 at least: with n = 3, a wanted 0 gives 1
  // and a wanted 5 gives 3.
  const int wl = n < 1 ? 0 : (wanted > n ? n : std::clamp<int>(wanted, 1, n));
  for (int j = 0; j < kMapLayers; ++j) {
    Slice* layer = SliceTable.MapLayer[j];
    if (!layer) {
      if (j < n) showbug("Null map layer " + std::to_string(j) + " when sorting in refresh_map_slice");
      continue;
    }
    // With n = 4 and wl = 2, layers 0 and 1 keep their keys, the walkabouts take 2, layers 2 and 3
    // move to 3 and 4, the overhead slice gets 5 and the overlay 6. An unused layer keeps its
    // index, which may tie with a used one, but it is hidden.
    layer->Sort = j < wl || j >= n ? j : j + 1;
  }
  if (SliceTable.Walkabout) SliceTable.Walkabout->Sort = wl;
  if (SliceTable.ObsoleteOverhead) SliceTable.ObsoleteOverhead->Sort = n + 1;
  if (SliceTable.MapOverlay) SliceTable.MapOverlay->Sort = n + 2;
  if (SliceTable.MapRoot) KeySortChildSlices(SliceTable.MapRoot);

  setup_walkabout_layers();
}

void refresh_map_slice_tilesets() {
  for (int j = 0; j < kMapLayers; ++j)
    if (Slice* layer = SliceTable.MapLayer[j]) ChangeMapSliceTileset(layer, maptilesets[j]);
  if (SliceTable.ObsoleteOverhead) ChangeMapSliceTileset(SliceTable.ObsoleteOverhead, maptilesets[0]);
}

void rebuild_map_slices() {
  for (NPCInst& inst : npc) DeleteSlice(&inst.slice, 0);
  if (preference_bit(kOptionRebuildMapSlices) && SliceTable.MapRoot) {
    detach_hero_walkabouts();
    for (Slice*& layer : SliceTable.MapLayer) DeleteSlice(&layer, 0);
    DeleteSlice(&SliceTable.ObsoleteOverhead, 0);
    DeleteSlice(&SliceTable.MapOverlay, 0);
    DeleteSlice(&SliceTable.HeroLayer, 0);
    DeleteSlice(&SliceTable.NPCLayer, 0);
    DeleteSlice(&SliceTable.Walkabout, 0);
    DeleteSliceChildren(SliceTable.MapRoot);
    // One layer is made even when the map has no tile layers.
    create_map_slices(std::max(layer_count(), 1));
    place_hero_walkabouts();
  }
  refresh_map_slice_tilesets();
  watch_npc_visibility_tags();
  refresh_map_slice();
}

// Gives each placed NPC the picture and palette of its definition. Ids count from 1, so id 3 uses
// definition 2 of its pool. Entries that cannot be resolved are logged or passed over, and the
// loop goes on.
void reset_npc_graphics() {
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    NPCInst& inst = npc[i];
    if (inst.id <= 0) continue;
    const int index = inst.id - 1;
    const int pool = inst.pool;
    if (pool < 0 || pool > 1) continue;
    const NPCDefPool& defs = npcs[pool];
    if (index >= static_cast<int>(defs.size())) {
      debug("reset_npc_graphics: ignore npc " + std::to_string(i) + " because npc def " +
            std::to_string(index) + " is out of range (>" + std::to_string(static_cast<int>(defs.size()) - 1) +
            ") for pool " + std::to_string(pool));
      continue;
    }
    if (!inst.slice) {
      debug("null container slice in set_walkabout_sprite");
      debug("null container slice in set_walkabout_vis");
      continue;
    }
    if (Slice* sprite = LookupSlice(SL_SPRITE, inst.slice))
      ChangeSpriteSlice(sprite, 4, defs[index].words[npcd_picture], defs[index].words[npcd_palette], -1, -2, -2, -2);
    else
      debug_at_level(errShowBug, "SET_WALKABOUT_SPRITE: missing sprite component");
    inst.slice->Visible = 1;
  }
}

void limitcamera(int32_t& x, int32_t& y) {
  const int32_t screen_w = SliceTable.Root ? SliceTable.Root->Width : 320;
  const int32_t screen_h = SliceTable.Root ? SliceTable.Root->Height : 200;
  const int32_t map_w = mapsizetiles.x * kMapTileSize, map_h = mapsizetiles.y * kMapTileSize;
  const int32_t mode = gmap_at(kGmapEdgeMode);
  if (mode == 0) {
    const int32_t old_x = x, old_y = y;
    // Clamps to the map, then shifts by half the spare screen width. On a screen of 320, a map
    // 1000 wide turns x = 900 into 680; a map 200 wide clamps to 0 and shifts by 60, giving -60,
    // which centres it.
    x = std::max(std::min(x, map_w - screen_w), 0) - std::max(screen_w - map_w, 0) / 2;
    y = std::max(std::min(y, map_h - screen_h), 0) - std::max(screen_h - map_h, 0) / 2;
    // A pan that runs into the edge is taken out of panning mode.
    if ((x != old_x || y != old_y) && gen[kCameraModeWord] == kCameraPanning) gen[kCameraModeWord] = -1;
  } else if (mode == 1) {
    auto wrap = [](int32_t v, int32_t half, int32_t size) {
      if (size <= 0) return v;
      // Wraps the middle of the screen, not its corner: with size 1000 and half 160, v = -200
      // gives -40, raised to 960 and returned as 800. The sum is 64-bit so that it cannot
      // overflow, and adding size corrects the negative remainder C++ gives.
      int64_t c = (int64_t{v} + half) % size;
      if (c < 0) c += size;
      return static_cast<int32_t>(c - half);
    };
    x = wrap(x, screen_w / 2, map_w);
    y = wrap(y, screen_h / 2, map_h);
  }
}
