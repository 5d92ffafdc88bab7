// Enemy record conversion, reading and writing.
#include "gamedata/enemy_records.h"

#include <algorithm>
#include <vector>

#include "core/needs_game.h"  // game_lump_prefix
#include "gamedata/old_elementals.h"
#include "gamedata/record_sizes.h"
#include "storage/folders.h"
#include "storage/records.h"

namespace {

// Converts enemy records to EnemyDef and back, using the same tables in both directions so that a
// table change keeps reading and writing in step. Loading fills a zeroed buffer from disk and
// converts it; storing builds a whole record from zeros and writes it out. The source chooses
// between the game's lump and the temporary copy. Element values, spawn flag and fix-bit choices
// lie outside the tables and must be kept matched by hand in the two conversions.
constexpr int kNameLength = 16;
constexpr int kEnemyBitsWord = 74;
constexpr int kDamageWord = 239;
constexpr int kSpawnFlagWord = 371;
constexpr int kSpawnFlagPosition = 167;
// The two per-element groups: position of element 0, word of elements 0..7,
// and word of element 8 minus 8.
constexpr int kElementGroups[2][3] = {{103, 83, 175}, {183, 107, 119}};

// Plain copies: count values from position, count words from word.
struct WordRun {
  int position, word, count;
};
// An entry {5, 17, 1} pairs position 5 with word 17. Reading copies word to position and writing
// does the reverse, so runs must not overlap on either side.
constexpr WordRun kWordRuns[] = {
    {1, 18, 4},    {5, 17, 1},    {6, 58, 4},     {10, 56, 2},   {14, 369, 2},
    {16, 24, 3},   {19, 53, 3},   {22, 62, 12},   {98, 91, 1},   {99, 79, 4},
    {168, 92, 15}, {247, 368, 1}, {248, 115, 12}, {260, 367, 1},
};
// Taken only from records whose fix bit 4 is set.
constexpr WordRun kNewerRun = {12, 22, 2};
// Flags from the bit set at word 74.
struct BitRun {
  int position, bit, count;
};
// Positions do not follow bit order throughout: bit 65 goes to position 270, while bits 63 and 64
// go to 271 and 272.
constexpr BitRun kBitRuns[] = {{261, 54, 9}, {270, 65, 1}, {271, 63, 2}, {273, 66, 3}};

// Elements from 8 on lie in a separate block. In the first group element 7 is word 90 and element
// 8 is word 175 + 8 = 183.
int element_word(const int group[3], int element) {
  return element < 8 ? group[1] + element : group[2] + element;
}

std::string enemy_file(bool from_copy) {
  return from_copy ? tmpdir + "dt1.tmp" : game_lump_prefix + ".dt1";
}

}  // namespace

// Sets the values of an enemy that was not loaded from a record. Conversion overwrites positions
// 20 and 98, but the 1.0 damages remain for elements past the game's count.
EnemyDef::EnemyDef() {
  element_damage.fill(1.0f);
  value(20) = -1;
  value(98) = 1;
}

// Positions out of range share slot 0, which keeps a stray write away from the real values;
// reading through the const form gives 0 instead.
int32_t& EnemyDef::value(int position) {
  if (position < 1 || position > kLastValue) return values_[0];
  return values_[size_t(position)];
}

int32_t EnemyDef::value(int position) const {
  if (position < 1 || position > kLastValue) return 0;
  return values_[size_t(position)];
}

void convertenemydata(std::span<const int32_t> record, EnemyDef& enemy) {
  // A length beyond the record reads only the characters it holds.
  int length = std::clamp(int(record_word(record, 0)), 0, kNameLength);
  // The characters start right after the length word, so a record of 10 words can supply at most
  // 9.
  length = std::min(length, std::max(0, int(record.size()) - 1));
  enemy.name.clear();
  for (int i = 0; i < length; i++) enemy.name += char(record_word(record, 1 + i));

  for (const WordRun& run : kWordRuns) {
    for (int i = 0; i < run.count; i++)
      enemy.value(run.position + i) = record_word(record, run.word + i);
  }
  bool newer = getfixbit(4);
  // Positions 12 and 13 are cleared when fix bit 4 is unset, so an EnemyDef used again does not
  // keep the previous enemy's values.
  for (int i = 0; i < kNewerRun.count; i++) {
    enemy.value(kNewerRun.position + i) = newer ? record_word(record, kNewerRun.word + i) : 0;
  }

  int elements = game_element_count();
  bool stored_damage = getfixbit(18);
  for (int e = 0; e < elements; e++) {
    // Each stored damage is a real of two words, so element 3 is read from word 239 + 6 = 245.
    enemy.element_damage[size_t(e)] = stored_damage ? record_real(record, kDamageWord + 2 * e)
                                                    : old_enemy_elemental_resist(record, e);
    for (const auto& group : kElementGroups) {
      enemy.value(group[0] + e) = record_word(record, element_word(group, e));
    }
  }
  // Brings a nonzero word to -1, the form the other flags have; writing turns it back into 1.
  enemy.value(kSpawnFlagPosition) = record_word(record, kSpawnFlagWord) != 0 ? -1 : 0;
  for (const BitRun& run : kBitRuns) {
    for (int i = 0; i < run.count; i++) {
      enemy.value(run.position + i) = record_flag(record, kEnemyBitsWord, run.bit + i);
    }
  }
}

