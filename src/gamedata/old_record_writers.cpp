/*
 * Turns in-memory game data into the byte layouts of the old lumps. The attack writers hand one
 * record to storerecord, while the NPC, door and palette writers build a whole file image in a
 * string with put_word and pass it to replace_lump_bytes. Where a file may already hold a header
 * or other records, its bytes are read first and carried over. Saving the default master palette
 * also refreshes its reduced copy, which is loaded again from the stored palettes.
 */
#include "gamedata/old_record_writers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // gen, loadpalette
#include "gamedata/lump_rewrite.h"
#include "gamedata/record_sizes.h"
#include "storage/folders.h"
#include "storage/records.h"

namespace {

constexpr int kOldAttackWords = 40;
constexpr int64_t kArrayHeaderBytes = 7;

// Stores the low 16 bits, low byte first, so -1 becomes FF FF. A position at or past the end grows
// the string with zeros, which lets callers append by passing the current size; at must not be
// negative.
void put_word(std::string& bytes, int64_t at, int32_t value) {
  if (int64_t(bytes.size()) < at + 2) bytes.resize(size_t(at + 2), '\0');
  bytes[size_t(at)] = char(value & 0xFF);
  bytes[size_t(at + 1)] = char((value >> 8) & 0xFF);
}

// The first seven bytes of an existing file, or seven zeros.
std::string kept_header(const std::string& filename) {
  std::string bytes;
  read_lump_bytes(filename, bytes);
  bytes.resize(size_t(kArrayHeaderBytes), '\0');
  return bytes;
}

// Computed in floating point and rounded to nearest, halves to even (the
// default rounding mode).
int32_t rounded(double value) { return int32_t(std::nearbyint(value)); }

}  // namespace

void save_attack_extended_record(std::span<const int32_t> record, int attack) {
  const int words = getbinsize(0) / 2;
  if (words < 1 || attack < 0) return;
  storerecord(record, add_trailing_slash(workingdir) + "attack.bin", words, attack);
}

void save_old_attack_record(std::span<const int32_t> record, int attack) {
  if (attack < 0) return;
  storerecord(record, game_lump_prefix + ".dt6", kOldAttackWords, attack);
}

void savenpcd(const std::string& filename, const NPCDefPool& definitions) {
  // Records are written 19 words long, so under any other stored size they would not line up with
  // it; the old file is left untouched.
  if (getbinsize(9) / 2 != kNPCDefWords) {
    debug_at_level(errShowBug, "SAVENPCD: maxNPCDataField not updated");
    return;
  }
  std::string bytes = kept_header(filename);
  bytes.reserve(bytes.size() + definitions.size() * kNPCDefWords * 2);
  for (const NPCDef& def : definitions) {
    for (int w = 0; w < kNPCDefWords; ++w) {
      int32_t word = def.words[size_t(w)];
      // The stored form of the fastest speed, which older formats could not hold.
      if (w == npcd_speed && word == 10) word = 3;
      put_word(bytes, int64_t(bytes.size()), word);
    }
  }
  replace_lump_bytes(filename, bytes);
}

void save_npc_locations(NPCTable instances, const std::string& filename) {
  std::string bytes;
  read_lump_bytes(filename, bytes);
  // The arrays end at byte 7 + 6 * 300 * 2 = 3607. A shorter file is padded to that and a longer
  // one keeps its tail.
  bytes.resize(std::max(bytes.size(), size_t(kArrayHeaderBytes + 6 * kMaxNPCInstances * 2)), '\0');
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst* inst = i < int(instances.size()) ? &instances[size_t(i)] : nullptr;
    // Slots past the end of instances are written as an empty NPC at 0, 0, whose y is stored as 1
    // because of the added tile. With x and y both 50, x gives 2.5, stored as 2, and y gives 3.5,
    // stored as 4.
    const int32_t values[6] = {
        inst ? rounded(inst->x / 20.0) : 0, inst ? rounded(inst->y / 20.0 + 1) : 1, inst ? inst->id : 0,
        inst ? inst->dir : 0,        inst ? inst->frame : 0,          inst ? inst->pool : 0};
    // Values are grouped by field, not by NPC: the y of instance 2 is word 302, at byte 7 + 302 *
    // 2 = 611.
    for (int a = 0; a < 6; ++a)
      put_word(bytes, kArrayHeaderBytes + (a * kMaxNPCInstances + i) * 2, values[a]);
  }
  replace_lump_bytes(filename, bytes);
}

