// Stand-ins for the debug tools and prompts, until they exist. Nothing can
// be shown: a notification is refused (its text still goes to the log), a
// prompt answers "cancelled", and the frame-time profiler stays off.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "backends/display_needs.h"
#include "core/needs_debug.h"
#include "gamedata/needs_debug.h"
#include "script/needs_debug.h"

int notification(const std::string& message, bool) {
  NOT_YET("notification");
  debugline("notification: " + message);
  return 0;
}

void pop_warning(const std::string& text) {
  NOT_YET("pop_warning");
  debugline("pop_warning: " + text);
}

int multichoice_prompt(const std::string&, const std::vector<std::string>&, int, int escval,
                       const std::string&, const std::string&, XYPair, bool) {
  NOT_YET("multichoice_prompt");
  return escval;
}

bool prompt_for_string(std::string&, const std::string&, int) {
  NOT_YET("prompt_for_string");
  return false;
}

ItemizedTimer frame_timer;
ItemizedTimer slice_type_timer;
ItemizedTimer draw_type_timer;

int ItemizedTimer::switch_to(int) { return -2; }
int ItemizedTimer::start_if_idle(int) { return 0; }
void ItemizedTimer::stop_if_in(int) {}

// What the display layer asks (backends/display_needs.h): without the editor
// link the player is never a test play.
bool running_under_editor() { return false; }
// Without the editor link there is no handshake, so never linked.
bool linked_to_editor() { return false; }

// What the game-data readers record for the live reload (gamedata/needs_debug.h):
// plain state until the reload exists.
LumpReloadPart lump_reload_global_npcs;
LumpReloadState lump_reloading;

// The script debugger.
std::string script_debugger_call_chain(bool) {
  NOT_YET("script_debugger_call_chain");
  return "";
}
bool script_debugger_active() { return false; }
// Until the script log file exists, its lines go to the debug log.
void script_log_out(const std::string& text) { debugline("script log: " + text); }
std::string script_log_entry_text() { return ""; }
void script_debugger_break() { NOT_YET("script_debugger_break"); }
// ---- Map loading (gamedata/needs_debug.h) ------------------------------------------
// No script log and no editor link exist yet: nothing is logged or backed up.
void script_log_out_if_enabled(const std::string&) {}
bool editor_test_play() { return false; }
void make_map_backups() { NOT_YET("make_map_backups"); }


// ---- The NPC info overlay's mouse box (game/needs_debug.h) ----------------------------
std::string describe_npc_info(int) {
  NOT_YET("describe_npc_info");
  return "";
}
