// Formation records.
#include "gamedata/formation_records.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"   // gen
#include "gamedata/working_files.h"   // path_in_folder
#include "storage/folders.h"          // tmpdir
#include "storage/records.h"

namespace {

constexpr int kFormationWords = 40;
constexpr int kGenDefaultMusic = 4;
constexpr int kGenBackdrops = 100;

int32_t gen_word(int n) { return n < int(gen.size()) ? gen[size_t(n)] : 0; }

}  // namespace

void reset_formation(Formation& form) {
  form = Formation{};
  form.music = gen_word(kGenDefaultMusic) - 1;
}

std::string formation_tmp_file() { return path_in_folder(tmpdir, "for.tmp"); }

void LoadFormation(Formation& form, const std::string& file, int n) {
  std::array<int32_t, kFormationWords> w{};
  if (n < 0 || !loadrecord(w, file, kFormationWords, n, false)) {
    debug("LoadFormation: invalid index " + std::to_string(n));
    reset_formation(form);
    return;
  }
  for (size_t s = 0; s < form.slots.size(); ++s) {
    form.slots[s].id = w[4 * s] - 1;
    form.slots[s].x = w[4 * s + 1];
    form.slots[s].y = w[4 * s + 2];
  }
  form.background = w[32];
  form.music = w[33] - 1;
  // The backdrop count caps the frames before the floor of one applies.
  form.background_frames = std::max(1, std::min(w[34] + 1, gen_word(kGenBackdrops)));
  form.background_ticks = w[35];
  form.victory_tag = w[36];
  form.no_game_over = w[37];
  form.hero_form = w[38];
}

void load_formation_tmp(Formation& form, int n) { LoadFormation(form, formation_tmp_file(), n); }

void SaveFormation(const Formation& form, const std::string& file, int n) {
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
