// The conversions of the six old format eras, the 1997 map lumps and the
// edit password's storage forms.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"      // game_lump_prefix, game_path
#include "core/needs_gamedata.h"  // gen
#include "gamedata/lump_rewrite.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/needs_menus.h"
#include "gamedata/old_record_writers.h"
#include "gamedata/other_writers.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "gamedata/upgrade_steps.h"
#include "gamedata/upgrader.h"
#include "gamedata/upgrader_run.h"
#include "gfx/font.h"
#include "storage/folders.h"
#include "storage/records.h"

namespace {

constexpr int kOldAttackBytes = 80;
constexpr int kFormationBytes = 80;

// Overwrites the text's bytes before it goes.
void wipe(std::string& text) {
  // Through a volatile pointer the stores cannot be dropped as useless, which a compiler could
  // otherwise do for a string about to be cleared. clear() alone only resets the length and leaves
  // the bytes in memory.
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

void era_1_text_boxes() {
  upgrade_message("Ancient Pre-1999 format (1)");
  // Raising the version is what lets the next era's test in upgrade_format_eras succeed.
  gen[95] = 1;
  upgrade_message("Flushing New Text Data...");
  // gen(39) is the last box's id, so the loop includes it.
  write_lumps_aside({game_lump_prefix + ".say"}, [] {
    for (int32_t box = 0; box <= gen[39]; ++box) flush_new_textbox_fields(box);
  });
}

void write_default_font() {
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  bsave_aside(game_lump_prefix + ".fnt", bits, 2048);
}

// Four conversions under one version step: the doors move to the .dox lump, the font is replaced
// by the default, every tileset gets the same pair of animation patterns, and one tile number is
// changed in all maps.
void era_2_doors_font_tiles() {
  upgrade_message("June 18 1999 format (2)");
  gen[95] = 2;
  upgrade_message("Updating Door Format...");
  // Starts as zeros, so a game without a .dor lump gets 6000 zero words in .dox.
  std::vector<int32_t> doors(6001, 0);
  if (isfile(game_lump_prefix + ".dor")) bload_array(game_lump_prefix + ".dor", doors, "No doors");
  LumpEdit dox(game_lump_prefix + ".dox");
  for (int i = 0; i < 6000; ++i) dox.set_word_at(2 * i, doors[size_t(i)]);
  dox.commit();

  upgrade_message("Enforcing default font");
  write_default_font();

  upgrade_message("rpgfix: Upgrading to customisable tile animations");
  TileAnimPattern patterns[2];
  for (TileAnimPattern& pattern : patterns) {
    pattern = TileAnimPattern{};
    pattern.carried[0] = 0;
  }
  patterns[0].range_start = 112;
  const TileAnimCommand steps[4] = {{5, 3, 0}, {3, 1, 0}, {5, 3, 0}, {4, 1, 0}};
  for (int s = 0; s < 4; ++s) patterns[0].cmd[s] = steps[s];
  // Each tileset receives identical patterns; only the first of the two has its range start and
  // commands filled in.
  write_lumps_aside({game_lump_prefix + ".tap"}, [&] {
    for (int32_t tileset = 0; tileset <= gen[33]; ++tileset)
      save_tile_animations(tileset, std::span<TileAnimPattern, 2>(patterns));
  });

  for (int32_t map = 0; map <= gen[0]; ++map) {
    debugline("rpgfix:  map " + std::to_string(map));
    const std::string lump = maplumpname(map, "t");
    std::vector<TileMap> layers;
    // Maps whose tile lump is missing or does not load are skipped, so a map count that is too
    // high creates no lumps.
    if (!isfile(lump) || !LoadTilemaps(layers, lump)) continue;
    for (TileMap& layer : layers)
      std::replace(layer.data.begin(), layer.data.end(), uint8_t(158), uint8_t(206));
    write_lumps_aside({lump}, [&] { SaveTilemaps(layers, lump); });
  }
}

void era_3_map_garbage_password() {
  upgrade_message("July 8 1999 format (3)");
  upgrade_message("Zero-out un-used data in .MAP records");
  // Has to run while gen(95) is still 2, because the function refuses newer formats.
  zero_out_pre_july_8_1999_general_map_data_garbage();
  gen[95] = 3;
  // Read before the words it lies in are cleared below.
  std::string password = read_password_v1();
  // The first form's words: the characters from gen(5), their count and shift.
  const int length = std::clamp(gen[99], 0, int(gen.size()) - 5);
  // The characters start at gen(5), the word upgrade_password_storage later tests to tell the
  // storage forms apart, so they are cleared before store_password writes the new form, not after.
  for (int i = 1; i <= length; ++i) gen[size_t(4 + i)] = 0;
  gen[98] = gen[99] = 0;
  store_password(password);
}

void era_4_attack_bits() {
  upgrade_message("Sept 15 2000 format (4)");
  gen[95] = 4;
  upgrade_message("Clearing New Attack Bitsets...");
  LumpEdit dt6(game_lump_prefix + ".dt6");
  // A record past the lump reads as zeros and stays zeros: the attack count
  // can name more than the lump holds, and writing those would grow it.
  const int64_t stored = (dt6.length() + kOldAttackBytes - 1) / kOldAttackBytes;
  // stored is rounded up, so a partial last record is converted as well.
  for (int32_t attack = 0; attack <= gen[34] && attack < stored; ++attack) {
    const int64_t at = int64_t(attack) * kOldAttackBytes;
    std::vector<int32_t> record(40);
    for (int w = 0; w < 40; ++w) record[size_t(w)] = dt6.word_at(at + 2 * w);
    // Bit 60 from word 20 is bit 12 of word 23. It is copied to word 18 here because the loop over
    // bits 60 to 63 clears it.
    record[18] = readbit(record, 20, 60) ? 1 : 0;
    setbit(record, 20, 2, 0);
    // Bit 59 is left out of both loops and keeps its value.
    for (int bit = 21; bit <= 58; ++bit) setbit(record, 20, bit, 0);
    for (int bit = 60; bit <= 63; ++bit) setbit(record, 20, bit, 0);
    for (int w = 0; w < 40; ++w) dt6.set_word_at(at + 2 * w, record[size_t(w)]);
  }
  dt6.commit();
  set_option_bit(6, false);
  set_option_bit(7, false);
}

// Turns the bare array of 8-word palettes into a lump with a 16-byte header, dropping the blank
// palettes at the end.
void era_5_palettes() {
  upgrade_message("March 31 2001 format (5)");
  gen[95] = 5;
  upgrade_message("Upgrading 16-color Palette Format...");
  const std::string lump = game_lump_prefix + ".pal";
  const int32_t last = gen[38];
  std::vector<int32_t> old(size_t(std::max(last, 0) + 1) * 8, 0);
  bload_array(lump, old, "16-color palettes missing from " + game_path);
  // If every palette is blank the search finds nothing and the count stays as it was.
  int32_t n = last;
  // Searches from the end for a palette with a nonzero word. If 11 is the last one used, n is 11
  // and the new lump has 16 * 13 = 208 bytes: the header and 12 palettes.
  for (int32_t p = last; p >= 0; --p) {
    if (std::any_of(old.begin() + p * 8, old.begin() + p * 8 + 8, [](int32_t v) { return v != 0; })) {
      n = p;
      break;
    }
  }
  upgrade_message("Last used palette is " + std::to_string(n));
  gen[38] = n;
  // Written whole in place of the old array file.
  std::string bytes(size_t(16 * (std::max(n, -1) + 2)), '\0');
  // Writes one 16-bit word, low byte first.
  auto put = [&](size_t at, int32_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
  };
  // The header holds 4444 and the last palette's id, with the rest zero; palette p then starts at
  // byte 16 * (p + 1).
  put(0, 4444);
  put(2, n);
  for (int32_t p = 0; p <= n; ++p)
    for (int k = 0; k < 8; ++k) put(size_t(16 * (p + 1) + 2 * k), old[size_t(p * 8 + k)]);
  replace_lump_bytes(lump, bytes);
  upgrade_message("Enabling 'Harm tiles harm non-caterpillar heroes' bit");
  set_option_bit(28, true);
}

void era_6_formations() {
  upgrade_message("Tamberlin format (6)");
  LumpEdit formations(game_lump_prefix + ".for");
  for (int32_t f = 0; f <= gen[37]; ++f) {
    const int64_t at = int64_t(f) * kFormationBytes;
    // Formations beyond the lump's end are skipped, as setting their words would make it grow.
    if (formations.exists() && at < formations.length()) {
      formations.set_word_at(at + 2 * 34, 0);
      formations.set_word_at(at + 2 * 35, 0);
    }
  }
  formations.commit();
  gen[95] = 6;
}

}  // namespace

// Separate tests instead of else branches make a chain: each era sets gen(95) to the number the
// next line looks for. A game at 3 passes through eras 4, 5 and 6, and one at 0 through all six.
// The order must stay ascending.
void upgrade_format_eras() {
  if (gen[95] == 0) era_1_text_boxes();
  if (gen[95] == 1) era_2_doors_font_tiles();
  if (gen[95] == 2) era_3_map_garbage_password();
  if (gen[95] == 3) era_4_attack_bits();
  if (gen[95] == 4) era_5_palettes();
  if (gen[95] == 5) era_6_formations();
}

void upgrade_1997_maps() {
  const int words = getbinsize(4) / 2;
  // At least 382 words, even when the record size in the table is smaller, so buffer[0] always
  // exists.
  std::vector<int32_t> buffer(size_t(std::max(getbinsize(4), 764) / 2), 0);
  for (int32_t map = 0; map <= gen[0]; ++map) {
    // Map 0 has its word at gen(1), map 1 at gen(2) and so on; maps past the end of gen get 0.
    const size_t word = size_t(map + 1);
    buffer[0] = word < gen.size() ? gen[word] : 0;
    // The word has moved into the map's own record, so its old place is emptied.
    if (word < gen.size()) gen[word] = 0;
    const std::string lump = maplumpname(map, "l");
    write_lumps_aside({game_lump_prefix + ".map", lump}, [&] {
      if (words > 0) storerecord(buffer, game_lump_prefix + ".map", words, map);
      std::vector<NPCInst> table(kMaxNPCInstances);
      loadnpcl(lump, table);
      for (NPCInst& inst : table) inst.dir = 2;
      save_npc_locations(table, lump);
    });
  }
  set_option_bit(11, true);
}

void zero_out_pre_july_8_1999_general_map_data_garbage() {
  if (gen[95] > 2) {
    debug("Sanity test: zero_out_pre_july_8_1999_general_map_data_garbage() is unsafe on games "
          "newer than July 8 1999");
    return;
  }
  const int size = getbinsize(4);
  // Without a usable record size the offsets below would mean nothing.
  if (size < 2) return;
  LumpEdit maps(game_lump_prefix + ".map");
  if (!maps.exists()) return;
  for (int32_t map = 0; map <= gen[0]; ++map) {
    const int64_t at = int64_t(map) * size;
    bool garbage = false;
    // The size test keeps a short record from reaching into the next map's. With 24-byte records
    // only words 4 to 11 are looked at.
    for (int w = 4; w <= 19 && 2 * w < size; ++w) garbage |= maps.word_at(at + 2 * w) != 0;
    // Maps that are already zero are neither written nor logged.
    if (!garbage) continue;
    for (int w = 4; w <= 19 && 2 * w < size; ++w) maps.set_word_at(at + 2 * w, 0);
    debug("general map data garbage found and cleared for map " + std::to_string(map));
  }
  maps.commit();
}

void store_password(std::string& password) {
  // The current form is the editor's (its check value and filler); the text
  // read from the old form is then wiped here.
  store_edit_password(password);
  // The parameter is a reference, so this empties the caller's own string.
  wipe(password);
}

void upgrade_password_storage() {
  // gen(5) tells the forms apart: 256 is the third form, anything lower is taken as the second,
  // and anything higher needs no conversion. The first form is dealt with in
  // era_3_map_garbage_password, which runs earlier.
  if (gen[5] == 257 || gen[5] > 256) return;
  std::string password;
  if (gen[5] == 256) {
    upgrade_message("Updating PW3 password storage format");
    password = read_password_v3();
    // The third form: rotation in gen(6), 17 characters from byte 14.
    gen[6] = 0;
    // Words 7 to 15 cover bytes 14 to 31, and so all 17 characters at bytes 14 to 30.
    for (int w = 7; w <= 15; ++w) gen[size_t(w)] = 0;
  } else {
    upgrade_message("Updating PW2 password storage format");
    password = read_password_v2();
    // The second form: rotation and bit count, the bits at the positions
    // that gen(200..) name, and those positions.
    const int last_bit = std::clamp(gen[94], 0, int(gen.size()) - 201);
    // Positions come from the game's data, so they are checked against the bits from word 199 to
    // the end of gen. With 500 words that is 301 * 16 = 4816 bits.
    const int32_t bits_held = int32_t(gen.size() - 199) * 16;
    for (int i = 0; i <= last_bit; ++i) {
      const int32_t position = gen[size_t(200 + i)];
      if (position >= 0 && position < bits_held) setbit(gen, 199, position, 0);
      gen[size_t(200 + i)] = 0;
    }
    gen[93] = gen[94] = 0;
  }
  store_password(password);
}
