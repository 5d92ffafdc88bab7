// Waiting, suspension and request commands: scripts pause until the world
// has moved on, switch map-world behaviours off and on through the suspend
// bits of gen(44), and leave requests for the main loop's next tick.
#include <algorithm>

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/caterpillar.h"
#include "game/main_loop_requests.h"
#include "gamedata/maps/doors.h"
#include "gamedata/needs_game.h"
#include "script/command_support.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_data.h"
#include "script/script_errors.h"
#include "script/script_wait.h"

namespace {

// Index of the gen word that readbit and setbit are given here; the commands in this table use its
// bits 0 to 9.
constexpr int suspend_word = 44;

void cmd_noop() {}

// A count of zero or less starts no wait, so the script simply runs on.
void cmd_wait() {
  const int32_t ticks = command_arg(0);
  if (ticks >= 1) script_start_waiting(ticks, 0);
}

// The wait's first argument is what the script left in argument position 0.
void cmd_waitforall() { script_start_waiting(command_arg(0), 0); }

// A rank outside 0 to 3 is reported and starts no wait.
void cmd_waitforhero() {
  const int32_t rank = command_arg(0);
  if (!bounds_check_arg(rank, 0, 3, "hero caterpillar party rank", "", serrBound)) return;
  script_start_waiting(rank, 0);
}

// Accepts NPC references down to -300 and NPC IDs up to the last definition of pool 0. Values
// outside that range are dropped without a report and the script runs on. The current map number
// goes along as the second wait argument, where the other waits here pass 0.
void cmd_waitfornpc() {
  const int32_t value = command_arg(0);
  if (value < -300 || value > last_npc_def_index(0)) return;
  script_start_waiting(value, current_map_number());
}

void wait_for_key(int32_t key) {
  if (!bounds_check_arg(key, -9, 163, "scancode", "", serrBadOp)) return;
  script_start_waiting(key, 0);
}

// Scripts older than plotscr 3u used their own small key codes, which are translated to the
// negative codes wait_for_key accepts: 0 becomes -2, 5 becomes -7, and 99 becomes -1. Other codes
// from 6 up also become -1, after a warning. Negative codes, and all codes of newer scripts, pass
// through unchanged.
void cmd_waitforkey() {
  int32_t key = command_arg(0);
  if (!plotscr_3u_or_later && key >= 0) {
    if (key == 99) {
      key = -1;
    } else if (key >= 6) {
      scripterr_filtered(
          interpreter_context_name() +
              "You wrongly passed a scancode (eg. key:space) to the 'wait for key' command. This "
              "was equivalent to 'anykey', but 'wait for key' now genuinely supports scancodes. if "
              "you reimport your scripts, this will wait for that key instead of for anykey.",
          serrBadOp);
      key = -1;
    } else {
      key = -2 - key;
    }
  }
  wait_for_key(key);
}

void cmd_waitforscancode() { wait_for_key(command_arg(0)); }

void cmd_waitforcamera() { script_start_waiting(command_arg(0), 0); }

void cmd_waitfortextbox() {
  // Bit 7 is set by command 84 and cleared by command 85. While it is set no wait starts, and the
  // script continues with its next command.
  if (readbit(gen, suspend_word, 7)) {
    scripterr_filtered(interpreter_context_name() +
                           "waitfortextbox skipped because suspendboxadvance is active",
                       serrInfo);
    return;
  }
  script_start_waiting(command_arg(0), 0);
}

// Negative numbers are raised to 0, which cmd_currenttextbox does not count as a pending request.
void cmd_showtextbox() { request_textbox(std::max(command_arg(0), 0)); }

void cmd_usedoor() {
  const int32_t fade = command_argc >= 2 ? command_arg(1) : 1;
  // The request holds the door number plus one, so door 0 is stored as 1. Adding in unsigned
  // arithmetic keeps the largest int32 argument from being a signed overflow; it wraps to the
  // lowest value instead.
  door_request = int32_t(uint32_t(command_arg(0)) + 1u);
  // The flag is kept as -1 or 0 whatever nonzero value the script passed; leaving out the second
  // argument asks for a fade.
  door_request_fade = fade != 0 ? -1 : 0;
  script_start_waiting(0, 0);
}

void cmd_teleporttomap() {
  const int32_t map = command_arg(0);
  // Checked before anything is written, so a bad map number leaves the current map and the hero's
  // position as they were.
  if (!bounds_check_arg(map, 0, gen[0], "map number", "", serrBadOp)) return;
  doors_current_map = map;
  // The arguments are tiles and the hero's position is in pixels, 20 to a tile: tile 7 gives 140.
  // The product is taken in 64 bits because a huge argument would overflow an int32.
  herox(0) = int32_t(int64_t(command_arg(1)) * 20);
  heroy(0) = int32_t(int64_t(command_arg(2)) * 20);
  map_request = -1;
  script_start_waiting(0, 0);
}

void cmd_gameover() {
  leave_game_request = true;
  script_start_waiting(0, 0);
}

void cmd_setdeathscript() { gen[42] = std::max(command_arg(0), 0); }

void cmd_advancetextbox() { script_advance_textbox(); }

// The id takes up argument 0, so the remaining arguments move down by one: argument 1 here becomes
// argument 0 of the new script. Only a failed start writes a result, -1.
void cmd_runscriptbyid() {
  const int32_t id = command_arg(0);
  if (try_runscript(id, false, false, "runscriptbyid") != runscript_started) {
    command_result = -1;
    return;
  }
  // The caller's arguments are still where the interpreter left them: the
  // new frame does not touch the value stack below its own mark.
  for (int32_t i = 1; i < command_argc; ++i) set_script_arg(i - 1, command_args[i]);
}

// A box on screen comes first, then one requested but not yet showing, then -1 for neither. With
// preference bit 34 set, a pending request counts as no box.
void cmd_currenttextbox() {
  if (script_textbox_showing()) command_result = script_textbox_number();
  else if (!preference_bit(34) && textbox_request >= 1) command_result = textbox_request;
  else command_result = -1;
}

// Bit and value are template parameters so that each pairing is a function of its own without
// arguments, as the command table needs.
template <int Bit, int Value>
void set_suspend_bit() {
  setbit(gen, suspend_word, Bit, Value);
}

// Separate from set_suspend_bit because clearing bit 5 must be followed by interpolatecat.
void cmd_resumecaterpillar() {
  setbit(gen, suspend_word, 5, 0);
  interpolatecat(-1);
}

void cmd_resumerandomenemies() {
  setbit(gen, suspend_word, 6, 0);
  // The countdown is drawn afresh around 100 with a 60 percent spread, so it does not carry on
  // from the value it had when battles were suspended.
  random_battle_countdown = random_vary_percent(100, 60);
}

}  // namespace

