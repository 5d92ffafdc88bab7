// Formation records.
#include "gamedata/formation_records.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"   // gen
#include "gamedata/lump_rewrite.h"     // read_lump_bytes
#include "gamedata/working_files.h"   // path_in_folder
#include "storage/folders.h"          // tmpdir
#include "storage/records.h"

namespace {

constexpr int kFormationWords = 40;
constexpr int kGenDefaultMusic = 4;
constexpr int kGenBackdrops = 100;

// A word past the end of gen reads as 0, so a short general block gives a new formation music -1
// (silence) and limits a loaded one to a single background frame.
int32_t gen_word(int n) { return n < int(gen.size()) ? gen[size_t(n)] : 0; }

}  // namespace

void reset_formation(Formation& form) {
  form = Formation{};
  form.music = gen_word(kGenDefaultMusic) - 1;
}

std::string formation_tmp_file() { return path_in_folder(tmpdir, "for.tmp"); }

namespace {

// Words 0 to 31 are eight slots of four words, of which the fourth is not read; word 39 is not
// read either. SaveFormation must stay the exact mirror of this layout.
void formation_from_words(Formation& form, const std::array<int32_t, kFormationWords>& w) {
  for (size_t s = 0; s < form.slots.size(); ++s) {
    // Ids are stored one higher, so a zeroed record means empty slots: stored 0 gives -1, stored 5
    // gives enemy 4.
    form.slots[s].id = w[4 * s] - 1;
    form.slots[s].x = w[4 * s + 1];
    form.slots[s].y = w[4 * s + 2];
  }
  form.background = w[32];
  // The same shift: stored -1 gives -2 (keep), 0 gives -1 (silence) and 1 gives song 0.
  form.music = w[33] - 1;
  // The backdrop count caps the frames before the floor of one applies.
  form.background_frames = std::max(1, std::min(w[34] + 1, gen_word(kGenBackdrops)));
  form.background_ticks = w[35];
  form.victory_tag = w[36];
  form.no_game_over = w[37];
  form.hero_form = w[38];
}

void invalid_formation(Formation& form, int n) {
  debug("LoadFormation: invalid index " + std::to_string(n));
  reset_formation(form);
}

}  // namespace

void LoadFormation(Formation& form, const std::string& file, int n) {
  std::array<int32_t, kFormationWords> w{};
  // A negative n is refused before loadrecord is called, and w is not used after a failed read.
  if (n < 0 || !loadrecord(w, file, kFormationWords, n, false)) {
    invalid_formation(form, n);
    return;
  }
  formation_from_words(form, w);
}

std::vector<Formation> load_formations(const std::string& file, int last) {
  // A last of -1 or lower gives an empty list, not a huge size from a negative number.
  std::vector<Formation> forms(size_t(std::max(last, -1) + 1));
  std::string bytes;
  read_lump_bytes(file, bytes);
  constexpr size_t kRecordBytes = 2 * kFormationWords;
  for (size_t n = 0; n < forms.size(); ++n) {
    // A record cut off by the end of the file counts as unreadable. With 200 bytes, records 0 and
    // 1 end at 80 and 160, but record 2 would need 240 and is reset.
    if ((n + 1) * kRecordBytes > bytes.size()) {
      invalid_formation(forms[n], int(n));
      continue;
    }
    std::array<int32_t, kFormationWords> w{};
    for (size_t i = 0; i < w.size(); ++i) {
      const size_t at = n * kRecordBytes + 2 * i;
      // Words are stored low byte first and are signed: bytes FE FF make 0xFFFE, which the int16_t
      // cast turns into -2 instead of 65534.
      w[i] = int16_t(uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)));
    }
    formation_from_words(forms[n], w);
  }
  return forms;
}

void load_formation_tmp(Formation& form, int n) { LoadFormation(form, formation_tmp_file(), n); }

void SaveFormation(const Formation& form, const std::string& file, int n) {
  // Starting from zeros, the words that no field fills are written as 0.
  std::array<int32_t, kFormationWords> w{};
  for (size_t s = 0; s < form.slots.size(); ++s) {
    w[4 * s] = form.slots[s].id + 1;
    w[4 * s + 1] = form.slots[s].x;
    w[4 * s + 2] = form.slots[s].y;
  }
  w[32] = form.background;
  w[33] = form.music + 1;
  w[34] = form.background_frames - 1;
  w[35] = form.background_ticks;
  w[36] = form.victory_tag;
  w[37] = form.no_game_over;
  w[38] = form.hero_form;
  storerecord(w, file, kFormationWords, n);
}

void save_formation_tmp(const Formation& form, int n) { SaveFormation(form, formation_tmp_file(), n); }
