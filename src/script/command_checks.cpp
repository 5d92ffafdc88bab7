#include "script/command_checks.h"

#include <string>

#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "script/handles.h"
#include "script/script_errors.h"

namespace {

int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }

bool in_range(int32_t value, int32_t min, int32_t max, const char* what, int level) {
  if (value >= min && value <= max) return true;
  return bounds_check_arg(value, min, max, what, "", level);
}

// The last usable inventory slot, as the game's inventory reckons it from
// gen(85); the inventory itself puts a bad value right.
int32_t last_usable_inventory_slot() {
  const int32_t v = gen_word(85);
  if (v == 0) return 599;
  const int32_t last = (v + 3) / 3 * 3 - 1;
  return last < 0 || last > 599 ? 599 : last;
}

}  // namespace

bool valid_attack_id(int32_t value) { return in_range(value, 1, gen_word(34) + 1, "attack ID", serrBadOp); }
bool valid_enemy_id(int32_t value) { return in_range(value, 0, gen_word(36), "enemy ID", serrBadOp); }
bool valid_formation_id(int32_t value) {
  return in_range(value, 0, gen_word(37), "formation ID", serrBound);
}
bool valid_formation_slot(int32_t formation, int32_t slot) {
  return valid_formation_id(formation) && in_range(slot, 0, 7, "formation slot", serrBound);
}
bool valid_hero_id(int32_t value) { return in_range(value, 0, gen_word(35), "hero ID", serrBound); }
bool valid_item_id(int32_t value) { return in_range(value, 0, gen_word(82), "item ID", serrBound); }
bool valid_item_slot(int32_t value) { return in_range(value, 0, last_usable_inventory_slot(), "item slot", serrBound); }
bool valid_plotstring(int32_t value, int level) {
  return in_range(value, 0, int32_t(plotstrings.size()) - 1, "string ID", level);
}
bool valid_save_slot(int32_t value) { return in_range(value, 1, 1000, "save slot", serrBadOp); }

bool valid_filled_hero_slot(int32_t slot, int32_t max, int level) {
  if (!in_range(slot, 0, max, "hero party slot", level)) return false;
  if (party_slot_hero_id(slot) != -1) return true;
  scripterr_filtered(current_command_name() + ": Party hero slot " + std::to_string(slot) + " is empty",
                     level);
  return false;
}

bool menu_item_ptr_from_handle(int32_t handle, int32_t& menu, int32_t& item) {
  return menu_item_from_handle(handle, menu, item, serrBadOp);
}
