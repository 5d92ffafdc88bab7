// An attack's record, read from its two lumps, and its caption.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/needs_game.h"       // game_lump_prefix
#include "core/needs_gamedata.h"   // read_fixed_string
#include "gamedata/attack_records.h"   // read_attack_dt6
#include "gamedata/formations.h"   // load_attack_bin_record
#include "gamedata/names.h"
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "storage/records.h"

namespace {

constexpr int kDt6Words = 40;
constexpr int kCaptionWord = 73;
constexpr int kCaptionLength = 38;
// Attack records of "attack.bin" were never shorter than this.
constexpr int kMinAttackBinBytes = 632;

}  // namespace

void read_attack_record(std::span<int32_t> words, int attack) {
  std::fill(words.begin(), words.end(), 0);
  if (attack < 0) return;
  // The lump half goes through a full 40-word buffer, so a caller's shorter span receives just the
  // words it has room for.
  std::array<int32_t, kDt6Words> dt6{};
  read_attack_dt6(dt6, attack);
  std::copy_n(dt6.begin(), std::min(dt6.size(), words.size()), words.begin());
  // Word 40 of the span is word 0 of the "attack.bin" record; the caption's length word 73 is
  // therefore word 33 there.
  if (words.size() > size_t(kDt6Words)) load_attack_bin_record(words.subspan(kDt6Words), attack);
}

int32_t stored_attack_records() {
  const int64_t dt6 = records_in_file(game_lump_prefix + ".dt6", kDt6Words);
  const int64_t bin = records_in_file(working_file("attack.bin"), getbinsize(0) / 2);
  // The larger count wins because an id past the end of one lump can still have data in the other.
  return int32_t(std::min<int64_t>(std::max(dt6, bin), INT32_MAX));
}

std::string readattackcaption(int attack) {
  // At least 40 + 632 / 2 = 356 words, so word 73 exists even when getbinsize(0) is small.
  std::vector<int32_t> words(
      size_t(kDt6Words + std::max(kMinAttackBinBytes, int(getbinsize(0))) / 2), 0);
  read_attack_record(words, attack);
  return read_fixed_string(words, kCaptionWord, kCaptionLength);
}
