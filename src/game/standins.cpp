// Stand-ins for the game flow and the map world, until they exist. No game
// is in progress: the party is empty, no master palette is loaded and the
// folders of a game are empty.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_game.h"
#include "backends/needs_game.h"
#include "gamedata/needs_game.h"
#include "menus/needs_game.h"
#include "gamedata/maps/map_slices.h"
#include "game/map_screen.h"
#include "game/device_setup.h"
#include "game/world_seams.h"
#include "gamedata/maps/npc_instances.h"

int vpage = 0;
int dpage = 1;
int32_t camera_x = 0;
int32_t camera_y = 0;
std::string game_lump_prefix;
int32_t current_master_palette = -1;
std::vector<int32_t> tag_bits(1001, 0);
std::vector<int32_t> onetime_bits(1001, 0);
// No map queues its music yet.
QueuedMusicChange queued_music_change;

std::string game_short_name() { return ""; }


void report_leaked_global_nodes() { NOT_YET("report_leaked_global_nodes"); }

// ---- Map-world data that slice contexts describe (core/needs_game.h) ---------
// No map is loaded and the party is empty.

int npc_instance_id(int index) { return index >= 0 && index < kMaxNPCInstances ? npc[size_t(index)].id : 0; }

// ---- What the mouse controls ask of the text boxes: none waits yet ----------------------
int32_t textbox_choices_flag() {
  NOT_YET("textbox_choices_flag");
  return 0;
}
bool textbox_choice_box_accepts(XYPair) { return true; }

// ---- What the menus and text boxes ask of the game (menus/needs_game.h) ----------------
// The party changes, items and tags of text boxes are not built yet.
void after_battle_map_refresh() { NOT_YET("after_battle_map_refresh"); }
// Nothing forbids leaving yet.
bool exit_allowed() { return true; }
