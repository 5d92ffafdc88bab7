// The live reload of the current map's parts: what the editor really
// changed (by each lump's hash and the backups taken at map load), each
// part's policy, and the saved states of other maps that must give way.
#include <algorithm>
#include <string>
#include <vector>

#include "backends/audio.h"
#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/record_compare.h"
#include "debug/editor_link.h"
#include "gamedata/game_opening.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"

// In each of these records, dirty marks changes made in the game, changed marks a save by the
// editor not yet taken over, hash identifies the file last loaded, and mode holds the policy that
// weighs them.
LumpReloadPart lump_reload_global_npcs;
LumpReloadState lump_reloading;
LumpReloadPart lump_reload_scripts;

namespace {

constexpr int kGmapKind = 4;
// Index of the map's music word, which holds the song number plus one.
constexpr int kGmapMusic = 1;

std::string b(bool v) { return v ? "-1" : "0"; }

void log_reload(const std::string& what, const std::string& field, const LumpReloadPart& part) {
  debugline(what + " " + field + ".dirty=" + b(part.dirty) + " " + field + ".changed=" +
            b(part.changed) + " " + field + ".mode=" + std::to_string(part.mode));
}

std::string state_file(int map, const std::string& suffix) {
  return mapstatetempname(map, "map") + suffix;
}

void delete_state_file(int map, const std::string& suffix) { safe_unlink(state_file(map, suffix)); }

// Where make_map_backups puts its copies: the lumps as they were at map load, against which merges
// and the record comparison tell what the editor changed.
std::string backup(const std::string& name) { return tmpdir + "mapbackup." + name; }

// The record size is in bytes and a word takes two, so 40 bytes make 20 words. The upper bound is
// the length of the buffer read_gmap_record allocates, so a larger record in the file cannot run
// past it.
int gmap_record_words() {
  return std::clamp(getbinsize(kGmapKind) / 2, 0, std::max(dimbinsize(kGmapKind) + 1, 1));
}

// The buffer starts as zeros, so words that a shorter record lacks read as 0, and a negative map
// gives a record of zeros.
std::vector<int32_t> read_gmap_record(int map) {
  std::vector<int32_t> words(size_t(std::max(dimbinsize(kGmapKind) + 1, 1)), 0);
  if (map >= 0) loadrecord(words, game_lump_prefix + ".map", gmap_record_words(), map);
  return words;
}

// The part's record and its map-state file's suffix, by letter.
LumpReloadPart* part_of(char letter, std::string& suffix) {
  // The suffix is set only for a known letter. Callers use the pointer unchecked, which holds
  // because parse_map_lump_name lets only these six letters through.
  switch (letter) {
    case 't': suffix = "_t.tmp"; return &lump_reloading.maptiles;
    case 'p': suffix = "_p.tmp"; return &lump_reloading.passmap;
    case 'e': suffix = "_e.tmp"; return &lump_reloading.foemap;
    case 'z': suffix = "_z.tmp"; return &lump_reloading.zonemap;
    case 'l': suffix = "_l.reld.tmp"; return &lump_reloading.npcl;
    case 'n': suffix = "_n.tmp"; return &lump_reloading.npcd;
    default: return nullptr;
  }
}

// Whether policy and in-game changes let a changed part reload.
bool may_reload(const LumpReloadPart& part) {
  // A part the game changed reloads only under "Always"; an unchanged one reloads under anything
  // but "Never". Mode -1 with dirty set is therefore false here, and parts that can merge test for
  // it themselves.
  return part.dirty ? part.mode == 1 : part.mode != 0;
}

// The hash filters out saves that left the contents alone. Once the file differs, changed is set
// even if the policy forbids the reload, which keeps the menu's forced reload available.
void reload_current_map_part(char letter, const std::string& filename) {
  std::string suffix;
  LumpReloadPart& part = *part_of(letter, suffix);
  const int64_t hash = file_hash_of(filename);
  const bool differs = hash != part.hash;
  switch (letter) {
    case 't':
      // Tiles go on even with an equal hash if changed is already set: reload_MAP_lump sets it
      // when only the tileset words of the map record differ.
      if (!part.changed && !differs) return;
      part.changed = true;
      if (!part.dirty) {
        if (part.mode != 0) reloadmap_tilemap_and_tilesets(false);
      } else if (part.mode == 1) {
        reloadmap_tilemap_and_tilesets(false);
      } else if (part.mode == -1) {
        reloadmap_tilemap_and_tilesets(true);
      }
      return;
    case 'p':
      if (!differs) return;
      part.changed = true;
      if (!part.dirty) {
        if (part.mode != 0) reloadmap_passmap(false);
      } else if (part.mode == 1) {
        reloadmap_passmap(false);
      } else if (part.mode == -1) {
        reloadmap_passmap(true);
      }
      return;
    case 'e':
      if (!differs) return;
      part.changed = true;
      if (part.mode == 1) reloadmap_foemap();
      return;
    case 'z':
      if (!differs) return;
      part.changed = true;
      if (may_reload(part)) reloadmap_zonemap();
      return;
    case 'l':
      if (!differs) return;
      part.changed = true;
      // Unlike the other parts, dirty is not asked here: mode -1 merges and any other mode but 0
      // replaces the instances.
      if (part.mode != 0) reloadmap_npcl(part.mode == -1);
      return;
    case 'n':
      if (!differs) return;
      part.changed = true;
      if (may_reload(part)) reloadmap_npcd();
      return;
  }
}

}  // namespace

