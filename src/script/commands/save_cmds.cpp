// Saving into save slots, asking about them, deleting them, loading from
// them, and moving script globals between the game and a slot's save.
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/fades.h"
#include "core/needs_script.h"
#include "game/main_loop_requests.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_savegame.h"
#include "script/script_errors.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"
#include "script/script_wait.h"

namespace {

// Saves, loads, queries and erases save slots for scripts. Scripts count slots from 1 while the
// savegame calls count from 0, so handlers check the slot and pass it on less one. Loading isn't
// done on the spot: the handler leaves the slot, still counted from 1, in load_request and puts
// the script into a wait. Importing and exporting globals works on inclusive ranges that end at or
// before kLastGlobal.
constexpr int kLastGlobal = global_variables_count - 1;

void cmd_saveinslot() {
  const int32_t slot = command_arg(0);
  if (!valid_save_slot(slot)) return;
  savegame(slot - 1, "");
}

void cmd_lastsaveslot() { command_result = last_save_slot(); }

void cmd_saveslotused() {
  const int32_t slot = command_arg(0);
  if (!valid_save_slot(slot)) return;
  command_result = save_slot_used(slot - 1, "") ? 1 : 0;
}

void cmd_deletesave() {
  const int32_t slot = command_arg(0);
  if (!valid_save_slot(slot)) return;
  erase_save_slot(slot - 1);
}

void cmd_loadfromslot() {
  // The count has to be tested here because the copy further down starts at command_args + 1,
  // which would lie past the end of an empty list.
  if (command_argc < 1) {
    scripterr_filtered("load from slot: Expected save slot as argument", serrBadOp);
    return;
  }
  const int32_t slot = command_arg(0);
  if (!valid_save_slot(slot)) return;
  // An empty slot ends the command quietly: no request is left and the script doesn't wait.
  if (!save_slot_used(slot - 1, "")) return;
  load_request = slot;
  load_request_arg.clear();
  // What follows the slot is kept for the restart: arguments 3, 10, 20 load slot 3 and store 10
  // and 20.
  restart_args.assign(command_args + 1, command_args + command_argc);
  script_start_waiting(0, 0);
}

void cmd_importglobals() {
  const int32_t slot = command_arg(0);
  if (!valid_save_slot(slot)) return;
  // The argument count picks the mode: slot alone imports everything, one index returns a single
  // value, two indexes import a range. An explicit -1 counts as left out.
  const int32_t first = command_argc >= 2 ? command_arg(1) : -1;
  const int32_t last = command_argc >= 3 ? command_arg(2) : -1;
  if (first == -1) {
    load_slot_globals(slot - 1, 0, kLastGlobal);
    return;
  }
  if (first < 0 || first > kLastGlobal) return;
  if (last == -1) {
    // One saved value, returned; the running global keeps its own.
    const int32_t kept = global_variables[size_t(first)];
    // The loader writes straight into global_variables, so the live value has to be saved before
    // and put back after. With 5 live and 9 saved, the script gets 9 and the global is 5 again.
    load_slot_globals(slot - 1, first, first);
    command_result = global_variables[size_t(first)];
    global_variables[size_t(first)] = kept;
    return;
  }
  // A reversed or overlong range is ignored without a script error.
  if (first <= last && last <= kLastGlobal) load_slot_globals(slot - 1, first, last);
}

void cmd_exportglobals() {
  const int32_t slot = command_arg(0);
  if (!valid_save_slot(slot)) return;
  const int32_t first = command_arg(1), last = command_arg(2);
  if (first >= 0 && first <= last && last <= kLastGlobal) savegame_globals_only(slot - 1, first, last);
}

// The slot screens stop the script's timing while the player chooses.
template <typename F>
int untimed(F&& screen) {
  const bool timing = script_timing_running;
  // Timing is stopped and resumed only if it was running, so a clock that was already stopped
  // isn't started by a menu.
  if (timing) script_timing_stop();
  const int result = screen();
  if (timing) script_timing_resume();
  return result;
}

void save_menu(bool really_save) {
  const int picked = untimed([] { return pick_save_slot(); });
  // A pick of 0 becomes slot 1, and -1 becomes 0 by the same sum. -2 needs its own case, as it
  // would otherwise come out as -1.
  const int result = picked == -2 ? 0 : picked + 1;
  command_result = result;
  if (result >= 1 && really_save) savegame(result - 1, "");
}

void cmd_savemenu() { save_menu(command_arg(0) != 0); }
void cmd_savemenu_always() { save_menu(true); }

void cmd_loadmenu() {
  const bool really_load = command_argc < 1 || command_arg(0) != 0;
  const int picked = untimed([&] { return pick_load_slot(really_load, false); });
  // The screen's quit choice is -2 at the title; its new-game choice counts
  // as a cancel here.
  int result = picked >= 0 ? picked + 1 : 0;
  // Quit is answered as -1 only when loading for real; a call that merely asks for a slot gets 0.
  if (really_load && picked == -2) result = -1;
  command_result = result;
  if (!really_load) return;
  if (result == -1) {
    leave_game_request = true;
    player_chose_quit = true;
    script_start_waiting(0, 0);
    fadeout_to_master_colour(uilook[43], 500);
  } else if (result >= 1) {
    // The same request as in cmd_loadfromslot, except that restart_args is left as it is.
    load_request = result;
    load_request_arg.clear();
    script_start_waiting(0, 0);
  }
}

}  // namespace

void register_save_commands() {
  register_command(155, cmd_savemenu_always);
  register_command(170, cmd_savemenu);
  register_command(234, cmd_loadmenu);
  register_command(166, cmd_saveinslot);
  register_command(167, cmd_lastsaveslot);
  register_command(171, cmd_saveslotused);
  register_command(172, cmd_importglobals);
  register_command(173, cmd_exportglobals);
  register_command(174, cmd_loadfromslot);
  register_command(175, cmd_deletesave);
}