// Builds the record in the newest layout whatever the fix bits say: positions 12 and 13 and the
// damages are written unconditionally. Reading it back fully therefore needs fix bits 4 and 18
// set.
void enemy_record_from_def(const EnemyDef& enemy, std::span<int32_t> record) {
  std::fill(record.begin(), record.end(), 0);
  // Words beyond the record are dropped, so a shorter buffer gets a cut record instead of a write
  // past its end.
  auto put = [&](int word, int32_t value) {
    if (word >= 0 && size_t(word) < record.size()) record[size_t(word)] = value;
  };
  int length = std::min(int(enemy.name.size()), kNameLength);
  put(0, length);
  // Going through uint8_t keeps characters above 127 positive where char is signed: 0xE9 is stored
  // as 233 and not as -23.
  for (int i = 0; i < length; i++) put(1 + i, int32_t(uint8_t(enemy.name[size_t(i)])));

  for (const WordRun& run : kWordRuns) {
    for (int i = 0; i < run.count; i++) put(run.word + i, enemy.value(run.position + i));
  }
  for (int i = 0; i < kNewerRun.count; i++)
    put(kNewerRun.word + i, enemy.value(kNewerRun.position + i));
  for (const BitRun& run : kBitRuns) {
    for (int i = 0; i < run.count; i++) {
      int bit = run.bit + i;
      // Sixteen flags share a word: bit 54 lies in word 74 + 3 = 77 as its bit 6. That is why the
      // flag is or-ed in, on top of the zeros from the fill.
      size_t word = size_t(kEnemyBitsWord + bit / 16);
      if (word < record.size() && enemy.value(run.position + i) != 0)
        record[word] |= 1 << (bit % 16);
    }
  }
  put(kSpawnFlagWord, enemy.value(kSpawnFlagPosition) != 0 ? 1 : 0);

  int elements = game_element_count();
  // Runs over all 64 elements and not just those in use, because the zeros from the fill would
  // otherwise stay as damages in place of 1.0.
  for (int e = 0; e < 64; e++) {
    for (const auto& group : kElementGroups) {
      put(element_word(group, e), e < elements ? enemy.value(group[0] + e) : 0);
    }
    store_record_real(record, kDamageWord + 2 * e,
                      e < elements ? enemy.element_damage[size_t(e)] : 1.0f);
  }
}

void read_enemy_record(std::span<int32_t> record, int id, bool from_copy) {
  std::fill(record.begin(), record.end(), 0);
  // getbinsize(11) counts bytes and a stored word has two, so it is halved; the buffer's size
  // limits the read further.
  int words = std::min(int(getbinsize(11) / 2), int(record.size()));
  if (id < 0 || words <= 0) return;
  loadrecord(record, enemy_file(from_copy), words, id);
}

void write_enemy_record(std::span<const int32_t> record, int id, bool from_copy) {
  if (id < 0) return;
  storerecord(record, enemy_file(from_copy), int(getbinsize(11) / 2), id);
}

void load_enemy_data(EnemyDef& enemy, int id, int source) {
  // Sized by dimbinsize(11) plus one and zeroed, so words the read does not fill convert as 0.
  std::vector<int32_t> record(size_t(std::max(0, int(dimbinsize(11))) + 1), 0);
  read_enemy_record(record, id, source != 0);
  convertenemydata(record, enemy);
}

// Replaces the whole record. To change one field, load the enemy from the same source first, or
// the other fields are written from whatever the EnemyDef holds.
void store_enemy_data(const EnemyDef& enemy, int id, int source) {
  std::vector<int32_t> record(size_t(std::max(0, int(dimbinsize(11))) + 1), 0);
  enemy_record_from_def(enemy, record);
  write_enemy_record(record, id, source != 0);
}

// Reads and converts the full record on every call, so a caller that needs more than the name does
// better to use load_enemy_data once.
std::string enemy_name(int id, bool from_copy) {
  EnemyDef enemy;
  load_enemy_data(enemy, id, from_copy ? 1 : 0);
  return enemy.name;
}
