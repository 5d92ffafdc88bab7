// What battles ask of the debug tools (src/debug): the editor link's
// reloads, the display modes the battle's debug keys switch, the frame-time
// measurement they end, the switch that enables those keys, the log viewer
// and the formation texts; the tag debugger drawn over the battle.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "gamedata/formation_records.h"
#include "script/needs_debug.h"   // script_debugger_flags

// 0 off, 1 seven rows, 2 screen-high.
extern int32_t tag_debugger_mode;
// The CPU-usage overlay: 0 off, 1 percent, 2 milliseconds.
extern int32_t cpu_usage_mode;
// Ends the CPU-usage overlay's current frame measurement.
void end_cpu_usage_measurement();
// Whether the author's debug keys answer: the debug-keys switch, or
// preference bit 8 clear.
bool debug_keys_enabled();
// Opens a file with the system's viewer; false (after a message) on failure.
bool open_document(const std::string& path);
// The formation's enemies as one short line ("Slime*3 Ghost").
std::string describe_formation(const Formation& form);
// The same with the enemies' names from name_of (a list of many formations
// looks each enemy's record up once).
std::string describe_formation_with(const Formation& form, const std::function<std::string(int32_t)>& name_of);

// True when the game was started by the editor for a test play.
bool running_under_editor();
// Applies the lump changes the editor has announced, as far as a battle can
// take them (the rest wait for the map).
void reload_lumps_in_battle();

// The tag debugger over the battle screen, while it is switched on.
void battle_tag_debugger(int32_t page);
struct Slice;
// The frame-time profiler's display over a screen, while it is switched on.
void draw_cpu_usage_overlay(int page, Slice* root);
