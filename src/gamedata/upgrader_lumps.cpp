// The upgrader's lumps made for games that lack them, and the record-size,
// UI colour, default palette and sprite conversions.
#include <algorithm>
#include <array>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // gen, loadpalette, LoadUIColors
#include "core/os.h"              // get_process_id
#include "core/version.h"
#include "gamedata/enemy_records.h"
#include "gamedata/lump_rewrite.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/names.h"  // stored_attack_records
#include "gamedata/needs_menus.h"
#include "gamedata/old_record_writers.h"
#include "gamedata/other_writers.h"
#include "gamedata/palettes.h"
#include "gamedata/record_count_fixes.h"
#include "gamedata/record_resizing.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "gamedata/upgrade_steps.h"
#include "gamedata/upgrader_run.h"
#include "gamedata/vehicle_template.h"
#include "gfx/colormatch.h"
#include "gfx/font.h"
#include "gfx/palette.h"  // graphics_file
#include "gfx/rgfx.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "storage/records.h"
#include "storage/reload.h"
#include "storage/settings.h"

namespace {

// Song numbers run from 0 to 99, the same upper bound song_names uses when it looks for the last
// song.
constexpr int kSongNames = 100;
// Thirty characters exactly fill a 32-byte song record after its two length bytes, so a longer
// name would run into the next record.
constexpr size_t kSongNameLength = 30;

// Either slash counts as a separator, and a prefix without one is returned whole.
std::string lump_prefix_name() {
  const size_t slash = game_lump_prefix.find_last_of("/\\");
  return slash == std::string::npos ? game_lump_prefix : game_lump_prefix.substr(slash + 1);
}

void default_archinym() {
  if (isfile(upgrade_file("archinym.lmp"))) return;
  upgrade_message("generate default archinym.lmp");
  replace_lump_bytes(upgrade_file("archinym.lmp"),
                     lump_prefix_name() + "\n" + short_version() + "(previous)\n");
}

// The "buttonnames" node is added only when absent, with three "code" children 0, 1 and 2, so
// codes already stored are kept.
void record_upgrader_version() {
  Reload::Node* root = get_general_reld();
  add_version_info_node(root, "automatic_upgrader_version");
  if (!Reload::GetChildByName(root, "buttonnames")) {
    Reload::Node* names = Reload::appendchildnode(root, "buttonnames");
    for (int code = 0; code < 3; ++code) Reload::appendchildnode_int(names, "code", code);
  }
  // The document stays open and is written once, with the general data, at
  // the end of the run: each write is synced to the disk, and a working copy
  // whose upgrade was cut short is never played.
}

void default_font() {
  if (isfile(game_lump_prefix + ".fnt")) return;
  debug(game_lump_prefix + ".fnt missing (which should never happen)");
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  bsave_aside(game_lump_prefix + ".fnt", bits, 2048);
}

// Copies the vehicle lump out of the template file, then has the record count brought in line with
// it. An existing ".veh" ends the step at once, as does a template that can be neither found nor
// written.
void vehicle_data() {
  const std::string veh = game_lump_prefix + ".veh";
  if (isfile(veh)) return;
  upgrade_message("add vehicle data");
  const std::string templ = find_or_write_vehicle_template();
  if (templ.empty()) return;
  // Unpacked into a folder of this run's own, so that no other file of that
  // name is taken or left behind.
  static int serial = 0;
  // The process id keeps two running programs apart, and the serial keeps repeated runs inside one
  // process apart.
  const std::string folder = add_trailing_slash(tmpdir) + "vehtemplate" +
                             std::to_string(get_process_id()) + "_" + std::to_string(++serial);
  makedir(folder);
  unlumpfile(templ, "quendaro.veh", folder, false);
  const std::string extracted = add_trailing_slash(folder) + "quendaro.veh";
  std::string bytes;
  if (read_lump_bytes(extracted, bytes)) replace_lump_bytes(veh, bytes);
  safe_unlink(extracted);
  killdir(folder);
  // The 80 is the record size in bytes: 40 words of two bytes, as default_vehicle_records writes
  // them.
  fix_record_count(55, 80, veh, "Vehicles", 0, 0, 5);
}

// Makes "attack.bin" with blank records, then clears the words of each enemy record that are put
// to new use. Both happen only while "attack.bin" is absent, so a later run doesn't wipe enemy
// data entered since.
void extended_attack_data() {
  if (isfile(upgrade_file("attack.bin"))) return;
  upgrade_message("Init extended attack data...");
  // 632 bytes are the 316 two-byte words of the zero record below. The size is set before any
  // record is saved.
  setbinsize(0, 632);
  const std::vector<int32_t> zeros(316, 0);
  // Zero records for the attacks ".dt6" holds (at least one, so that the
  // lump exists): the ones after them read as zeros all the same, and the
  // attack count could otherwise make this lump as large as it says.
  const int32_t last = std::min(gen[34], std::max(stored_attack_records(), 1) - 1);
  write_lumps_aside({upgrade_file("attack.bin")}, [&] {
    for (int32_t attack = 0; attack <= last; ++attack) save_attack_extended_record(zeros, attack);
  });
  upgrade_message("Re-init recycled enemy data...");
  std::vector<int32_t> record(size_t(dimbinsize(11) + 1), 0);
  write_lumps_aside({game_lump_prefix + ".dt1"}, [&] {
    for (int32_t enemy = 0; enemy <= gen[36]; ++enemy) {
      // Each record is read whole and written back, so the words outside 17 to 52 keep their
      // values. The size test stops the clearing early when the record is shorter than 53 words.
      read_enemy_record(record, enemy, false);
      for (size_t w = 17; w <= 52 && w < record.size(); ++w) record[w] = 0;
      write_enemy_record(record, enemy, false);
    }
  });
}

// At most kSongNames fields of the song-name text: each ends at a comma or a
// line end and may be quoted; a name keeps at most kSongNameLength
// characters.
std::array<std::string, kSongNames> read_song_names(const std::string& text) {
  // Names start out empty, so a text with fewer than 100 fields leaves the rest blank. For
  // example, "Town, night",Battle typed with those quotes gives name 0 as Town, night with its
  // comma, and name 1 as Battle.
  std::array<std::string, kSongNames> names;
  size_t at = 0;
  for (int s = 0; s < kSongNames && at < text.size(); ++s) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string field;
    if (at < text.size() && text[at] == '"') {
      ++at;
      while (at < text.size() && text[at] != '"') field += text[at++];
      // Steps over the closing quote, then drops whatever stands between it and the separator. An
      // unclosed quote takes the rest of the text, and the bounds tests end the field there.
      if (at < text.size()) ++at;
      while (at < text.size() && text[at] != ',' && text[at] != '\n' && text[at] != '\r') ++at;
    } else {
      // Without quotes, trailing blanks are trimmed below, while a quoted name keeps its own.
      while (at < text.size() && text[at] != ',' && text[at] != '\n' && text[at] != '\r')
        field += text[at++];
      while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    }
    // A carriage return and the line feed after it are taken together as one separator; otherwise
    // each Windows line end would add an empty name and shift the later songs.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && (text[at] == ',' || text[at] == '\n')) ++at;
    names[size_t(s)] = field.substr(0, kSongNameLength);
  }
  return names;
}

