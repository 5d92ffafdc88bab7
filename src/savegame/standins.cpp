// Stand-ins for save games, persistent data and achievements, until they
// exist. No save slot can be read and no Steam client is loaded.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_savegame.h"
#include "menus/needs_savegame.h"

bool achievements_loaded = false;

void save_persist_reld() { NOT_YET("save_persist_reld"); }

std::string saveslot_text_code(int, const std::string& letter, int number) {
  NOT_YET("saveslot_text_code");
  // A slot that cannot be read leaves the code as it was.
  return "${" + letter + std::to_string(number) + "}";
}

void steam_run_callbacks() {}   // no Steam client is loaded

// ---- What the menus ask of save games (menus/needs_savegame.h) ----------------------
void delete_save_load_for_textbox(int32_t, int32_t, int32_t) {
  NOT_YET("delete_save_load_for_textbox");
}
void update_achievements_from_tags() {}   // no achievements are defined yet

// ---- What the built-in commands ask (script/needs_savegame.h) -------------------------
#include "script/needs_savegame.h"

void steam_set_rich_presence(const std::string&, const std::string&) {}   // no Steam client is loaded
