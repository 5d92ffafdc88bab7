// Commands that start a battle and read and change battle formations and the
// random-battle formation sets. Formations are changed in the play-time copy
// "for.tmp", so a change lasts until the game is left and the game's own
// lump keeps the formation as it was made.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/window_settings.h"
#include "core/needs_gamedata.h"
#include "game/main_loop_requests.h"
#include "game/needs_battle.h"
#include "gamedata/formation_records.h"
#include "gamedata/formations.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_battle.h"
#include "script/script_stack.h"
#include "script/script_wait.h"

namespace {

constexpr int kSlots = 8;

int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
bool formation_in_range(int32_t formation) { return formation >= 0 && formation <= gen_word(37); }
bool set_in_range(int32_t set) { return set >= 1 && set <= formation_set_count; }

Formation formation_of(int32_t number) {
  Formation form;
  load_formation_tmp(form, number);
  return form;
}

// The battle runs at the main loop's next fixed point; the wait gives the
// script the battle's outcome afterwards.
void cmd_fight_formation() {
  const int32_t formation = command_arg(0);
  if (!formation_in_range(formation)) {
    command_result = -1;
    return;
  }
  battle_request = formation + 1;
  script_start_waiting(0, 0);
}

void cmd_formation_song() {
  const int32_t formation = command_arg(0);
  command_result = formation_in_range(formation) ? formation_of(formation).music : 0;
}

// The older form answers the song number plus one.
void cmd_formation_song_plus_one() {
  const int32_t formation = command_arg(0);
  command_result = formation_in_range(formation) ? formation_of(formation).music + 1 : 0;
}

void cmd_set_formation_song() {
  const int32_t formation = command_arg(0), song = command_arg(1);
  if (!formation_in_range(formation) || song < -2 || song > gen_word(172)) {
    command_result = -1;
    return;
  }
  Formation form = formation_of(formation);
  form.music = song;
  save_formation_tmp(form, formation);
  command_result = 0;
}

// Scripts place an enemy by the centre of its sprite's bottom edge; the
// formation keeps the sprite's top-left corner, within reach of the view.
void cmd_add_enemy_to_formation() {
  const int32_t formation = command_arg(0), enemy = command_arg(1);
  const int32_t slot_arg = command_argc > 4 ? command_arg(4) : -1;
  command_result = -1;
  if (!valid_formation_id(formation) || !valid_enemy_id(enemy)) return;
  Formation form = formation_of(formation);
  int slot = -1;
  if (slot_arg >= 0 && slot_arg < kSlots && form.slots[size_t(slot_arg)].id < 0) {
    slot = slot_arg;
  } else {
    for (int i = 0; i < kSlots && slot < 0; ++i)
      if (form.slots[size_t(i)].id < 0) slot = i;
  }
  if (slot < 0) {
    save_formation_tmp(form, formation);
    return;
  }
  const XYPair size = get_enemy_sprite_size(enemy);
  // In 64 bits: a script's coordinate near the ends of the range must not wrap.
  int64_t x = int64_t(command_arg(2)) - size.w / 2, y = int64_t(command_arg(3)) - size.h;
  RectType view;
  get_game_view_offset(&view);
  const int64_t left = view.x, top = view.y, right = view.wide, bottom = view.high;
  if (x > right) x = right;
  else if (x < left - size.w) x = left - size.w;
  if (y > bottom) y = bottom;
  else if (y < top - size.h) y = top - size.h;
  form.slots[size_t(slot)] = {enemy, int32_t(x), int32_t(y)};
  save_formation_tmp(form, formation);
  command_result = slot;
}

void cmd_find_enemy_in_formation() {
  const int32_t formation = command_arg(0), enemy = command_arg(1), copy = command_arg(2);
  command_result = -1;
  if (!valid_formation_id(formation)) return;
  const Formation form = formation_of(formation);
  int32_t found = 0;
  for (int i = 0; i < kSlots; ++i) {
    const int32_t id = form.slots[size_t(i)].id;
    if (id < 0 || (enemy != -1 && id != enemy)) continue;
    if (found == copy) {
      command_result = i;
      return;
    }
    ++found;
  }
  if (copy == -1) command_result = found;
}

void cmd_delete_enemy_from_formation() {
  const int32_t formation = command_arg(0), slot = command_arg(1);
  if (!valid_formation_slot(formation, slot)) return;
  Formation form = formation_of(formation);
  form.slots[size_t(slot)].id = -1;
  save_formation_tmp(form, formation);
  command_result = 0;
}

void cmd_formation_slot_enemy() {
  const int32_t formation = command_arg(0), slot = command_arg(1);
  command_result = -1;
  if (!valid_formation_slot(formation, slot)) return;
  command_result = formation_of(formation).slots[size_t(slot)].id;
}

// The slot's position as scripts give it: the bottom centre of the sprite.
void slot_position(bool want_x) {
  const int32_t formation = command_arg(0), slot = command_arg(1);
  if (!valid_formation_slot(formation, slot)) return;
  const FormationSlot s = formation_of(formation).slots[size_t(slot)];
  int64_t value = want_x ? s.x : s.y;
  if (s.id >= 0) {
    const XYPair size = get_enemy_sprite_size(s.id);
    value += want_x ? size.w / 2 : size.h;
  }
  command_result = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
void cmd_formation_slot_x() { slot_position(true); }
void cmd_formation_slot_y() { slot_position(false); }

void cmd_set_formation_background() {
  const int32_t formation = command_arg(0), background = command_arg(1);
  command_result = 0;
  if (!valid_formation_id(formation)) return;
  if (background < 0 || background > gen_word(100) - 1) return;
  Formation form = formation_of(formation);
  form.background = background;
  form.background_frames = std::clamp(command_arg(2), 1, 50);
  form.background_ticks = std::clamp(command_arg(3), 0, 1000);
  save_formation_tmp(form, formation);
}

void cmd_formation_background() {
  const int32_t formation = command_arg(0);
  if (!valid_formation_id(formation)) return;
  command_result = formation_of(formation).background;
}

void cmd_last_formation() { command_result = last_formation; }

void cmd_random_formation() {
  const int32_t set = command_arg(0);
  command_result = set_in_range(set) ? random_pick_formation(set) : 0;
}

void cmd_formation_set_frequency() {
  const int32_t set = command_arg(0);
  command_result = 0;
  if (!set_in_range(set)) return;
  FormationSet fset;
  loadformationset(fset, set);
  command_result = fset.frequency;
}

// The share of the set's entries that are this formation, in percent rounded
// to nearest, among the entries that hold a formation.
void cmd_formation_probability() {
  const int32_t set = command_arg(0), formation = command_arg(1);
  command_result = 0;
  if (!set_in_range(set)) return;
  FormationSet fset;
  loadformationset(fset, set);
  int32_t same = 0, valid = 0;
  for (int32_t entry : fset.formations) {
    if (entry >= 0) ++valid;
    if (entry == formation) ++same;
  }
  if (same == 0 || valid == 0) return;
  // Rounded to the nearest, halves to the even neighbour (1 of 8 is 12).
  command_result = int32_t(std::nearbyint(100.0 * same / valid));
}

}  // namespace

void register_formation_commands() {
  register_command(16, cmd_fight_formation);
  register_command(307, cmd_formation_song);
  register_command(189, cmd_formation_song_plus_one);
  register_command(190, cmd_set_formation_song);
  register_command(308, cmd_add_enemy_to_formation);
  register_command(309, cmd_find_enemy_in_formation);
  register_command(310, cmd_delete_enemy_from_formation);
  register_command(311, cmd_formation_slot_enemy);
  register_command(312, cmd_formation_slot_x);
  register_command(313, cmd_formation_slot_y);
  register_command(314, cmd_set_formation_background);
  register_command(315, cmd_formation_background);
  register_command(316, cmd_last_formation);
  register_command(317, cmd_random_formation);
  register_command(318, cmd_formation_set_frequency);
  register_command(319, cmd_formation_probability);
}