void register_wait_commands() {
  register_command(0, cmd_noop);
  register_command(1, cmd_wait);
  register_command(2, cmd_waitforall);
  register_command(3, cmd_waitforhero);
  register_command(4, cmd_waitfornpc);
  register_command(9, cmd_waitforkey);
  register_command(244, cmd_waitforscancode);
  register_command(42, cmd_waitforcamera);
  register_command(59, cmd_waitfortextbox);
  register_command(11, cmd_showtextbox);
  register_command(15, cmd_usedoor);
  register_command(61, cmd_teleporttomap);
  register_command(73, cmd_gameover);
  register_command(74, cmd_setdeathscript);
  register_command(86, cmd_advancetextbox);
  register_command(176, cmd_runscriptbyid);
  register_command(320, cmd_currenttextbox);

  // Each bit has a setting and a clearing command, but their numbers follow no pattern: 5 and 7
  // belong to bit 0, 6 and 8 to bit 1. Bits 5 and 6 have two numbers for each direction, and the
  // paired numbers must stay on the same handler.
  register_command(5, set_suspend_bit<0, 1>);
  register_command(7, set_suspend_bit<0, 0>);
  register_command(6, set_suspend_bit<1, 1>);
  register_command(8, set_suspend_bit<1, 0>);
  register_command(47, set_suspend_bit<2, 1>);
  register_command(48, set_suspend_bit<2, 0>);
  register_command(49, set_suspend_bit<3, 1>);
  register_command(51, set_suspend_bit<3, 0>);
  register_command(50, set_suspend_bit<4, 1>);
  register_command(95, set_suspend_bit<4, 0>);
  register_command(57, set_suspend_bit<5, 1>);
  register_command(118, set_suspend_bit<5, 1>);
  register_command(58, cmd_resumecaterpillar);
  register_command(119, cmd_resumecaterpillar);
  register_command(62, set_suspend_bit<6, 1>);
  register_command(168, set_suspend_bit<6, 1>);
  register_command(63, cmd_resumerandomenemies);
  register_command(169, cmd_resumerandomenemies);
  register_command(84, set_suspend_bit<7, 1>);
  register_command(85, set_suspend_bit<7, 0>);
  register_command(27, set_suspend_bit<8, 1>);
  register_command(65, set_suspend_bit<8, 0>);
  register_command(256, set_suspend_bit<9, 1>);
  register_command(257, set_suspend_bit<9, 0>);
}
