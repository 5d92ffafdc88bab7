// Commands on the script machinery and plain data: more string commands,
// names and callers of scripts, script errors, assertions and traces, timer
// arguments, the extra arrays of any holder, and arithmetic.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_script.h"
#include "core/random.h"
#include "core/strutil.h"
#include "core/timers.h"
#include "core/typedarray.h"
#include "core/array_convert.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/extra_arrays.h"
#include "script/needs_debug.h"
#include "script/script_data.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "script/script_timers.h"
#include "script/script_wait.h"
#include "script/shared_routines.h"   // calling_script_id
#include "script/string_commands.h"
#include "script/string_format.h"
#include "slices/slice_lookup_codes.h"
#include "storage/settings.h"

namespace {

// Works on string slots, script errors and traces, timers, extra arrays and arithmetic for
// scripts. Commands with a varying number of arguments read command_args up to command_argc; the
// others use command_arg. text_of indexes plotstrings without a check, so its callers must pass
// the id through valid_plotstring first. The extra-array handlers turn a handle into a TypedArray
// pointer and go no further when it is null. Answers go to command_result, which most handlers
// leave alone when a check fails.
Plotstring& text_of(int32_t id) { return plotstrings[size_t(id)]; }

// A name the compiler stored in the running script's string table; the read
// is bounded by the table.
std::string script_text(int32_t offset) {
  // With no script running the text is empty, so callers needn't test for one.
  return curvm.script ? read_script_string(*curvm.script, offset) : std::string();
}

// ---- Strings ------------------------------------------------------------------------------

void cmd_numberfromstring() {
  if (valid_plotstring(command_arg(0), serrBound))
    command_result = str2int(text_of(command_arg(0)).text, command_arg(1), true);
}

void cmd_formatstring() {
  if (!valid_plotstring(command_arg(0), serrBadOp) || !valid_plotstring(command_arg(1), serrBadOp)) return;
  // The text is built before the slot is written, so the destination may also be one of the
  // strings being read.
  set_plotstring_text(command_arg(0), format_string());
  command_result = command_arg(0);
}

void cmd_replaceinstring() {
  const int32_t a = command_arg(0), find = command_arg(1), with = command_arg(2);
  if (!valid_plotstring(a, serrBadOp) || !valid_plotstring(find, serrBadOp) || !valid_plotstring(with, serrBadOp))
    return;
  // Replacing into a copy and storing it through the one setter keeps the
  // slot within the string length cap.
  std::string text = text_of(a).text;
  // Working on a copy also lets find or with name the same slot as a, since the texts being read
  // don't change during the replacement.
  command_result = replace_substring(text, text_of(find).text, text_of(with).text, command_arg(3),
                                     command_arg(4) != 0);
  set_plotstring_text(a, std::move(text));
}

std::string lowered(std::string text) {
  // The cast is needed because std::tolower is undefined for negative values other than EOF, and
  // bytes above 127 are negative where char is signed.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void cmd_stringsequalnocase() {
  if (valid_plotstring(command_arg(0), serrBound) && valid_plotstring(command_arg(1), serrBound))
    command_result = lowered(text_of(command_arg(0)).text) == lowered(text_of(command_arg(1)).text) ? 1 : 0;
}

template <bool Upper>
void cmd_changecase() {
  const int32_t id = command_arg(0);
  if (!valid_plotstring(id, serrBound)) return;
  // Changes the text in place. One byte replaces one byte, so the length stays the same and the
  // length cap can't be exceeded.
  for (char& c : text_of(id).text)
    c = char(Upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
  command_result = id;
}

void cmd_lookupcodename() {
  const int32_t id = command_arg(0);
  if (!valid_plotstring(id, serrBound)) return;
  set_plotstring_text(id, SpecialLookupCodeName(command_arg(1), command_arg(2) != 0));
  command_result = id;
}

void cmd_readenvsetting() {
  const int32_t dest = command_arg(0), name = command_arg(1);
  if (!valid_plotstring(dest, serrBound) || !valid_plotstring(name, serrBound)) return;
  set_plotstring_text(dest, read_env_setting(text_of(name).text));
  // The number is parsed from the slot after storing, so it agrees with the text the script can
  // now read there.
  command_result = str2int(text_of(dest).text, 0, true);
}

// ---- Scripts and errors ------------------------------------------------------------------------

void cmd_scripterror() {
  const int32_t id = command_arg(0);
  if (id == -1) {
    scripterr_filtered("(Triggered with \"scripterror\", no message)", serrBadOp);
    return;
  }
  if (!valid_plotstring(id, serrBadOp)) return;
  // A nonzero second argument shows the message bare; otherwise a line saying where it came from
  // is put in front.
  if (command_argc >= 2 && command_arg(1) != 0)
    scripterr_filtered(text_of(id).text, serrBadOp);
  else
    scripterr_filtered("(Triggered with \"scripterror\"):\n" + text_of(id).text, serrBadOp);
}

void cmd_scriptname() {
  const int32_t id = command_arg(0);
  if (!valid_plotstring(id, serrBadOp)) return;
  const std::string name = scriptname(command_arg(1));
  // A name that starts with a bracket is taken as the sign of an unknown ID. The destination
  // string then keeps its old text.
  if (!name.empty() && name[0] == '[') {
    scripterr_filtered("getscriptname: invalid script ID " + std::to_string(command_arg(1)), serrBadOp);
    return;
  }
  set_plotstring_text(id, name);
}

void cmd_callingscriptid() {
  if (command_arg(0) < 0) {
    scripterr_filtered("get calling script id: can't have a negative depth", serrBadOp);
    return;
  }
  command_result = calling_script_id(command_arg(0));
}

void cmd_scriptoftrigger() { command_result = script_id_of_trigger(command_arg(0), false); }

void cmd_asserttext() {
  const int32_t value = command_arg(0), expected = command_arg(1);
  // A passing assertion returns with command_result untouched; 1 is set only on failure, once the
  // message is in the string slot.
  if (value == expected) return;
  const int32_t id = command_arg(2);
  if (!bounds_check_arg(id, 0, plotstrings_count - 1, "string ID", "assert expression string", serrBound)) return;
  // The stored expression is followed by both values: for an expression text of x == 3 where x is
  // 2, the message is x == 3 [actual values were 2 == 3].
  set_plotstring_text(id, script_text(command_arg(3)) + " [actual values were " + std::to_string(value) +
                              " == " + std::to_string(expected) + "]");
  command_result = 1;
}

// "name = value" pairs (name, separator, value) joined by ", ".
std::string value_pairs(const std::string& separator) {
  std::string text;
  // Arguments are taken in twos, a name offset and then a value. Testing i + 1 drops a name left
  // without a value, so three arguments give one pair.
  for (int32_t i = 0; i + 1 < command_argc; i += 2) {
    if (i) text += ", ";
    text += script_text(command_args[i]) + separator + std::to_string(command_args[i + 1]);
  }
  return text;
}

void cmd_tracevalues() {
  const std::string text = value_pairs(" = ");
  // Either option prints to stdout, and only the print-only one keeps the text out of the debug
  // log. With neither set, the log alone gets it.
  if (trace_print_option || trace_printonly_option) {
    // Written by length and not as a format string, so percent signs and zero bytes in the text go
    // out unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  if (!trace_printonly_option) debug("TRACE: " + text);
}

// Replaces the whole shown text, so a call without a complete pair clears it.
void cmd_showvalues() { shown_value_text = value_pairs("="); }

void cmd_checkpoint() {
  if (!autotest_mode) {
    debug("_checkpoint ignored");
    return;
  }
  write_checkpoint();
}

void cmd_startnewgame() {
  // Every argument is kept, as there is no leading slot number to skip as in cmd_loadfromslot.
  restart_args.assign(command_args, command_args + command_argc);
  restart_request = -1;
  script_start_waiting(0, 0);
}

// ---- Timers --------------------------------------------------------------------------------

void cmd_settimerargs() {
  if (command_argc < 1) {
    scripterr_filtered("set_timer_args needs at least one argument: ID", serrBadOp);
    return;
  }
  const int32_t id = command_arg(0);
  // With no timers the upper limit is -1, so no ID passes and the index below is never reached.
  if (!bounds_check_arg(id, 0, timer_count() - 1, "timer ID", "", serrBound)) return;
  ScriptTimer& timer = timers[size_t(id)];
  if (timer.trigger < 1) {
    scripterr_filtered("Timer " + std::to_string(id) +
                           " isn't set to trigger a script. Call \"set timer\" before \"set timer args\".",
                       serrBadOp);
    return;
  }
  // Replaces the whole list, so a call with just the ID leaves the timer with no arguments.
  timer.arguments = std::vector<int32_t>(command_args + 1, command_args + command_argc);
}

void cmd_set_timer_count() {
  const int32_t count = command_arg(0);
  if (!bounds_check_arg(count, 0, max_script_timers, "number of timers", "", serrBadOp)) return;
  resize_timers(count);
}

// ---- Extra data of any holder ----------------------------------------------------------------

int32_t extra_length(TypedArray* holder) { return *holder ? int32_t(array_length(*holder)) : 3; }

void cmd_getextra() {
  if (TypedArray* h = extra_array_of_handle(command_arg(0))) command_result = get_extra_ptr(*h, command_arg(1));
}
void cmd_setextra() {
  if (TypedArray* h = extra_array_of_handle(command_arg(0))) set_int_array_elem(h, command_arg(1), command_arg(2));
}
void cmd_resizeextra() {
  if (TypedArray* h = extra_array_of_handle(command_arg(0))) bulk_resize_extra(h, command_arg(1), false);
}
void cmd_extralength() {
  // A holder whose array pointer is still null counts as having 3 elements, so it answers 3 and
  // not 0.
  if (TypedArray* h = extra_array_of_handle(command_arg(0))) command_result = extra_length(h);
}
void cmd_appendextra() {
  TypedArray* h = extra_array_of_handle(command_arg(0));
  if (!h) return;
  // Tested before growing. At the limit the answer is the unchanged length, and the value isn't
  // stored.
  if (extra_length(h) >= 5000000) {
    scripterr_filtered("Can't expand extra array, reached max length, 5000000", serrBadOp);
    command_result = 5000000;
    return;
  }
  // Gives the index of the added element, or a negative number on failure, in which case nothing
  // is written and command_result stays as it was.
  const int32_t at = expand_extra(h, 1);
  if (at < 0) return;
  set_int_array_elem(h, at, command_arg(1));
  // The answer is the new length: an element added at index 3 makes it 4.
  command_result = at + 1;
}
void cmd_insertextra() {
  if (TypedArray* h = extra_array_of_handle(command_arg(0))) extra_insert(h, command_arg(1), command_arg(2));
}
void cmd_deleteextra() {
  TypedArray* h = extra_array_of_handle(command_arg(0));
  if (!h) return;
  const int32_t index = command_arg(1);
  // The range end is exclusive, so index 2 deletes from 2 up to 3. For -1 the same sum would give
  // an end of 0, so the length is passed instead. The unsigned addition keeps the largest index
  // from overflowing a signed integer.
  command_result = index == -1 ? extra_delete_range(h, -1, extra_length(h))
                               : extra_delete_range(h, index, int32_t(uint32_t(index) + 1u));
}
void cmd_deleteextrarange() {
  if (TypedArray* h = extra_array_of_handle(command_arg(0)))
    command_result = extra_delete_range(h, command_arg(1), command_arg(2));
}
void cmd_findinextra() {
  // Set before the handle is looked up, so a bad handle answers -1 just as a missing value does.
  command_result = -1;
  TypedArray* h = extra_array_of_handle(command_arg(0));
  if (!h) return;
  const int32_t length = extra_length(h);
  int32_t start = command_arg(2);
  // A negative start counts back from the end: with 10 elements, -3 starts at 7, and -20 is raised
  // to 0. A start at or past the length finds nothing.
  if (start < 0) start = std::max(0, int32_t(int64_t(start) + length));
  for (int32_t i = start; i < length; ++i)
    if (get_extra_ptr(*h, i) == command_arg(1)) {
      command_result = i;
      return;
    }
}

// ---- Arithmetic and time ----------------------------------------------------------------------

bool two_or_more() {
  // Callers rely on this before reading command_args[0] directly. On failure the error is raised
  // here, and they only have to return.
  if (command_argc >= 2) return true;
  scripterr_filtered(interpreter_context_name() + "requires two or more arguments, only had " +
                         std::to_string(command_argc),
                     serrBadOp);
  return false;
}

void cmd_minimum() {
  if (!two_or_more()) return;
  int32_t m = command_args[0];
  for (int32_t i = 1; i < command_argc; ++i) m = std::min(m, command_args[i]);
  command_result = m;
}
void cmd_maximum() {
  if (!two_or_more()) return;
  int32_t m = command_args[0];
  for (int32_t i = 1; i < command_argc; ++i) m = std::max(m, command_args[i]);
  command_result = m;
}

void cmd_randomargument() {
  // The count test keeps an empty list from being indexed; without arguments command_result stays
  // as it was.
  if (command_argc > 0) command_result = command_args[random_below(command_argc)];
}

void cmd_multdiv() {
  const int32_t a = command_arg(0), b = command_arg(1), divisor = command_arg(2);
  if (divisor == 0) {
    scripterr_filtered(interpreter_context_name() + "division by zero: " + std::to_string(a) + "*" +
                           std::to_string(b) + "/0",
                       serrBadOp);
    return;
  }
  // Clamped as a double before the rounding so the conversion cannot
  // overflow.
  const double value = std::clamp(double(a) * double(b) / double(divisor), -2147483648.0, 2147483647.0);
  // Halves round upward, not away from zero: 5*1/2 is 2.5 and gives 3, while -5*1/2 gives -2.
  // Since the product is a double, 100000*100000/100000 comes out as 100000 with no 32-bit
  // overflow on the way.
  command_result = int32_t(std::clamp(std::floor(value + 0.5), -2147483648.0, 2147483647.0));
}

// Counted from program start, as milliseconds is, and wrapped into 32 bits.
void cmd_microseconds() {
  const double us = std::nearbyint((timer_seconds() - program_start_time) * 1000000.0);
  // The remainder is below 2 to the power 32 and fits the 64-bit step; the unsigned step then
  // folds it into a signed result. 3000000000 microseconds reads as -1294967296, so scripts should
  // compare differences and not raw values.
  command_result = int32_t(uint32_t(uint64_t(int64_t(std::fmod(us, 4294967296.0)))));
}

}  // namespace

void register_script_data_commands() {
  register_command(358, cmd_numberfromstring);
  register_command(565, cmd_formatstring);
  register_command(690, cmd_replaceinstring);
  register_command(790, cmd_stringsequalnocase);
  // The template flag picks the direction: false gives lower case, true upper case.
  register_command(791, cmd_changecase<false>);
  register_command(792, cmd_changecase<true>);
  register_command(708, cmd_lookupcodename);
  register_command(764, cmd_readenvsetting);

  register_command(566, cmd_scripterror);
  register_command(567, cmd_scriptname);
  register_command(568, cmd_callingscriptid);
  register_command(691, cmd_scriptoftrigger);
  register_command(659, cmd_asserttext);
  register_command(466, cmd_tracevalues);
  register_command(736, cmd_showvalues);
  register_command(516, cmd_checkpoint);
  register_command(438, cmd_startnewgame);

  register_command(703, cmd_settimerargs);
  register_command(470, cmd_set_timer_count);

  register_command(739, cmd_getextra);
  register_command(740, cmd_setextra);
  register_command(730, cmd_resizeextra);
  register_command(731, cmd_extralength);
  register_command(732, cmd_appendextra);
  register_command(758, cmd_insertextra);
  register_command(759, cmd_deleteextra);
  register_command(760, cmd_deleteextrarange);
  register_command(769, cmd_findinextra);

  register_command(814, cmd_minimum);
  register_command(815, cmd_maximum);
  register_command(748, cmd_randomargument);
  register_command(649, cmd_multdiv);
  register_command(542, cmd_microseconds);
}
