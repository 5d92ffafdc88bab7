// Battle formations (".for" and its play-time copy "for.tmp" in tmpdir): 40
// words a record. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FormationSlot {
  int32_t id = -1;   // enemy, -1 empty
  int32_t x = 0;
  int32_t y = 0;
};

struct Formation {
  std::array<FormationSlot, 8> slots{};
  int32_t music = 0;        // -2 keep, -1 silence, 0+ a song
  int32_t background = 0;
  int32_t background_frames = 1;
  int32_t background_ticks = 0;
  int32_t victory_tag = 0;   // tag set on victory, cleared otherwise (0 none)
  int32_t no_game_over = 0;  // non-zero: losing does not end the game
  int32_t hero_form = 0;     // hero formation number
};

// A new formation: every slot empty, music gen(4) - 1, one background frame.
void reset_formation(Formation& form);
// Record n of file; an unreadable record logs "LoadFormation: invalid index "
// and n and gives a new formation.
void LoadFormation(Formation& form, const std::string& file, int n);
void load_formation_tmp(Formation& form, int n);
// Formations 0..last of file as LoadFormation gives each, from one read of
// the file: for a list of every formation of a game.
std::vector<Formation> load_formations(const std::string& file, int last);
void SaveFormation(const Formation& form, const std::string& file, int n);
void save_formation_tmp(const Formation& form, int n);
// tmpdir's "for.tmp".
std::string formation_tmp_file();
