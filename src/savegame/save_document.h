// The save document: a tree document with the root "rsav" that holds a game
// in progress, its writer gamestate_to_reload and reader
// gamestate_from_reload, and the writers and readers of its top-level
// children. Readers never fail: every problem is reported in the debug log,
// labelled with the slot being read, and the child is skipped or defaulted.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Reload {
struct Node;
}

constexpr int kSaveVersion = 7;
constexpr int kLastGlobal = 50000;

// The slot (and file-name prefix) whose document is being saved or read; -1
// and "" otherwise. They only label reports.
extern int32_t current_save_slot;
extern std::string current_save_prefix;

// "Save slot " + prefix + slot + ": " + message, as an error line of the log.
void rsav_slot_error(const std::string& message);

void gamestate_to_reload(Reload::Node* root);
void gamestate_from_reload(Reload::Node* root);

void gamestate_state_to_reload(Reload::Node* parent);
void gamestate_state_from_reload(Reload::Node* node);
void gamestate_script_to_reload(Reload::Node* parent);
void gamestate_script_from_reload(Reload::Node* node);
void gamestate_globals_to_reload(Reload::Node* parent, int first, int last);
void gamestate_globals_from_reload(Reload::Node* parent, int first, int last);
void gamestate_strings_to_reload(Reload::Node* parent);
void gamestate_strings_from_reload(Reload::Node* node);
void gamestate_party_to_reload(Reload::Node* parent);
void gamestate_party_from_reload(Reload::Node* node);
void gamestate_spelllist_from_reload(int slot, int list, Reload::Node* node);
void gamestate_tags_to_reload(Reload::Node* parent);
void gamestate_tags_from_reload(Reload::Node* node);
void gamestate_onetime_to_reload(Reload::Node* parent);
void gamestate_onetime_from_reload(Reload::Node* node);
void gamestate_inventory_to_reload(Reload::Node* parent);
void gamestate_inventory_from_reload(Reload::Node* node);
void gamestate_shops_to_reload(Reload::Node* parent);
void gamestate_shops_from_reload(Reload::Node* node);
void gamestate_vehicle_to_reload(Reload::Node* parent);
void gamestate_vehicle_from_reload(Reload::Node* node);
void gamestate_maps_to_reload(Reload::Node* parent);
void gamestate_maps_from_reload(Reload::Node* node);
void gamestate_npcs_from_reload(Reload::Node* node, int map);
void gamestate_slices_to_reload(Reload::Node* parent);
void gamestate_slices_from_reload(Reload::Node* node);
// The script id of a trigger node ("id", or a "name" that cannot be looked
// up); 0 for a null node.
int32_t script_trigger_from_node(Reload::Node* node);

// The frame-time profiler's category of file reading and writing.
constexpr int kFrameFileIO = 8;
