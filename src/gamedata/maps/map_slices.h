// The map slices of the current map, which follow maptiles, the pass map and
// gmap: their sizes, tile data, visibility and order around the walkabout
// layer, where the hero and NPC walkabouts hang, and the camera's limits.
#pragma once
#include <cstdint>

struct Slice;

// Points the map-layer slices and the overhead slice at the current layers
// and the pass map, sets their visibility from gmap and sorts them.
void refresh_map_slice();
// Gives every existing map-layer slice its layer's tileset and the overhead
// slice the tileset of layer 0.
void refresh_map_slice_tilesets();
// Entering a map: the NPC walkabouts go, the slices are made anew when the
// game asks for it, then tilesets, NPC walkabouts and layers follow the map.
void rebuild_map_slices();
// Puts the hero and NPC walkabouts under the layers gmap(16) asks for.
void setup_walkabout_layers();
// The parent of NPC walkabouts; null (reported) when it is missing.
Slice* npc_layer();
// Keeps a camera position (pixels) within the map's edges as the map's edge
// mode says: held inside (a small map centred) or wrapped.
void limitcamera(int32_t& x, int32_t& y);
