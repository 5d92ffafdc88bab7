// What the game flow asks of the debug tools (src/debug).
#pragma once
#include <cstdint>
#include <string>

// The next numbered checkpoint screenshot of the automated-testing modes.
void write_checkpoint();

// ---- The editor link, when the editor spawned the player -----------------------------
// The three handshake lines, right after the command line; every failure
// ends the program.
void handshake_with_Vantor();
// After the handshake: the game the editor named and its working folder
// (real path, with a trailing "/"), played in place; false without one.
bool editor_supplied_game(std::string& game, std::string& working_folder);
// The main loop's reload of the lumps the editor changed, once per tick.
void reload_lumps_on_map();
// At a game reset, when the editor recompiled the scripts since they were
// last reloaded whole: the forced reload.
void reload_scripts_changed_by_editor();

// A warning box when the editor that spawned the player is of another
// version than the player; nothing when they are the same.
void warn_editor_version_mismatch();
// The names of the lumps the editor changed, forgotten (the exit routine).
void free_modified_lumps();

// ---- The script debugger and the script log ----------------------------------------
// The debugger's flags word: above 1 the main loop's tick check runs, and
// while it is not 0 each frame shows the debugger.
extern int32_t script_debugger_flags;
// The tick check (where 4) and the display-only drawing.
void breakpoint_check(int32_t where);
void script_debugger(bool display_only);
// The script log: a fresh log at a game's start, the tick summary after the
// scripts ran, the game's end at a reset.
void start_script_log();
void script_log_tick();
void script_log_game_ended();

// Each title pass: the NPC info overlay, the text box information, the tag
// and script debuggers, the free camera, walking through walls, the switch
// that stops random battles and the debug notice go off, and the CPU-usage
// frame ends.
void debug_modes_off_for_title_pass();
// Entering the main loop: the frame timing begins when profiling is on.
void begin_frame_timing_if_profiling();

// The debug description of NPC instance index (several lines).
std::string describe_npc_info(int index);
// ---- The author's debug keys --------------------------------------------------------
// Once per tick after the input update, when the debug keys are enabled.
void debug_keys_tick();
// The debug state the map world reads (-1 true): the main loop skips menus,
// scripts and movement while paused; the party ignores walls; no random
// battles; the arrow keys pan the camera.
extern int32_t game_paused;
extern int32_t walk_through_walls;
extern int32_t random_battles_off;
extern int32_t free_camera_on;
// The NPC info overlay: 0 off, 1 labels and the NPCs under the pointer, 2 also
// the walls around each NPC.
extern int32_t npc_info_mode;
// The overlays the map screen draws over the world each frame, after the
// NPC info overlay: the text box information, the tag debugger, the script
// debugger and the CPU usage.
void draw_debug_overlays(int page);
// Around the drawing of a whole screen's slice tree while the CPU usage
// shows: the slice-type and draw-type timers measure that drawing alone.
void begin_slice_draw_timing();
void end_slice_draw_timing();
