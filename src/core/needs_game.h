// What the core, storage and graphics libraries ask of the game flow and the
// map world (src/game): the one exit routine, start-up, the current pages,
// the working folder, the party and the tags of the game in progress.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DrawOptions;
struct Frame;
struct TileMap;
struct TilesetData;

// ---- Start-up and the one way out ------------------------------------------------

// The orderly shutdown: logs, optionally fades out over 500 ms, frees the
// scripts, deletes the working folder, closes the devices and ends the
// process with exit_code.
[[noreturn]] void exitprogram(bool fade_out, int exit_code);
// exitprogram without fade and with exit code 1.
[[noreturn]] void fatal_exit();
// Deletes this run's temporary folder (logged), as every end of the program
// does, a start that failed before any device was up included.
void remove_run_tmpdir();
// The fatal bug screen; ends the program with exit code 1.
[[noreturn]] void fatal_bug(const std::string& message);
// Shows the message as a fatal error and ends the program.
[[noreturn]] void fatal_error(const std::string& message);
// The program's early start-up: the log, the start time, the program folder,
// the OS layer and the editor channel of "-from_Vantor".
void start_up_sequence(int argc, char* argv[]);

// ---- Screen ------------------------------------------------------------------------

// The two page numbers of the current screen: the one drawn on and the spare.
extern int vpage;
extern int dpage;
// The map pixel shown at the screen's top-left corner.
extern int32_t camera_x;
extern int32_t camera_y;
// The game's short name, the prefix of screenshot file names; empty when none.
std::string game_short_name();

// ---- Folders -----------------------------------------------------------------------

// The folder the game's lumps are read from (ends with the separator).
extern std::string workingdir;
// The game being played as it was chosen: its ".rpg" file or its folder.
extern std::string game_path;
// A game to play has been chosen (game_path names it).
extern bool game_chosen;
// The chosen game is a folder of lumps read where it is, not a ".rpg" file.
extern bool game_in_place;
// workingdir + the game's lump-name prefix; empty while no game is loaded.
extern std::string game_lump_prefix;

// ---- The game in progress -----------------------------------------------------

// The master palette number of the running game; -1 when none is loaded.
extern int32_t current_master_palette;

// Tag bits and one-time-use bits: 1001 elements each, used as 16-bit words
// of flags (bit n is bit n mod 16 of element n / 16).
extern std::vector<int32_t> tag_bits;
extern std::vector<int32_t> onetime_bits;

// The party: slots 0..40, of which 0..3 are the active party.
constexpr int active_party_slots() { return 4; }
// The hero id in a party slot, -1 when the slot is empty or out of range.
int party_slot_hero_id(int slot);
// The current name of the hero in a party slot; empty for an empty slot.
std::string party_slot_hero_name(int slot);
// Renames the hero in a party slot; nothing for an empty slot.
void set_party_slot_hero_name(int slot, const std::string& name);
// Current value of stat 0..11 of the hero in a slot (0 HP, 1 MP...); 0 for an
// empty slot.
int party_slot_stat(int slot, int stat);
// The slot holding hero id. step -1 searches 40 down to 0; a step of 1 or
// more searches 0, step, 2*step... Not found: -1, reported at error_level
// when that is above 0.
int findhero(int hero_id, int step = 1, int error_level = 0);

// Draws, for each tile map in order, its tile at (x, y) into the 20x20
// destination; the pass map (or null) decides flagged tiles of layer 0.
void draw_layers_at_tile(Frame* dest, const std::vector<TileMap*>& tilemaps,
                         const std::vector<TilesetData*>& tilesets, int x, int y,
                         TileMap* pass_map);

// Draws the visible 20 x 20 tiles of a tile layer onto page, with map pixel
// (x, y) at the page's top-left corner, within the current clip. overheadmode
// 0 draws every tile, 1 those the pass map does not mark overhead (bit 7), 2
// only those. The drawing goes through a view of the page from row ystart,
// yheight rows high (-1: to the bottom). opts null: the default options.
void draw_map_layer(const TileMap& tiles, int32_t x, int32_t y, TilesetData* tileset, int page,
                    bool trans, int overheadmode, const TileMap* pass, int32_t ystart = 0,
                    int32_t yheight = -1, DrawOptions* opts = nullptr);

// When a game is left: reports nodes still attached to global_nodes_doc.
void report_leaked_global_nodes();

// ---- Map-world data that slice contexts describe -----------------------------

// The id word of NPC instance index (0-based): the definition index + 1, 0
// for an empty slot, negative while hidden by its tag conditions; 0 for an
// index outside the instance table.
int npc_instance_id(int index);
// The rank of a filled party slot among the present heroes (the number of
// filled slots before it); -1 for one outside 0..40, and for an empty slot
// (logged as an error).
int party_slot_to_rank(int slot);
