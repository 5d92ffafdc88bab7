// Preparing the current map after it changed: state files of the map left,
// the lumps or state files of the map entered, its slices and NPCs.
#pragma once

// Prepares the current map as after a map change that is not the end of a
// battle; afterload when a saved game was just loaded.
void prepare_map_no_battle(bool afterbattle = false, bool afterload = false);