// Splits the map record between two reloads: reloadmap_tilemap_and_tilesets copies the words named
// here and reloadmap_gmap_no_tilesets all the others. Both must use this one test, or a word would
// be copied twice or not at all.
bool is_tileset_gmap_word(int word) {
  return word == 0 || word == 19 || (word >= 22 && word <= 24) || (word >= 26 && word <= 31) ||
         (word >= 370 && word <= 377);
}

// Understands two name forms. Maps up to 99 have the game's name as base and two digits after the
// letter, so extension "t05" is map 5; higher ones have the number as base, so "123.t" is map 123.
// On false, map and letter may already have been written.
bool parse_map_lump_name(const std::string& base, const std::string& extension, int32_t& map,
                         char& letter) {
  if (extension.empty() || base.empty()) return false;
  bool found = false;
  if (extension.size() == 3 && base == archinym && extension[1] >= '0' && extension[1] <= '9' &&
      extension[2] >= '0' && extension[2] <= '9') {
    map = (extension[1] - '0') * 10 + (extension[2] - '0');
    found = true;
  }
  if (!found && extension.size() == 1) {
    int32_t number = 0;
    // Numbers up to 99 belong to the other form, and gen[0] is the highest map accepted.
    if (parse_lump_number(base, number) && number > 99 && !gen.empty() && number <= gen[0]) {
      map = number;
      found = true;
    }
  }
  if (!found) return false;
  letter = extension[0];
  return std::string("tpeznl").find(letter) != std::string::npos;
}

bool try_reload_map_lump(const std::string& base, const std::string& extension) {
  int32_t map = 0;
  char letter = 0;
  if (!parse_map_lump_name(base, extension, map, letter)) return false;
  std::string suffix;
  LumpReloadPart* part = part_of(letter, suffix);
  if (map != doors_current_map) {
    // For a map the player is not on, dropping its saved state is enough: the next visit then has
    // no old part to restore. Under "Never" that state is kept.
    if (part->mode != 0) delete_state_file(map, suffix);
    return true;
  }
  reload_current_map_part(letter, maplumpname(map, std::string(1, letter)));
  return true;
}

bool try_reload_global_npcs(const std::string& name) {
  if (name != "globalnpcs1.n") return false;
  LumpReloadPart& part = lump_reload_global_npcs;
  // An equal hash still returns true below, since the name was recognised and the entry needs no
  // further handling.
  if (file_hash_of(add_trailing_slash(workingdir) + name) != part.hash) {
    part.changed = true;
    if (may_reload(part)) load_global_npcs();
  }
  return true;
}

