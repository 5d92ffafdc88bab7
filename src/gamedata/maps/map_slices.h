// The map slices of the current map, which follow maptiles, the pass map and
// gmap.
#pragma once

// Points the map-layer slices and the overhead slice at the current layers
// and the pass map, sets their visibility from gmap and sorts them.
void refresh_map_slice();
// Gives every existing map-layer slice its layer's tileset and the overhead
// slice the tileset of layer 0.
void refresh_map_slice_tilesets();
