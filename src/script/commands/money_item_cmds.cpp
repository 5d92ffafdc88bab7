// Money, inventory, tags, timers, the wall clock and the random seed, and
// reading keys, the mouse and joysticks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "backends/heldkeys.h"
#include "backends/input_queries.h"
#include "backends/input_state.h"
#include "backends/mouse.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/numformat.h"
#include "core/os.h"
#include "core/random.h"
#include "core/strutil.h"
#include "core/tags.h"
#include "core/timers.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gfx/gfxstate.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/script_errors.h"
#include "script/script_keys.h"
#include "script/script_timers.h"
#include "script/world_checks.h"

namespace {

// Gives scripts access to the inventory, gold, tags, timers, the clock and input devices. Handlers
// read command_arg, act on globals such as gold, timers, tag_bits and plotstrings, and put any
// answer in command_result. Changes that tags depend on must be followed by tag_updates: item
// changes go through retag_items, which evaluates the item tags first, and cmd_settag calls it
// directly. The input commands mostly query the current device state, and ids are bound to
// handlers in register_money_item_commands.
void retag_items() {
  eval_item_tags();
  tag_updates(-1);
}

void cmd_getitem() {
  const int32_t item = command_arg(0), count = command_arg(1);
  if (!valid_item_id(item) || count < 1) return;
  // Counted before and after so that the result is the number really gained: with 95 held, a
  // request for 10 that ends at 99 answers 4.
  const int32_t before = count_item(item);
  getitem(item, count);
  retag_items();
  command_result = wrap32(int64_t(count_item(item)) - before);
}

void cmd_deleteitem() {
  const int32_t item = command_arg(0), count = command_arg(1);
  if (!valid_item_id(item) || count < 1) return;
  deplete_item(item, count);
  retag_items();
}

void cmd_getmoney() { gold = add_wrap(gold, command_arg(0)); }
// Losing more than is held leaves 0, so 30 gold less 50 gives 0. The subtraction is done in 64
// bits because signed 32-bit overflow is undefined.
void cmd_losemoney() { gold = std::max(wrap32(int64_t(gold) - command_arg(0)), 0); }
// Pays in full or not at all. With 30 gold, a price of 20 leaves 10 and answers 1, while a price
// of 50 changes nothing and sets no result.
void cmd_paymoney() {
  const int32_t left = wrap32(int64_t(gold) - command_arg(0));
  if (left < 0) return;
  gold = left;
  command_result = 1;
}
void cmd_inventory() { command_result = count_item(command_arg(0)); }
void cmd_partymoney() { command_result = gold; }
void cmd_setmoney() {
  // A negative amount is ignored, not clamped to 0.
  if (command_arg(0) >= 0) gold = command_arg(0);
}

void cmd_checktag() { command_result = tag_is_set(command_arg(0), 0) ? 1 : 0; }

void cmd_settag() {
  const int32_t tag = command_arg(0), value = command_arg(1);
  // Tags 0 and 1, and negative ones, cannot be set by scripts.
  if (tag < 2) return;
  const int32_t highest = max_stat_cap();
  if (tag > highest) {
    scripterr_filtered(interpreter_context_name() + "Setting onetime tags with the settag command is deprecated",
                       serrInfo);
    // Numbers above highest continue into the one-time table, starting at bit 0: if highest were
    // 999, tag 1000 would be bit 0 and tag 1005 bit 5. The table is counted at 16 bits per
    // element.
    const int64_t bit = int64_t(tag) - highest - 1;
    // A one-time bit beyond the stored table is reported, never written.
    if (bit >= int64_t(onetime_bits.size()) * 16) {
      scripterr_filtered(interpreter_context_name() + "one-time-use tag " + std::to_string(bit) +
                             " is beyond the table",
                         serrBound);
    } else {
      setbit(onetime_bits, 0, int(bit), value != 0);
    }
  } else {
    set_tag_in_bits(tag_bits, tag, value);
  }
  tag_updates(-1);
}

bool valid_timer(int32_t id) { return bounds_check_arg(id, 0, timer_count() - 1, "timer ID", "", serrBound); }

void cmd_settimer() {
  const int32_t id = command_arg(0), count = command_arg(1), speed = command_arg(2), trigger = command_arg(3),
                string = command_arg(4), flags = command_arg(5);
  if (!valid_timer(id)) return;
  ScriptTimer& t = timers[size_t(id)];
  // A negative count leaves the timer's count alone. A new count also clears ticks, so that the
  // first unit runs its full length.
  if (count >= 0) {
    t.count = count;
    t.ticks = 0;
  }
  // Speed -1 means no preference: a running timer keeps its speed, while one at speed 0 is started
  // at 18.
  if (speed >= 0)
    t.speed = speed;
  else if (speed == -1 && t.speed == 0)
    t.speed = 18;
  if (trigger != -1 && trigger != t.trigger) {
    // The stored arguments belong to the old trigger, so they are dropped when it changes; naming
    // the same trigger again keeps them.
    t.arguments.reset();
    t.trigger = trigger;
  }
  // Stored plus one so that 0 can mean no string: string 3 is kept as 4, and the text below goes
  // to plotstrings[3].
  if (string != -1 && valid_plotstring(string, serrBound)) t.string = string + 1;
  // Runs even when no string was passed, so a string attached earlier shows the new count at once.
  if (t.string > 0 && size_t(t.string - 1) < plotstrings.size())
    plotstrings[size_t(t.string - 1)].text = seconds2str(t.count, " %m: %S");
  if (flags != -1) t.flags = flags;
  if (t.speed <= -2) t.speed = neg_wrap(t.speed) - 1;
}

void cmd_stoptimer() {
  // Only the speed is cleared. The count stays readable, and cmd_settimer with speed -1 starts the
  // timer again at 18.
  if (valid_timer(command_arg(0))) timers[size_t(command_arg(0))].speed = 0;
}
void cmd_readtimer() {
  if (valid_timer(command_arg(0))) command_result = timers[size_t(command_arg(0))].count;
}

void cmd_seedrandom() {
  const int32_t seed = command_arg(0);
  // A nonzero seed gives a repeatable start; 0 takes the seed from the running clock.
  reseed_random(seed != 0 ? double(seed) : timer_seconds() * 1e9);
}

void cmd_milliseconds() {
  const double t = std::nearbyint((timer_seconds() - program_start_time) * 1000.0);
  // fmod by 2 to the 32nd brings the value into range before it is wrapped to 32 bits. After
  // 2147483647 milliseconds, about 24.8 days, the result continues from -2147483648.
  command_result = wrap32(int64_t(std::fmod(t, 4294967296.0)));
}

// A field of the local time text, read as a number.
int32_t local_field(const char* format, size_t first, size_t length) {
  const std::string s = local_time_text(format);
  // substr throws when its start lies beyond the end of the text, so a short or empty text answers
  // 0.
  if (first >= s.size()) return 0;
  return str2int(s.substr(first, length), 0);
}
// These commands cut fixed columns from the text: in "14:05:09" the hour starts at 0, the minute
// at 3 and the second at 6, so the minute is "05" and becomes 5.
void cmd_systemhour() { command_result = local_field("%H:%M:%S", 0, 2); }
void cmd_systemminute() { command_result = local_field("%H:%M:%S", 3, 2); }
void cmd_systemsecond() { command_result = local_field("%H:%M:%S", 6, 2); }
void cmd_systemday() { command_result = local_field("%m-%d-%Y", 3, 2); }
void cmd_systemmonth() { command_result = local_field("%m-%d-%Y", 0, 2); }
void cmd_systemyear() { command_result = local_field("%m-%d-%Y", 6, 4); }

void cmd_keyval() {
  keep_virtual_gamepad_for_keys();
  // Keeps only the two lowest bits of the key state, whereas cmd_keyispressed counts any nonzero
  // state as pressed.
  command_result = script_keyval(command_arg(0), command_arg(1)) & 3;
}
void cmd_keyispressed() {
  keep_virtual_gamepad_for_keys();
  command_result = script_keyval(command_arg(0), command_arg(1)) != 0 ? 1 : 0;
}

void cmd_initmouse() {
  hide_cursor_now();
  gam.mouse_enabled = -1;
  command_result = 1;
}
void cmd_mousepixelx() { command_result = readmousestate()->x; }
void cmd_mousepixely() { command_result = readmousestate()->y; }
void cmd_mousebutton() {
  const int32_t button = command_arg(0);
  // A shift by 32 or more is undefined for a 32-bit value. Buttons count from 0, so a state of 2
  // answers 1 for button 1 and 0 for button 0.
  if (button < 0 || button >= 32) return;
  command_result = (uint32_t(readmousestate()->buttons) >> button) & 1u;
}

void cmd_putmouse() {
  const XYPair size = get_resolution();
  // Through the back-end guard, which also remembers the new position.
  movemouse(std::clamp(command_arg(0), 0, std::max(0, size.x - 1)),
            std::clamp(command_arg(1), 0, std::max(0, size.y - 1)));
}

// Through the graphics layer's confinement, which puts the Scroll Lock note
// in the window title and remembers the rectangle, so that Scroll Lock can
// free the mouse and the next click confine it again.
void cmd_mouseregion() {
  const int32_t a = command_arg(0), b = command_arg(1), c = command_arg(2), d = command_arg(3);
  // Four times -1 lifts the confinement; this must be tested before the clamps turn -1 into 0.
  if (a == -1 && b == -1 && c == -1 && d == -1) {
    mouse_confine_rect(-1, -1, -1, -1);
    return;
  }
  const XYPair size = get_resolution();
  const int32_t w = std::max(0, size.x - 1), h = std::max(0, size.y - 1);
  // The arguments come as left, right, top, bottom. The far edge is clamped from the near edge
  // upwards, so 100 and 50 give 100 to 100 and never a reversed range.
  const int32_t xmin = std::clamp(a, 0, w), xmax = std::clamp(b, xmin, std::max(xmin, w));
  const int32_t ymin = std::clamp(c, 0, h), ymax = std::clamp(d, ymin, std::max(ymin, h));
  mouse_confine_rect(xmin, xmax, ymin, ymax);
}

void cmd_joystickbutton() {
  int32_t button = command_arg(0);
  const int32_t player = command_arg(1);
  // Accepts a button number or a scancode: 128 to 159 become 1 to 32, and adding 127 below turns
  // the number back into a scancode, so button 1 and scancode 128 both query 128.
  if (button >= 128 && button <= 159) button -= 127;
  if (!bounds_check_arg(button, 1, 32, "button number 1-32 or joy:... scancode", "", serrBound)) return;
  if (!bounds_check_arg(player, 0, 15, "player number", "", serrBadOp)) return;
  command_result = player_keyval(button + 127, player, nullptr, 0, 0, false, false) >= 1 ? 1 : 0;
}

void cmd_joystickaxis() {
  const int32_t player = command_arg(2);
  if (!bounds_check_arg(player, 0, 15, "player number", "", serrBadOp)) return;
  // The second argument is the result for an axis reading of 1000: with 100, a reading of 500
  // gives 50. Working in double avoids integer overflow in the product.
  command_result = round_saturate(double(command_arg(1)) * joystick_axis(command_arg(0), player) / 1000.0);
}

}  // namespace

