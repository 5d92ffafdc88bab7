// The live reload of the lumps the editor saved: the first pass, safe in
// any loop, and the second, which only the map loop and the live preview
// menu run and which handles whatever is left.
#include <string>

#include "backends/audio.h"
#include "backends/sfx.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/random.h"
#include "debug/editor_link.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/general_settings.h"
#include "gamedata/global_strings.h"
#include "gamedata/item_tags.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/tile_animations.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "gamedata/record_sizes.h"
#include "gfx/font.h"
#include "gfx/rgfx.h"
#include "gfx/spritecache.h"
#include "script/script_names.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"

// Takes a new value whenever menus.bin arrives, so a holder of the earlier value can tell that its
// names are out of date.
std::string name_cache_generation = "0";

void renew_name_cache_generation() {
  name_cache_generation = std::to_string(random_below(2147483647));
  clear_commandname_cache();
}

// Accepts plain decimal digits only, with no sign or spaces; "007" gives 7. The limit of nine
// digits keeps the result at 999999999 or less, so it cannot overflow 32 bits. On failure value is
// left as it was.
bool parse_lump_number(const std::string& text, int32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

// Checks the seven-byte BSAVE header before anyone loads the file: the marker 0xFD first and the
// data length in the last two bytes. A missing, locked or shorter file fails too.
bool bsaved_file_usable(const std::string& path) {
  int fnum = 0;
  if (!real_isfile(path) || OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) return false;
  uint8_t header[7] = {0};
  const int64_t got = file_read(fnum, 1, header, 7);
  file_close(fnum);
  // The length is little-endian and signed: bytes 0x00 0x08 give 2048, while a high byte of 0x80
  // or more turns negative and is refused.
  const int16_t length = int16_t(uint16_t(header[5] | header[6] << 8));
  return got == 7 && header[0] == 0xFD && length >= 0;
}

namespace {

constexpr int kSpriteTypeBackdrop = 9;
constexpr int kSpriteTypeTileset = 11;
constexpr int kSpriteTypeTilesetStrip = 12;
constexpr int kLastSpriteType = 12;

// Takes what follows the last dot, so "general.reld" gives "reld"; a name without a dot gives an
// empty string.
std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string base_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void reload_general_reld() {
  // The open document is closed first, so that the colours and elements below are read from the
  // new lump.
  close_general_reld();
  LoadUIColors(uilook, boxlook, current_master_palette, master_palette);
  std::array<int32_t, max_elements> non_elemental{};
  load_non_elemental_elements(non_elemental);
}

void reload_font() {
  // A damaged font from the editor is reported, never the end of the play.
  if (!bsaved_file_usable(game_lump_prefix + ".fnt")) {
    debug("Font not loaded");
    return;
  }
  bload_array(game_lump_prefix + ".fnt", game_font_bits, "Font not loaded");
  setfont(game_font_bits);
}

void reload_inventory_captions() {
  // Bounded by the slots in use and by the array itself; an empty inventory gives -1 and the loop
  // does not run.
  const int last = std::min(last_inv_slot(), int(inventory.size()) - 1);
  for (int slot = 0; slot <= last; ++slot) update_inventory_caption(slot);
}

// One row of the first pass's table: true to drop the entry.
bool first_pass_entry(const std::string& name) {
  const std::string ext = extension_of(name);
  const std::string base = base_of(name);
  static const std::string ignored = " mn tmn d dor pal sng efs ";
  // The spaces around the extension make this a whole-word search: "d" matches its own entry,
  // while "do" does not match inside "dor".
  if (!ext.empty() && ignored.find(" " + ext + " ") != std::string::npos) return true;
  if (ext == "gen") {
    reload_gen_lump();
    return true;
  }
  if (name == "general.reld") {
    reload_general_reld();
    return true;
  }
  if (name == "binsize.bin") {
    clear_record_sizes_cache();
    return true;
  }
  if (name == "fixbits.bin") {
    clear_stored_fixbits();
    return true;
  }
  if (name == "palettes.bin") {
    if (current_master_palette >= 0) loadpalette(master_palette, current_master_palette);
    setpal(master_palette);
    return true;
  }
  if (name == "uicolors.bin") return true;
  if (name == "menus.bin") {
    renew_name_cache_generation();
    // The entry stays for the second pass, so each first pass until then renews the generation
    // again.
    return false;
  }
  if (try_reload_sprite_lump(name, ext)) return true;
  if (ext == "fnt") {
    reload_font();
    return true;
  }
  if (try_reload_song_lump(base, ext)) return true;
  if (try_reload_sfx_lump(base)) return true;
  if (name == "heroes.reld") {
    reload_heroes_reld();
    return true;
  }
  if (ext == "dt0") return true;
  if (name == "items.reld") {
    reload_inventory_captions();
    load_spec_tag_caches();
    return true;
  }
  if (ext == "itm") return true;
  if (ext == "stt") {
    loadglobalstrings();
    return true;
  }
  if (name == "browse.txt") return true;
  if (ext == "veh") {
    reload_vehicle_in_use();
    return true;
  }
  if (ext == "qlp") {
    // Flagged whatever the mode is, so that the menu can offer a forced reload when the policy
    // does not reload by itself.
    lump_reload_scripts.changed = true;
    if (lump_reload_scripts.mode == 1) reload_scripts(false);
    return true;
  }
  if (name == "plotscr.lst" || name == "lookup1.bin") {
    load_script_names();
    return true;
  }
  return false;
}

void reload_tile_animations() {
  for (TilesetData* tileset : maptilesets) {
    if (!tileset) continue;
    loadtanim(tileset->num, tileset->anim);
    // Both animation states start over, so that neither goes on from a point reached in the old
    // pattern.
    tileset->state[0] = TileAnimState{};
    tileset->state[1] = TileAnimState{};
  }
}

// Handles one entry already taken off the list. The branch with the two try calls is empty because
// they do their work in the condition. "globalnpcs1.n" has a map lump's extension, but its base is
// no number, so it falls through to the second call.
void second_pass_entry(const std::string& name) {
  const std::string ext = extension_of(name);
  const std::string base = base_of(name);
  if (ext == "map") {
    reload_MAP_lump();
  } else if (ext == "dox") {
    DeserializeDoors(game_lump_prefix + ".dox", current_map_doors, doors_current_map);
  } else if (try_reload_map_lump(base, ext) || try_reload_global_npcs(name)) {
  } else if (ext == "tap") {
    reload_tile_animations();
  } else if (ext == "dt1") {
    copy_file_writable(game_lump_prefix + ".dt1", tmpdir + "dt1.tmp");
  } else if (ext == "for") {
    copy_file_writable(game_lump_prefix + ".for", tmpdir + "for.tmp");
  } else {
    debugline("did not reload " + name);
  }
}

}  // namespace

bool try_reload_sprite_lump(const std::string& name, const std::string& extension) {
  if (extension == "til") {
    sprite_update_cache_type(kSpriteTypeTileset);
    sprite_update_cache_type(kSpriteTypeTilesetStrip);
    return true;
  }
  if (extension == "mxs") {
    sprite_update_cache_type(kSpriteTypeBackdrop);
    return true;
  }
  // This one file serves four sprite types, so it is caught before the general rgfx branch, which
  // stops at the first type whose file name matches.
  if (name == "enemies.rgfx") {
    for (int type : {1, 2, 3, 10}) sprite_update_cache_type(type);
    return true;
  }
  if (extension == "rgfx") {
    for (int type = 0; type <= kLastSpriteType; ++type) {
      if (name == rgfx_filename(type)) {
        sprite_update_cache_type(type);
        return true;
      }
    }
    return false;
  }
  int32_t type = 0;
  // "pt5" refreshes type 5, while "pt13" is past the last type and is refused. The prefix test
  // must come first, as substr(2) would throw on an extension shorter than two characters.
  if (extension.compare(0, 2, "pt") == 0 && parse_lump_number(extension.substr(2), type) &&
      type <= kLastSpriteType) {
    sprite_update_cache_type(type);
    return true;
  }
  return false;
}

// The song number is either the whole extension or the digits after "song" in the base, so
// "song12.ogg" is song 12. A song that is not playing still returns true: there is nothing to
// refresh, and the entry is done with.
bool try_reload_song_lump(const std::string& base, const std::string& extension) {
  int32_t song = 0;
  if (!parse_lump_number(extension, song)) {
    if (base.compare(0, 4, "song") != 0 || !parse_lump_number(base.substr(4), song)) return false;
  }
  if (song == current_song) {
    stopsong();
    play_song_by_id(song);
  }
  return true;
}

// "sfx7.ogg" frees effect 7, so the copy in memory is not played on after the file changed.
bool try_reload_sfx_lump(const std::string& base) {
  int32_t effect = 0;
  if (base.compare(0, 3, "sfx") != 0 || !parse_lump_number(base.substr(3), effect)) return false;
  freesfx(effect);
  return true;
}

void reload_modified_lumps() {
  // The earlier value is put back at the end instead of false, so a nested call cannot clear the
  // flag for the outer one.
  const bool was_dispatching = editor_link.dispatching;
  editor_link.dispatching = true;
  read_editor_messages_once();
  ModifiedLumpList& list = editor_link.modified_lumps;
  size_t index = 0;
  // The index moves on only past an entry that is kept, since erasing pulls the next one into its
  // place. The size is read on each round, so entries added meanwhile are covered too.
  while (index < list.size()) {
    // Files the layer keeps open would go on reading the old lump.
    really_close_lazy_files();
    const std::string name = list[index];
    if (first_pass_entry(name))
      list.erase_at(index);
    else
      ++index;
  }
  editor_link.dispatching = was_dispatching;
}

// The guard against re-entry: a loop that runs inside a reload and calls this returns at once,
// instead of walking the list while it is being handled.
void reload_modified_lumps_once() {
  if (!editor_link.dispatching) reload_modified_lumps();
}

void reload_lumps_on_map() {
  // The timer is stopped below only if it was started here, so a caller's own timing goes on
  // undisturbed.
  const int started = frame_timer.start_if_idle(8);
  if (!editor_link.dispatching) reload_modified_lumps();
  ModifiedLumpList& list = editor_link.modified_lumps;
  while (!list.empty()) {
    really_close_lazy_files();
    const std::string name = list[0];
    // The name is copied and the entry removed before it is handled. A reload may show a message
    // whose loop comes back to this list, and it must not meet the same entry again.
    list.erase_at(0);
    second_pass_entry(name);
  }
  if (started) frame_timer.stop_if_in(8);
}

// Runs the first pass alone, so map lumps saved during a battle wait in the list until the map
// loop runs.
void reload_lumps_in_battle() { reload_modified_lumps_once(); }