// Turns the ".sng" text into fixed 32-byte records and sets gen[172], the highest song number,
// which decides how many are written.
void song_names() {
  if (isfile(upgrade_file("songdata.bin"))) return;
  upgrade_message("Upgrading Song Name format...");
  std::string text;
  read_lump_bytes(game_lump_prefix + ".sng", text);
  const std::array<std::string, kSongNames> names = read_song_names(text);
  gen[172] = 99;
  // Searches downward, so the first hit is the highest song that has a name or a music file under
  // either naming scheme. Song 0 isn't tested; with no hit, gen[172] stays 99 and all 100 records
  // are written.
  for (int s = 99; s >= 1; --s) {
    if (!names[size_t(s)].empty() || isfile(game_lump_prefix + "." + std::to_string(s)) ||
        isfile(upgrade_file("song" + std::to_string(s) + ".mid"))) {
      gen[172] = s;
      break;
    }
  }
  setbinsize(2, 32);
  std::string bytes(size_t(gen[172] + 1) * 32, '\0');
  for (int s = 0; s <= gen[172]; ++s) {
    const std::string& name = names[size_t(s)];
    const size_t at = size_t(s) * 32;
    // The length goes in the first byte, the second stays zero, and the characters start at the
    // third. For song 3 named Town, at is 96: byte 96 holds 4 and bytes 98 to 101 hold the
    // letters.
    bytes[at] = char(name.size());
    for (size_t i = 0; i < name.size(); ++i) bytes[at + 2 + i] = name[i];
  }
  replace_lump_bytes(upgrade_file("songdata.bin"), bytes);
}

void make_master_palettes() {
  if (isfile(upgrade_file("palettes.bin"))) return;
  upgrade_message("Upgrading Master Palette format...");
  RGBcolor colours[256];
  if (isfile(game_lump_prefix + ".mas")) {
    loadpalette(colours, 0);
  } else {
    debug("Warning: " + game_lump_prefix + ".mas does not exist (which should never happen)");
    default_master_palette(colours);
  }
  // gen[79] is the highest palette number, not a count, so 0 means the single palette saved here.
  gen[79] = 0;
  save_master_palette(colours, 0);
}

