// Stand-ins for the game-data readers, until they exist. Without them no
// game data is loaded: the tables stay empty or zero, readers give their
// "missing" answers and log once that they are not available.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_gamedata.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/npc_graphics.h"

void load_distrib_document(DistribState&) { NOT_YET("load_distrib_document"); }
void prepare_map_no_battle(bool, bool) { NOT_YET("prepare_map_no_battle"); }
// No walkabout slices are made yet, so there are no NPC sprites to refresh.
void reset_npc_graphics() { NOT_YET("reset_npc_graphics"); }
// No map slices are made yet.
void refresh_map_slice() { NOT_YET("refresh_map_slice"); }
void refresh_map_slice_tilesets() { NOT_YET("refresh_map_slice_tilesets"); }
