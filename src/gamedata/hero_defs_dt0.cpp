// Reading a hero from the old fixed-size ".dt0" lump.
//
// Records are getbinsize(10) bytes; older games stored shorter ones, so a
// field is taken only when its words lie inside the stored record (reading
// on would take the next hero's words). Fields outside keep the values of
// a new definition.
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"   // gen
#include "gamedata/hero_defs.h"
#include "gamedata/record_sizes.h"
#include "storage/records.h"

namespace {

constexpr int kHeroRecordKind = 10;
constexpr int kLayoutWords = 429;   // the current record: 858 bytes
constexpr int kNameLength = 16;
constexpr int kListNameLength = 10;

// A length word, then one word per character of which the low byte counts.
// The record is loaded whole first (a short one reads as zeros past its end),
// so its strings come from those words, not from read_counted_word_string's
// second read of the file at each string's position.
std::string counted_word_string(const std::vector<int32_t>& words, int offset, int size) {
  const int length = std::clamp(words[size_t(offset)], 0, size);
  std::string text;
  for (int i = 0; i < length; ++i) text += char(words[size_t(offset + 1 + i)] & 0xFF);
  return text;
}

}  // namespace

void load_hero_from_old_dt0(HeroDef& herodef, const std::string& filename, int id) {
  herodef = HeroDef(id);
  if (id < 0 || id > gen[35]) {
    debug("load_hero_from_old_dt0: out of bounds record " + std::to_string(id));
    return;
  }
  const int record_words = getbinsize(kHeroRecordKind) / 2;
  if (record_words <= 0) return;
  std::vector<int32_t> w(size_t(std::max(record_words, kLayoutWords)), 0);
  if (!loadrecord(w, filename, record_words, id, false, true)) return;
  // True when words first..last are all part of the stored record.
  auto stored = [&](int last) { return last < record_words; };

  if (stored(kNameLength)) herodef.name = counted_word_string(w, 0, kNameLength);
  if (stored(18)) herodef.battle_pic = w[17], herodef.battle_pal = w[18];
  if (stored(20)) herodef.walk_pic = w[19], herodef.walk_pal = w[20];
  if (stored(21)) herodef.default_level = w[21];
  if (stored(22)) herodef.default_weapon = w[22];
  if (stored(46)) {
    for (int s = 0; s < hero_stats; ++s) {
      herodef.stats_at_zero[size_t(s)] = w[size_t(23 + 2 * s)];
      herodef.stats_at_max[size_t(s)] = w[size_t(24 + 2 * s)];
    }
  }
  if (stored(238)) {
    for (int list = 0; list < hero_spell_lists; ++list) {
      for (int slot = 0; slot < hero_spell_slots; ++slot) {
        const size_t at = size_t(47 + 2 * (list * hero_spell_slots + slot));
        herodef.spell_lists[size_t(list)][size_t(slot)] = SpellListEntry{w[at], w[at + 1]};
      }
    }
  }
  if (stored(239)) herodef.portrait_pic = w[239];
  if (stored(242)) {
    for (int b = 0; b < 3; ++b) herodef.bits[size_t(b)] = w[size_t(240 + b)];
  }
  if (stored(286)) {
    for (int list = 0; list < hero_spell_lists; ++list) {
      herodef.list_names[size_t(list)] =
          counted_word_string(w, 243 + list * (kListNameLength + 1), kListNameLength);
    }
  }
  if (stored(287)) herodef.portrait_pal = w[287];
  if (stored(291)) {
    for (int list = 0; list < hero_spell_lists; ++list)
      herodef.list_types[size_t(list)] = w[size_t(288 + list)];
  }
  if (stored(295)) {
    herodef.have_tag = w[292], herodef.alive_tag = w[293];
    herodef.leader_tag = w[294], herodef.active_tag = w[295];
  }
  if (stored(296)) herodef.max_name_length = w[296];
  if (stored(300)) herodef.hand_a = {w[297], w[298]}, herodef.hand_b = {w[299], w[300]};

  // gen[89] single-precision values, low word first; never more than the
  // definition holds.
  const int elements = std::clamp(gen[89], 0, max_elements);
  for (int e = 0; e < elements && stored(302 + 2 * e); ++e) {
    const uint32_t low = uint32_t(w[size_t(301 + 2 * e)]) & 0xFFFF;
    const uint32_t high = uint32_t(w[size_t(302 + 2 * e)]) & 0xFFFF;
    herodef.elementals[size_t(e)] = std::bit_cast<float>(low | (high << 16));
  }
}