// Keeps gen[78] between 0 and the highest palette number: with gen[79] at 0, a gen[78] of 3
// becomes 0. It has to follow make_master_palettes, which may reset gen[79]. In gen[188] and
// gen[189] only a zero is replaced.
void palette_limits() {
  if (gen[79] < gen[78]) gen[78] = gen[79];
  else if (gen[78] < 0) gen[78] = 0;
  if (gen[188] == 0) gen[188] = 20;
  if (gen[189] == 0) gen[189] = 20;
}

// The second argument is the record-size number, the same one setbinsize and getbinsize take. This
// runs after the steps that may create "attack.bin", "songdata.bin" and ".stf", so new lumps pass
// through it too.
void record_sizes_first() {
  const std::string p = game_lump_prefix;
  updaterecordslength(upgrade_file("attack.bin"), 0);
  updaterecordslength(p + ".stf", 1);
  updaterecordslength(upgrade_file("songdata.bin"), 2);
  updaterecordslength(upgrade_file("sfxdata.bin"), 3);
  updaterecordslength(p + ".tap", 13);
  updaterecordslength(p + ".map", 4);
  updaterecordslength(upgrade_file("menus.bin"), 5);
  updaterecordslength(upgrade_file("menuitem.bin"), 6);
}

void default_menus() {
  // Only "menuitem.bin" is tested, yet both lumps are written together, so an existing "menus.bin"
  // is replaced when its items are missing.
  if (isfile(upgrade_file("menuitem.bin"))) return;
  upgrade_message("Creating default menu file...");
  write_lumps_aside({upgrade_file("menus.bin"), upgrade_file("menuitem.bin")}, [] {
    write_default_menu_file(upgrade_file("menus.bin"), upgrade_file("menuitem.bin"),
                            upgrade_run.sfx_existed);
  });
  upgrade_run.menus_created = true;
}

void record_sizes_second() {
  const std::string p = game_lump_prefix;
  updaterecordslength(p + ".say", 8);
  updaterecordslength(p + ".dt0", 10);
  updaterecordslength(p + ".dt1", 11);
  updaterecordslength(p + ".itm", 12);
  for (int32_t map = 0; map <= gen[0]; ++map) updaterecordslength(maplumpname(map, "n"), 9, 7, true);
  // Size number 9 is shared by one lump for each map, so it is set once, after the loop has gone
  // through them all.
  setbinsize(9, 38);
  updaterecordslength(upgrade_file("uicolors.bin"), 7);
}

// UI colour 17 of palette p as stored, when that is cheap to tell: -1 when
// only the full reader (which fills in every colour the data lacks) can say.
int32_t stored_ui_colour_17(int32_t p, int32_t record_size) {
  if (Reload::Node* settings = Reload::GetChildByName(get_general_reld(), "uicolors")) {
    for (Reload::Node* pal = Reload::FirstChild(settings); pal; pal = Reload::NextSibling(pal)) {
      if (Reload::NodeName(pal) != "forpalette" || Reload::GetInteger(pal) != p) continue;
      for (Reload::Node* look = Reload::FirstChild(pal, "uilook"); look;
           look = Reload::NextSibling(look, "uilook"))
        if (Reload::GetInteger(look) == 17) return int32_t(Reload::GetChildInteger(look, "col"));
      // The palette is listed but its colour 17 is not, so the lump isn't consulted and the full
      // reader decides.
      return -1;
    }
    // An empty "uicolors" node falls through to the lump, while one that lists only other palettes
    // leaves the answer to the full reader.
    if (Reload::FirstChild(settings)) return -1;
  }
  int fh = 0;
  if (record_size < 36 ||
      OPENFILE(upgrade_file("uicolors.bin"), FOR_BINARY | ACCESS_READ, fh) != FILE_OK)
    return -1;
  // Colour 17 follows 17 two-byte values, hence 34, and a record needs 36 bytes to hold it. With
  // 100-byte records, palette 2 has it at offset 234, passed on as 235 because positions count
  // from 1.
  const int64_t at = int64_t(p) * record_size + 34;
  const int32_t value = at + 2 <= file_length(fh) ? read_short_at(fh, at + 1) : -1;
  file_close(fh);
  return value;
}

