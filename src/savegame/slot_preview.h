// What the slot menu shows of each save slot, read from its file, and which
// slots it lists.
#pragma once
#include <array>
#include <string>

struct SaveSlotPreviewHero {
  int id_plus_one = 0;   // 0 = empty
  int battle_pic = 0;
  int battle_pal = 0;
};

struct SaveSlotPreview {
  bool used = false;
  int map = 0;
  std::array<SaveSlotPreviewHero, 4> party{};
  std::string leader_name;
  int leader_level = 0;
  std::string play_time;
};

void get_save_slot_preview(int slot, SaveSlotPreview& preview);
void new_get_save_slot_preview(int slot, SaveSlotPreview& preview);
void old_get_save_slot_preview(int slot, SaveSlotPreview& preview);
// "1 day 2 hours 3 minutes " and the like: zero parts left out, the last
// space kept.
std::string play_time_text(int days, int hours, int minutes);

// The slots a slot menu lists: 0 to the result. Logs a slot count above
// 1000 and lists 1000.
int slot_menu_last_shown(bool loading);
