// What the game-data library asks of the debug tools (src/debug): the live
// reload's record of the lumps loaded last.
#pragma once
#include <cstdint>
#include <string>

// One reloadable part: marks of the live reload and the hash of the file
// loaded last (0 when there was none).
struct LumpReloadPart {
  bool dirty = false;
  bool changed = false;
  int64_t hash = 0;
  // The reload policy: 0 never, 1 always, 2 if no in-game changes, -1 merge
  // in-game changes.
  int32_t mode = 1;
};
extern LumpReloadPart lump_reload_global_npcs;
// The current map's parts, each marked as freshly loaded by its loader (for
// npcl only the changed mark is cleared).
struct LumpReloadState {
  LumpReloadPart gmap, maptiles, passmap, foemap, zonemap, npcd;
  LumpReloadPart npcl{false, false, 0, -1};
};
extern LumpReloadState lump_reloading;

// The script log gets a line when it is on.
void script_log_out_if_enabled(const std::string& text);
// True while the player runs a test play spawned by the editor.
bool editor_test_play();
// Keeps copies of the map's lumps before the test play changes them.
void make_map_backups();
