// The save-slot actions a text box runs when it closes: delete, save, load,
// in that order. Loads are left for the main loop.
#include <string>

#include "core/errors.h"
#include "game/main_loop_requests.h"
#include "menus/needs_savegame.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "savegame/slot_menu.h"

void delete_save_load_for_textbox(int32_t delete_slot, int32_t save_slot, int32_t load_slot) {
  if (delete_slot == -1) {
    if (lastsaveslot > 0 && save_slot_used(lastsaveslot - 1, "")) erase_save_slot(lastsaveslot - 1);
  } else if (delete_slot > 0) {
    if (save_slot_used(delete_slot - 1, "")) erase_save_slot(delete_slot - 1);
  }

  if (save_slot == -2) {
    const int slot = pick_save_slot();
    if (slot >= 0) savegame(slot, "");
  } else if (save_slot == -1) {
    if (lastsaveslot >= 1) savegame(lastsaveslot - 1, "");
  } else if (save_slot > 0) {
    if (bounds_check_arg(save_slot, 1, 1000, "save slot")) savegame(save_slot - 1, "");
  }

  if (load_slot == -3) {
    leave_game_request = true;
  } else if (load_slot == -2) {
    const int slot = pick_load_slot(false, false);
    if (slot >= 0) load_request = slot + 1;
  } else if (load_slot == -1) {
    if (lastsaveslot > 0 && save_slot_used(lastsaveslot - 1, "")) load_request = lastsaveslot;
  } else if (load_slot > 0) {
    if (save_slot_used(load_slot - 1, "")) load_request = load_slot;
  }
}