// Compares every map's record with the backup and then treats the current map in two halves:
// general words follow the gmap policy, while tileset words only mark the tiles as changed.
void reload_MAP_lump() {
  const int words = gmap_record_words();
  std::vector<int32_t> mask(size_t(words), 0);
  // A mask of 0 leaves a word out of the comparison, so a change of tilesets alone does not count
  // as a change of the general data.
  for (int w = 0; w < words; ++w) mask[size_t(w)] = is_tileset_gmap_word(w) ? 0 : 1;
  std::vector<int32_t> results;
  if (!compare_record_files(results, backup("map"), game_lump_prefix + ".map", getbinsize(kGmapKind) / 2,
                            &mask)) {
    debugerror("reload_MAP_lump: couldn't compare!");
    return;
  }
  std::vector<int> differing;
  for (size_t map = 0; map < results.size(); ++map)
    if (results[map] != 0) differing.push_back(int(map));
  LumpReloadPart& part = lump_reloading.gmap;
  bool current_differs = false;
  for (int map : differing) {
    // This covers all the maps that differ, the current one included, so a state saved earlier
    // cannot undo the editor's change on a later visit.
    if (part.mode != 0) delete_state_file(map, "_map.tmp");
    if (map == doors_current_map) current_differs = true;
  }
  if (current_differs) {
    part.changed = true;
    if (may_reload(part)) reloadmap_gmap_no_tilesets();
  }
  // The tileset words are compared with the live record, not with the backup, so a tileset that a
  // script switched also counts as a difference here.
  const std::vector<int32_t> fresh = read_gmap_record(doors_current_map);
  for (int w = 0; w < int(fresh.size()); ++w) {
    if (!is_tileset_gmap_word(w)) continue;
    const int32_t live = w < int(gmap.size()) ? gmap[size_t(w)] : 0;
    if (fresh[size_t(w)] != live) {
      debugline("reload_MAP_lump: layers changed");
      lump_reloading.maptiles.changed = true;
      break;
    }
  }
}

void reloadmap_gmap_no_tilesets() {
  LumpReloadPart& part = lump_reloading.gmap;
  debugline("RELOADMAP_GMAP_NO_TILESETS gmap.dirty=" + b(part.dirty) + " gmap.changed=" +
            b(part.changed) + " gmap.mode=" + std::to_string(part.mode));
  part.dirty = false;
  part.changed = false;
  const std::vector<int32_t> fresh = read_gmap_record(doors_current_map);
  // The live record may grow but is never cut, so words beyond the file's record keep their
  // values.
  if (gmap.size() < fresh.size()) gmap.resize(fresh.size(), 0);
  for (size_t w = 0; w < fresh.size(); ++w)
    if (!is_tileset_gmap_word(int(w))) gmap[w] = fresh[w];
  gmap_loaded();
  delete_state_file(doors_current_map, "_map.tmp");
  // A value of 5 means song 4, which is started only if it is not already playing, so the music is
  // not interrupted for nothing. Zero stops the music, and a negative value leaves it as it is.
  const int32_t music = gmap.size() > kGmapMusic ? gmap[kGmapMusic] : 0;
  if (music > 0) {
    if (current_song != music - 1) play_song_by_id(music - 1);
  } else if (music == 0) {
    stopsong();
  }
}

// Compares the saved lump's size with the live map's, as the other layers and the merge rely on
// equal sizes. On false the caller must leave before it touches the live part.
bool check_map_size_for_reload(const std::string& letter, const std::string& description) {
  TilemapInfo info;
  GetTilemapInfo(maplumpname(doors_current_map, letter), info);
  if (info.wide == mapsizetiles.w && info.high == mapsizetiles.h) return true;
  notification("Could not reload " + description +
               " because the map size has changed. The map must be reloaded. You can do so by "
               "pressing F5 to access the Live Preview Debug Menu and selecting 'Reload map'.");
  return false;
}

