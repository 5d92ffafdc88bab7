// An attack's record, read from its two lumps, and its caption.
#include <algorithm>
#include <vector>

#include "core/needs_game.h"   // game_lump_prefix
#include "core/needs_gamedata.h"   // read_fixed_string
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
  // Each half is read whole into a buffer of its own and what fits is kept:
  // the stored record size comes from the game and may exceed the caller's.
  auto read_into = [&](const std::string& file, int record_words, size_t at) {
    if (record_words <= 0 || at >= words.size()) return;
    std::vector<int32_t> record(size_t(record_words), 0);
    loadrecord(record, file, record_words, attack, false, true);
    std::copy_n(record.begin(), std::min(record.size(), words.size() - at), words.begin() + at);
  };
  read_into(game_lump_prefix + ".dt6", kDt6Words, 0);
  read_into(working_file("attack.bin"), getbinsize(0) / 2, kDt6Words);
}

std::string readattackcaption(int attack) {
  std::vector<int32_t> words(
      size_t(kDt6Words + std::max(kMinAttackBinBytes, int(getbinsize(0))) / 2), 0);
  read_attack_record(words, attack);
  return read_fixed_string(words, kCaptionWord, kCaptionLength);
}