// Connects the command ids to the handlers above; a handler without an entry here cannot be called
// by a script.
void register_money_item_commands() {
  register_command(17, cmd_getitem);
  register_command(18, cmd_deleteitem);
  register_command(20, cmd_getmoney);
  register_command(21, cmd_losemoney);
  register_command(22, cmd_paymoney);
  register_command(82, cmd_inventory);
  register_command(249, cmd_partymoney);
  register_command(250, cmd_setmoney);
  register_command(12, cmd_checktag);
  register_command(13, cmd_settag);
  register_command(260, cmd_settimer);
  register_command(261, cmd_stoptimer);
  register_command(262, cmd_readtimer);
  register_command(108, cmd_seedrandom);
  register_command(273, cmd_milliseconds);
  register_command(200, cmd_systemhour);
  register_command(201, cmd_systemminute);
  register_command(202, cmd_systemsecond);
  register_command(226, cmd_systemday);
  register_command(227, cmd_systemmonth);
  register_command(228, cmd_systemyear);
  register_command(30, cmd_keyval);
  register_command(235, cmd_keyispressed);
  register_command(159, cmd_initmouse);
  register_command(160, cmd_mousepixelx);
  register_command(161, cmd_mousepixely);
  register_command(162, cmd_mousebutton);
  register_command(163, cmd_putmouse);
  register_command(164, cmd_mouseregion);
  register_command(242, cmd_joystickbutton);
  register_command(243, cmd_joystickaxis);
}