// Works in two passes: the first gives default colours to palettes that have no record, the second
// fills in colour 17 where it is still zero.
void ui_colours() {
  int64_t length = 0;
  int fh = 0;
  if (OPENFILE(upgrade_file("uicolors.bin"), FOR_BINARY | ACCESS_READ, fh) == FILE_OK) {
    length = std::max<int64_t>(file_length(fh), 0);
    file_close(fh);
  }
  const int32_t size = getbinsize(7);
  // Only whole records count: 250 bytes of 100-byte records give 2. If gen[79] is 4, palettes 2, 3
  // and 4 then get defaults.
  const int64_t present = size > 0 ? length / size : 0;
  RGBcolor pal[256];
  UIColors colours{};
  BoxStyles boxes{};
  // The colours of every palette are worked out first, then stored in one
  // pass: "uicolors.bin" is written aside once and the general settings
  // document once, not once per palette.
  struct Stored {
    int32_t palette;
    UIColors colours;
    BoxStyles boxes;
  };
  std::vector<Stored> stored;
  auto store_all = [&] {
    // With nothing collected, neither the lump nor the general document is rewritten.
    if (stored.empty()) return;
    write_lumps_aside({upgrade_file("uicolors.bin")}, [&] {
      for (const Stored& s : stored) SaveUIColors(s.colours, s.boxes, s.palette, false);
    });
    save_general_reld();
    // Emptied so that the second pass writes only what it collects itself.
    stored.clear();
  };
  if (present < gen[79] + 1) {
    upgrade_message("Adding default UI colors...");
    for (int32_t p = int32_t(present); p <= gen[79]; ++p) {
      loadpalette(pal, p);
      if (upgrade_run.start_version > 7) {
        GuessDefaultUIColors(pal, colours);
        GuessDefaultBoxStyles(pal, boxes, false);
      } else {
        OldDefaultUIColors(pal, colours, boxes);
      }
      stored.push_back({p, colours, boxes});
    }
    // The defaults must be stored before the next loop, which reads the colours back from the lump
    // and the document.
    store_all();
  }
  for (int32_t p = 0; p <= gen[79]; ++p) {
    // Both 0 and -1 fall through to the full reader, which is slower but settles the value.
    if (stored_ui_colour_17(p, size) > 0) continue;  // set already: nothing to write
    loadpalette(pal, p);
    LoadUIColors(colours, boxes, p, pal);
    if (colours[17] == 0) {
      colours[17] = nearcolor_of_entry(pal, 0, 1);
      stored.push_back({p, colours, boxes});
    }
  }
  store_all();
}

void default_palettes() {
  for (int type = 0; type <= 8; ++type) {
    const int32_t highest = sprite_type_max_record(sprite_type_info(type));
    // A negative highest record means the type has no records, and the array size below would be
    // wrong for it.
    if (highest < 0) continue;
    std::vector<int32_t> pals(size_t(highest) + 1, 0);
    load_default_palettes(type, pals);
    savedefaultpals(type, pals, highest);
  }
}

// An existing document skips the conversion, but the old ".pt" lumps are removed either way. Type
// 10 stands for three old lumps, ".pt1" to ".pt3".
void convert_old_sprites(int type) {
  const std::string document = graphics_file(rgfx_filename(type));
  if (!isfile(document)) {
    upgrade_message(std::string("Converting sprites to ") + rgfx_filename(type));
    convert_pt_to_rgfx(type);
  }
  if (type == 10) {
    for (int old = 1; old <= 3; ++old) safe_unlink(game_lump_prefix + ".pt" + std::to_string(old));
  } else {
    safe_unlink(game_lump_prefix + ".pt" + std::to_string(type));
  }
}

void sprite_sets() {
  // Types 1, 2 and 3 are left out because type 10 covers their lumps.
  for (int type : {0, 10, 4, 5, 6, 8, 7}) convert_old_sprites(type);
  if (!isfile(graphics_file("backdrops.rgfx"))) {
    upgrade_message("Converting backdrops to backdrops.rgfx");
    convert_mxs_to_rgfx(game_lump_prefix + ".mxs", graphics_file("backdrops.rgfx"), 9);
  }
  safe_unlink(game_lump_prefix + ".mxs");
  // Emptied last, so that no sprite cached before the conversion stays in use.
  sprite_empty_cache();
}

}  // namespace

// The order matters: lumps are created before their record sizes are updated, and the palettes and
// their limits are settled before the UI colours, which loop up to gen[79]. The trailing numbers
// are the upgrader's step numbers.
void upgrade_missing_lumps() {
  default_archinym();                                    // 24
  record_upgrader_version();                             // 25
  default_font();                                        // 26
  vehicle_data();                                        // 27
  extended_attack_data();                                // 28
  song_names();                                          // 29
  make_master_palettes();                                   // 30
  palette_limits();                                      // 31
  // An empty ".stf" is enough here; it only has to exist before the record-size step that follows.
  if (!isfile(game_lump_prefix + ".stf")) replace_lump_bytes(game_lump_prefix + ".stf", "");  // 32
  record_sizes_first();                                  // 33
  default_menus();                                       // 34
  record_sizes_second();                                 // 35
  ui_colours();                                          // 36
  default_palettes();                                    // 37
  if (upgrade_run.full) sprite_sets();                   // 38
}
