// Formation sets, the "attack.bin" half of attack records, enemy sprite
// sizes and the working copies of the enemy and formation lumps.
#include "gamedata/formations.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "core/needs_gfx.h"    // frame_unload
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "gfx/frame.h"
#include "gfx/sprite_lumps.h"
#include "storage/folders.h"   // tmpdir, real_isfile, safe_unlink
#include "storage/records.h"

namespace {

constexpr int kFormationSetWords = 25;
constexpr int kFormationSetTagWord = 21;
constexpr int kEnemyRecordKind = 11;
constexpr int kEnemyPictureByte = 106;   // word 53
constexpr int kEnemySizeByte = 110;      // word 55
constexpr int kLargestEnemySize = 2;

}  // namespace

void loadformationset(FormationSet& set, int number) {
  if (number < 1 || number > formation_set_count) {
    debug_at_level(errShowBug, "LOADFORMATIONSET: invalid formation set " + std::to_string(number));
    return;
  }
  std::array<int32_t, kFormationSetWords> words{};
  loadrecord(words, game_lump_prefix + ".efs", kFormationSetWords, number - 1);
  set.frequency = words[0];
  set.tag = words[kFormationSetTagWord];
  for (int i = 0; i < formations_per_set; ++i) set.formations[size_t(i)] = words[size_t(i) + 1] - 1;
}

void load_attack_bin_record(std::span<int32_t> words, int id) {
  const int record_words = getbinsize(0) / 2;
  if (record_words < 1 || id < 0 || words.empty()) return;
  // Read whole, keep what fits: the stored size comes from the game and may
  // be longer than the caller's array.
  std::vector<int32_t> record(size_t(record_words), 0);
  loadrecord(record, working_file("attack.bin"), record_words, id, false, true);
  std::copy_n(record.begin(), std::min(record.size(), words.size()), words.begin());
}

XYPair get_enemy_sprite_size(int enemy) {
  if (enemy < 0) return {0, 0};
  const std::string file = path_in_folder(tmpdir, "dt1.tmp");
  const int64_t record = int64_t(enemy) * getbinsize(kEnemyRecordKind);
  // Positions are 1-based.
  const int32_t picture = readshort_from_file(file, record + kEnemyPictureByte + 1);
  const int32_t size = readshort_from_file(file, record + kEnemySizeByte + 1);
  if (size < 0 || size > kLargestEnemySize) {
    debug("get_enemy_sprite_size: enemy " + std::to_string(enemy) + " has bad size " +
          std::to_string(size));
    return {0, 0};
  }
  Frame* sprite = frame_load(size + 1, picture);
  if (!sprite) return {0, 0};
  const XYPair result{sprite->w, sprite->h};
  frame_unload(&sprite);
  return result;
}

void copy_battle_data_to_tmp() {
  for (const char* lump : {"dt1", "for"}) {
    const std::string copy = path_in_folder(tmpdir, std::string(lump) + ".tmp");
    const std::string source = game_lump_prefix + "." + lump;
    if (copy_file_writable(source, copy)) continue;
    debug("copy_battle_data_to_tmp: could not copy " + source);
    // Without its lump, a copy left from an earlier play would carry that
    // play's changes into this one.
    if (!real_isfile(source)) safe_unlink(copy);
  }
}