// Replacing clears dirty and renews the backup, because live map and file then agree. Merging does
// neither: the game's own changes remain, and the next merge still measures from the older backup.
void reloadmap_tilemap_and_tilesets(bool merge) {
  LumpReloadPart& part = lump_reloading.maptiles;
  log_reload("RELOADMAP_TILEMAP_AND_TILESETS", "maptiles", part);
  const int map = doors_current_map;
  delete_state_file(map, "_t.tmp");
  if (!check_map_size_for_reload("t", "tilemaps")) return;
  part.changed = false;
  const std::string lump = maplumpname(map, "t");
  // Recorded on both paths, so that a later save with the same contents is not taken for a change.
  part.hash = file_hash_of(lump);
  if (merge) {
    MergeTilemaps(maptiles, lump, backup("t"));
  } else {
    part.dirty = false;
    LoadTilemaps(maptiles, lump);
    copy_file_writable(lump, backup("t"));
  }
  const std::vector<int32_t> fresh = read_gmap_record(map);
  if (gmap.size() < fresh.size()) gmap.resize(fresh.size(), 0);
  for (size_t w = 0; w < fresh.size(); ++w)
    if (is_tileset_gmap_word(int(w))) gmap[w] = fresh[w];
  // The order matters: the tilesets are loaded from the words just copied into gmap, and only then
  // are the slices refreshed to use them.
  update_map_layer_slices();
  loadmaptilesets(maptilesets, gmap, true);
  refresh_map_slice_tilesets();
  refresh_map_slice();
}

// Works like the tile reload but without tilesets: only a full replacement clears dirty and renews
// the backup, so a merged wallmap still counts as changed by the game.
void reloadmap_passmap(bool merge) {
  LumpReloadPart& part = lump_reloading.passmap;
  log_reload("RELOADMAP_PASSMAP", "passmap", part);
  const int map = doors_current_map;
  delete_state_file(map, "_p.tmp");
  if (!check_map_size_for_reload("p", "wallmap")) return;
  part.changed = false;
  const std::string lump = maplumpname(map, "p");
  part.hash = file_hash_of(lump);
  if (merge) {
    MergeTilemap(passmap, lump, backup("p"));
  } else {
    part.dirty = false;
    LoadTilemap(passmap, lump);
    copy_file_writable(lump, backup("p"));
  }
}

void reloadmap_foemap() {
  log_reload("RELOADMAP_FOEMAP", "foemap", lump_reloading.foemap);
  // Removed before the size check, so the old state file is gone even when the reload is then
  // refused.
  delete_state_file(doors_current_map, "_e.tmp");
  if (!check_map_size_for_reload("e", "foemap")) return;
  loadmap_foemap(doors_current_map);
}

void reloadmap_zonemap() {
  log_reload("RELOADMAP_ZONEMAP", "zonemap", lump_reloading.zonemap);
  delete_state_file(doors_current_map, "_z.tmp");
  loadmap_zonemap(doors_current_map);
}

void reloadmap_npcl(bool merge) {
  LumpReloadPart& part = lump_reloading.npcl;
  part.changed = false;
  const int map = doors_current_map;
  delete_state_file(map, "_l.reld.tmp");
  const std::string lump = maplumpname(map, "l");
  part.hash = file_hash_of(lump);
  if (merge) {
    merge_npc_instances(lump, backup("l"));
  } else {
    loadnpcl(lump, npc);
    copy_file_writable(lump, backup("l"));
  }
  // Needed after both paths, since a merge as well as a full load can put other NPCs into the
  // slots.
  watch_npc_visibility_tags();
}

void reloadmap_npcd() {
  delete_state_file(doors_current_map, "_n.tmp");
  loadmap_npcd(doors_current_map);
}

// Must run when the map is loaded, before the editor saves over the lumps; taken later, the copies
// would already hold its changes and a merge would find no difference. Tiles, wallmap and
// instances are the parts that merge, and the map records serve reload_MAP_lump.
void make_map_backups() {
  const int map = doors_current_map;
  copy_file_writable(maplumpname(map, "t"), backup("t"));
  copy_file_writable(maplumpname(map, "p"), backup("p"));
  copy_file_writable(maplumpname(map, "l"), backup("l"));
  copy_file_writable(game_lump_prefix + ".map", backup("map"));
}