void SerializeDoorLinks(const std::string& filename, const MapDoorLinks& links, bool with_header) {
  std::string bytes;
  if (with_header) {
    bytes.push_back(char(0xFD));
    put_word(bytes, 1, 0x9999);
    put_word(bytes, 3, 0);
    // The length of the data in bytes: 5 arrays of 200 two-byte words.
    put_word(bytes, 5, 2000);
  }
  // 7 after a header, else 0; the arrays are laid out alike in both forms.
  const int64_t base = int64_t(bytes.size());
  for (int i = 0; i < kDoorLinksPerMap; ++i) {
    const DoorLink& link = links[size_t(i)];
    const int32_t values[5] = {link.source, link.dest, link.dest_map, link.tag1, link.tag2};
    for (int a = 0; a < 5; ++a) put_word(bytes, base + (a * kDoorLinksPerMap + i) * 2, values[a]);
  }
  if (!replace_lump_bytes(filename, bytes)) showerror_at("Couldn't save " + filename, false, false);
}

void save_master_palette(const RGBcolor colours[256], int palette) {
  if (palette < 0) return;
  const std::string path = add_trailing_slash(workingdir) + "palettes.bin";
  std::string bytes;
  read_lump_bytes(path, bytes);
  int64_t header = 4, record = 768;
  // The file's first two words give the header length and record size, and both are obeyed so that
  // palettes already stored keep their places. With 4 and 768, palette 2 starts at byte 1540.
  if (bytes.size() > 3) {
    header = uint16_t(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8));
    record = uint16_t(uint8_t(bytes[2]) | (uint8_t(bytes[3]) << 8));
  } else {
    bytes.resize(4, '\0');
    put_word(bytes, 0, 4);
    put_word(bytes, 2, 768);
  }
  const int64_t at = header + palette * record;
  if (int64_t(bytes.size()) < at + record) bytes.resize(size_t(at + record), '\0');
  for (int64_t k = 0; k < record; ++k) bytes[size_t(at + k)] = '\0';
  // A record size other than 768 is allowed for: colours that do not fit whole are left out, and
  // bytes beyond the last colour stay zero.
  for (int k = 0; k < 256 && 3 * k + 2 < record; ++k) {
    bytes[size_t(at + 3 * k)] = char(colours[k].r);
    bytes[size_t(at + 3 * k + 1)] = char(colours[k].g);
    bytes[size_t(at + 3 * k + 2)] = char(colours[k].b);
  }
  replace_lump_bytes(path, bytes);
  // Must follow the write above, since the colours are loaded anew by number rather than passed
  // on.
  if (palette == gen[78]) write_old_master_palette();
}

void write_old_master_palette() {
  RGBcolor colours[256];
  loadpalette(colours, gen[78]);
  std::vector<int32_t> values(768);
  for (int k = 0; k < 256; ++k) {
    // Scales 0..255 down to 0..63: 255 becomes 63, and 3 becomes 0.
    values[size_t(3 * k)] = (colours[k].r / 4) & 63;
    values[size_t(3 * k + 1)] = (colours[k].g / 4) & 63;
    values[size_t(3 * k + 2)] = (colours[k].b / 4) & 63;
  }
  bsave_array(game_lump_prefix + ".mas", values, 1536);
}

void store_fail_condition(const AttackElementCondition& condition, std::span<int32_t> record,
                          int word) {
  // Needs room for three words, the kind and both halves of the value; otherwise the record is
  // left unchanged.
  if (word < 0 || size_t(word) + 2 >= record.size()) return;
  record[size_t(word)] = condition.kind;
  store_float_words(record, word + 1, std::bit_cast<int32_t>(condition.value));
}

// The float 1.0 has the bits 0x3F800000, so it is stored as 0 and then 16256.
void store_float_words(std::span<int32_t> record, int word, int32_t value) {
  if (word < 0 || size_t(word) + 1 >= record.size()) return;
  record[size_t(word)] = int16_t(uint16_t(uint32_t(value) & 0xFFFF));
  record[size_t(word) + 1] = value >> 16;
}

std::string printable_ascii_text(const std::string& text) {
  std::string out;
  // Read as unsigned, since codes from 128 up could be negative in a plain char and would never
  // match 134 or 169.
  for (unsigned char c : text) {
    if (c >= 32 && c <= 126) out += char(c);
    else if (c == 134 || c == 169) out += "(C)";
  }
  return out;
}
