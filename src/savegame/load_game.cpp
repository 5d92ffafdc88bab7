// Loading a saved game: reading the slot first, then the game state from
// it, the load-game script and the saved map.
#include "savegame/load_game.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/paths.h"
#include "game/caterpillar.h"
#include "game/game_flow.h"
#include "game/main_loop_requests.h"
#include "game/party_changes.h"
#include "game/tmpdir.h"
#include "game/walkabouts.h"
#include "game/world_walls.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "core/needs_debug.h"
#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// Loads a saved game in two stages. read_save_slot opens and checks a slot and leaves it in kept;
// loadgame later applies what is kept, or reads the slot itself if another one or none is held,
// and then releases it. doloadgame wraps loadgame and goes on to queue the load-game script,
// prepare the map, restore the vehicle and refresh the party. Calling begin_loadgame first lets a
// bad slot be refused while the running game is still intact.
constexpr int kGenLoadgameScript = 57;

// A slot read by read_save_slot and not yet applied.
struct ReadSlot {
  int slot = -1;
  std::string prefix;
  Reload::Doc* doc = nullptr;   // a ".rsav" slot
  bool old = false;             // a slot of the old save file
} kept;

}  // namespace

// kept owns its document, so it is freed before the record is overwritten.
void drop_read_save_slot() {
  Reload::FreeDocument(kept.doc);
  kept = ReadSlot{};
}

std::string read_save_slot(int slot, const std::string& prefix) {
  // Whatever was kept goes first, so a failed read leaves nothing behind for loadgame to apply.
  drop_read_save_slot();
  if (!save_prefix_ok(prefix)) return "loadgame: save slot prefix is not allowed to include path";
  if (slot < 0) return "Save slot empty";
  // From here on errors are collected instead of returned, so that the previous timer is always
  // restored below.
  const int previous = frame_timer.switch_to(kFrameFileIO);
  std::string error;
  const std::string file = save_slot_file(slot, prefix);
  if (fileisreadable(file)) {
    Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole | Reload::optQuietIfMissing);
    if (!doc || !Reload::DocumentRoot(doc)) {
      Reload::FreeDocument(doc);
      error = "Save file couldn't be opened or is corrupt: " + file;
    } else {
      kept.doc = doc;
    }
  } else if (prefix.empty() && isfile(old_savefile)) {
    error = old_slot_loadable(slot);
    kept.old = error.empty();
  } else {
    error = "Save slot empty";
  }
  if (error.empty()) {
    // Set only on success: after a failure the slot stays -1, which loadgame cannot mistake for
    // the one it wants.
    kept.slot = slot;
    kept.prefix = prefix;
  }
  frame_timer.switch_to(previous);
  return error;
}

bool begin_loadgame(int slot, const std::string& prefix) {
  const std::string error = read_save_slot(slot, prefix);
  if (error.empty()) return true;
  debug_at_level(errShowError,
                 "Couldn't load save slot " + prefix + std::to_string(slot) + ": " + error);
  return false;
}

std::string loadgame(int slot, const std::string& prefix) {
  debugline("Loading save slot " + prefix + std::to_string(slot));
  if (kept.slot != slot || kept.prefix != prefix || (!kept.doc && !kept.old)) {
    const std::string error = read_save_slot(slot, prefix);
    if (!error.empty()) return error;
  }
  // Loading counts a slot as normal up to 1000, one more than saving does
  // (is_normal_save_slot): a game with that many slots may load its last.
  if (prefix.empty() && slot >= 0 && slot <= 1000 && slot < normal_save_slot_count()) {
    debugline("loadgame: " + std::to_string(slot) + " is a valid normal slot, updating lastsaveslot");
    // Stored one higher than the slot, so slot 0 is remembered as 1.
    lastsaveslot = slot + 1;
  } else {
    debugline("loadgame: " + std::to_string(slot) +
              " is special non-normal slot, skipping update of lastsaveslot");
  }
  const int previous = frame_timer.switch_to(kFrameFileIO);
  std::string error;
  if (kept.doc) {
    // These name the slot only while gamestate_from_reload runs and are reset right after it.
    current_save_slot = slot;
    current_save_prefix = prefix;
    gamestate_from_reload(Reload::DocumentRoot(kept.doc));
    current_save_slot = -1;
    current_save_prefix.clear();
  } else {
    error = old_loadgame(slot);
  }
  // The kept slot serves one load; loading it again reads the file afresh, including anything
  // saved since.
  drop_read_save_slot();
  frame_timer.switch_to(previous);
  return error;
}

void doloadgame(int slot, const std::string& prefix) {
  const std::string error = loadgame(slot, prefix);
  if (!error.empty()) {
    // Checked before the reset; only a slot that changed since can get here.
    debug_at_level(errShowError,
                   "Couldn't load save slot " + prefix + std::to_string(slot) + ": " + error);
  }
  interpolatecat(-1);
  const int32_t script = gen.size() > size_t(kGenLoadgameScript) ? gen[kGenLoadgameScript] : 0;
  if (script > 0) {
    // The slot goes first and the restart arguments follow: slot 2 with arguments 4 and 7 passes
    // 2, 4, 7. A "quick" save passes -1 as its slot.
    trigger_script(script, int32_t(restart_args.size()) + 1, true, "loadgame", "", mainFibreGroup);
    trigger_script_arg(0, prefix == "quick" ? -1 : slot, "slot");
    for (size_t k = 0; k < restart_args.size(); ++k)
      trigger_script_arg(int32_t(k + 1), restart_args[k], "arg");
  }
  // Cleared once handed over, so they do not reach the script of a later load.
  restart_args.clear();
  keep_vehicle_on_entry = true;
  prepare_map_no_battle(false, true);
  // The save refers to the vehicle by its NPC index, so that NPC must be checked again after the
  // map is prepared: it may be gone (id 0) or disabled by tags (negative id).
  if (vstate.active && vstate.npc >= 0 && vstate.npc < kMaxNPCInstances) {
    NPCInst& inst = npc[size_t(vstate.npc)];
    if (inst.id <= 0) {
      debugerror("Vehicle NPC ref " + std::to_string(vstate.npc) +
                 (inst.id == 0 ? " in save state does not exist in game anymore"
                               : " in save state is now disabled by tags"));
      herow[0].xgo = herow[0].ygo = 0;
    } else {
      // The definition stores the vehicle number plus one, so a 3 there becomes id 2.
      if (const NPCDef* def = npc_def_of(inst)) vstate.id = def->words[npcd_vehicle] - 1;
      create_walkabout_shadow(inst.slice);
    }
  }
  party_change_refresh();
}

void delete_every_state_tempfile() {
  std::vector<std::string> files;
  findfiles(tmpdir, "*.*", findKindFiles, true, files);
  for (const std::string& name : files) {
    // Lower-cased for the comparison only; the file is deleted under its real name. "Map3.TMP"
    // matches, while "map3.dat" and "other.tmp" stay.
    std::string low = name;
    for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!ends_with(low, ".tmp")) continue;
    if (low.rfind("map", 0) == 0 || low.rfind("state", 0) == 0) killfile(add_trailing_slash(tmpdir) + name);
  }
}
