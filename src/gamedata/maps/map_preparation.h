// Preparing the current map after it changed: state files of the map left,
// the lumps or state files of the map entered, its music, slices, doors and
// NPCs, and the party, vehicle and camera fixed up for it. The map entered
// is doors_current_map.
#pragma once

// afterbattle: the map is the one a battle was fought on (its NPCs, slices
// and name display stay). afterload: 0 the party arrived normally (the
// caterpillar collapses onto the leader), -1 a saved game was just loaded
// (the leader stands still at speed 4); any other value takes neither path.
void prepare_map(int afterbattle = 0, int afterload = 0);
// The same with afterbattle taken as false; afterload true when a saved game
// was just loaded.
void prepare_map_no_battle(bool afterbattle = false, bool afterload = false);
