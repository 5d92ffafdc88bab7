// String commands: the 256 string slots filled from game data and the
// running script's string table, edited, compared, searched and shown.
#include <algorithm>
#include <cstdio>
#include <string>

#include "backends/music_files.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/textcodes.h"
#include "game/map_screen.h"
#include "gamedata/attack_records.h"
#include "gamedata/item_defs.h"
#include "gamedata/maps/map_lumps.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "script/string_commands.h"
#include "script/string_format.h"

// Fills, edits, compares and shows the script's string slots. Commands that work on a slot first
// turn the argument into a checked id and only then reach the stored text through slot and len,
// which check nothing themselves. Text from game data or the script's table goes in through
// set_plotstring_text or append_plotstring_text, while copying, trimming and single-character
// edits change the stored text directly. Character positions count from 1 for scripts and are
// shifted down by one here. Showing a string copies it, so later edits to the slot don't alter
// what is shown.
bool trace_print_option = false;
// This switch also prints, like the one above, but keeps the text out of the debug log.
bool trace_printonly_option = false;

namespace {

constexpr int str_level = serrBound;

// The checked string id of argument i, or -1 after the report.
int32_t str_arg(int32_t i) {
  // Valid ids start at 0, so -1 can't be mistaken for one, and callers need only test for a
  // negative value.
  const int32_t id = command_arg(i);
  return valid_plotstring(id, str_level) ? id : -1;
}

Plotstring& slot(int32_t id) { return plotstrings[size_t(id)]; }
int32_t len(int32_t id) { return int32_t(slot(id).text.size()); }

// A single argument is shown as a plain number. Two or more are each padded to a width of 3 and
// joined with spaces.
void cmd_showvalue() {
  if (command_argc == 1) {
    shown_value_text = std::to_string(command_arg(0));
    return;
  }
  std::string text;
  for (int32_t i = 0; i < command_argc; ++i) {
    if (i) text += ' ';
    text += pad_number(command_args[i], 3, false);
  }
  shown_value_text = text;
}

void cmd_shownovalue() { shown_value_text.clear(); }

void cmd_getheroname() {
  const int32_t s = str_arg(0);
  // The string id is tested first, so a bad id ends the command before the party slot is checked.
  // A result of 1 tells the script that the name was stored.
  if (s < 0 || !bounds_check_arg(command_arg(1), 0, 40, "hero party slot", "", serrBound)) return;
  set_plotstring_text(s, party_slot_hero_name(command_arg(1)));
  command_result = 1;
}

void cmd_setheroname() {
  const int32_t s = str_arg(0);
  if (s < 0 || !bounds_check_arg(command_arg(1), 0, 40, "hero party slot", "", serrBound)) return;
  set_party_slot_hero_name(command_arg(1), slot(s).text);
  command_result = 1;
}

void cmd_getitemname() {
  const int32_t s = str_arg(0);
  if (s < 0 || !valid_item_id(command_arg(1))) return;
  ItemDef item;
  loaditemdata(item, command_arg(1));
  set_plotstring_text(s, item.name);
  command_result = 1;
}

void cmd_getmapname() {
  const int32_t s = str_arg(0);
  if (s < 0 || !bounds_check_arg(command_arg(1), 0, gen[0], "map number", "", serrBadOp)) return;
  set_plotstring_text(s, getmaptitle(command_arg(1)));
  command_result = 1;
}

void cmd_getattackname() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  // Script attack numbers are one lower than the record numbers: 0 loads record 1, and -1 reaches
  // record 0. The sum is done in 64 bits because adding 1 to the largest int32_t would overflow.
  const int64_t a = int64_t(command_arg(1)) + 1;
  if (a < 0 || a > gen[34]) return;
  AttackData attack;
  load_attack_data(attack, int(a));
  set_plotstring_text(s, attack.name);
  command_result = 1;
}

void cmd_getglobalstring() {
  const int32_t s = str_arg(0);
  const int32_t n = command_arg(1);
  // A number outside 0 to 309 is ignored without a report, and the result is not set.
  if (s < 0 || n < 0 || n > 309) return;
  set_plotstring_text(s, readglobalstring(n, "", 255));
  command_result = 1;
}

void cmd_showstring() {
  const int32_t s = str_arg(0);
  if (s >= 0) shown_value_text = slot(s).text;
}

void cmd_clearstring() {
  const int32_t s = str_arg(0);
  if (s >= 0) slot(s).text.clear();
}

void cmd_appendascii() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  const int32_t code = command_arg(1);
  // The character is built with an explicit length, so code 0 is added as a real byte. A code
  // outside 0 to 255 adds nothing, yet the length is still returned below.
  if (code >= 0 && code <= 255) append_plotstring_text(s, std::string(1, char(code)));
  command_result = len(s);
}

void cmd_appendnumber() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  const int32_t number = command_arg(1);
  const int32_t width = command_argc >= 3 ? command_arg(2) : 0;
  // Widths of -1, 0 and 1 can't pad a number, so they take the plain path. Other negative widths
  // do go to pad_number.
  if (command_argc >= 3 && width != -1 && width != 0 && width != 1) {
    const bool zero = command_argc >= 4 && command_arg(3) != 0;
    // One byte more than fits shows the cut; no larger text is ever made.
    const int64_t room = max_plotstring_length - len(s) + 1;
    // With 10 characters already in the slot, room is max_plotstring_length less 9, however large
    // a width the script asks for.
    append_plotstring_text(s, pad_number(number, width, zero, room));
  } else {
    append_plotstring_text(s, std::to_string(number));
  }
  command_result = len(s);
}

void cmd_copystring() {
  // Both ids are looked up before either is tested, so two bad ids are both reported.
  const int32_t dst = str_arg(0), src = str_arg(1);
  if (dst < 0 || src < 0) return;
  slot(dst).text = slot(src).text;
}

void cmd_concatenatestrings() {
  const int32_t dst = str_arg(0), src = str_arg(1);
  if (dst < 0 || src < 0) return;
  // The source is copied first, because both ids may name the same slot and the text would
  // otherwise be read while it grows.
  append_plotstring_text(dst, std::string(slot(src).text));
  command_result = len(dst);
}

void cmd_stringlength() {
  const int32_t id = command_arg(0);
  // The unsigned comparison covers both ends at once, as -1 turns into 4294967295. Only an id that
  // fails goes on to valid_plotstring, which is called there for its report.
  if (uint32_t(id) < uint32_t(plotstrings_count)) {
    command_result = len(id);
    return;
  }
  valid_plotstring(id, str_level);
}

void cmd_deletechar() {
  const int32_t s = str_arg(0);
  const int32_t p = command_arg(1);
  // Position 1 is the first character. The id is tested before len uses it, and a position outside
  // the text changes nothing.
  if (s >= 0 && p >= 1 && p <= len(s)) slot(s).text.erase(size_t(p - 1), 1);
}

void cmd_replacechar() {
  const int32_t s = str_arg(0);
  const int32_t p = command_arg(1), code = command_arg(2);
  if (s >= 0 && code >= 0 && code <= 255 && p >= 1 && p <= len(s)) slot(s).text[size_t(p - 1)] = char(code);
}

void cmd_asciifromstring() {
  const int32_t s = str_arg(0);
  const int32_t p = command_arg(1);
  // The cast to uint8_t keeps high codes positive: where char is signed, code 200 would otherwise
  // come back as -56.
  if (s >= 0 && p >= 1 && p <= len(s)) command_result = uint8_t(slot(s).text[size_t(p - 1)]);
}

void cmd_positionstring() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  slot(s).x = command_arg(1);
  slot(s).y = command_arg(2);
}

void cmd_setstringbit() {
  const int32_t s = str_arg(0);
  const int32_t bit = command_arg(1);
  // Bits 0 to 15 can be changed and others are ignored. Bit 3, for example, works on the mask 8.
  if (s < 0 || bit < 0 || bit > 15) return;
  if (command_arg(2)) slot(s).bits |= 1 << bit;
  else slot(s).bits &= ~(1 << bit);
}

void cmd_getstringbit() {
  const int32_t s = str_arg(0);
  const int32_t bit = command_arg(1);
  if (s >= 0 && bit >= 0 && bit <= 15) command_result = (slot(s).bits >> bit) & 1;
}

void cmd_stringcolor() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  // Out-of-range colours are clamped, not refused. The text colour may be -1 but the background
  // stops at 0, so -5 becomes -1 for one and 0 for the other.
  slot(s).colour = std::clamp(command_arg(1), -1, 255);
  slot(s).background = std::clamp(command_arg(2), 0, 255);
}

void cmd_stringx() {
  const int32_t s = str_arg(0);
  if (s >= 0) command_result = slot(s).x;
}

void cmd_stringy() {
  const int32_t s = str_arg(0);
  if (s >= 0) command_result = slot(s).y;
}

void cmd_stringcompare() {
  const int32_t a = str_arg(0), b = str_arg(1);
  if (a >= 0 && b >= 0) command_result = slot(a).text == slot(b).text ? 1 : 0;
}

void cmd_trace() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  if (trace_print_option || trace_printonly_option) {
    // Writing by size prints the whole text even when it holds a zero byte, and the flush below
    // makes each line appear at once when stdout is buffered.
    std::fwrite(slot(s).text.data(), 1, slot(s).text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  if (!trace_printonly_option) debug("TRACE: " + slot(s).text);
}

void cmd_getsongname() {
  const int32_t s = str_arg(0);
  if (s >= 0 && command_arg(1) >= 0) set_plotstring_text(s, getsongname(command_arg(1)));
}

void cmd_searchstring() {
  const int32_t s = str_arg(0), sub = str_arg(1);
  if (s < 0 || sub < 0) return;
  const int32_t length = len(s);
  // An empty string is set apart because std::clamp needs its lower bound not to exceed its upper
  // one, and 1 to 0 would break that.
  const int32_t start = length == 0 ? 0 : std::clamp(command_arg(2), 1, length);
  const size_t at = slot(s).text.find(slot(sub).text, size_t(std::max(start - 1, 0)));
  // The result is a position from 1, with 0 for no match. Searching "abcb" for "b" from position 3
  // starts at index 2, finds index 3 and returns 4.
  command_result = at == std::string::npos ? 0 : int32_t(at) + 1;
}

void cmd_trimstring() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  std::string& text = slot(s).text;
  const int32_t start = command_arg(1), length = command_arg(2);
  // A start of -1 selects another mode that strips spaces, tabs and newlines from both ends and
  // ignores the length. "  ab " has its first kept index at 2 and its last at 3, so 2 characters
  // remain.
  if (start == -1) {
    const char* blanks = " \n\t";
    const size_t first = text.find_first_not_of(blanks);
    // Text made up only of blanks has no first or last index to work from, so it is emptied here.
    if (first == std::string::npos) {
      text.clear();
      return;
    }
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    return;
  }
  const size_t from = size_t(std::max(start, 1) - 1);
  // This has to come before substr, which throws when the start lies past the end.
  if (from >= text.size()) {
    text.clear();
    return;
  }
  // A negative length keeps everything from the start on. For "abcdef", start 3 and length 2 keep
  // "cd".
  text = length < 0 ? text.substr(from) : text.substr(from, size_t(length));
}

void cmd_stringfromtextbox() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  // The box and line are pulled into range without a report, unlike in the later textbox commands.
  // Raising a negative gen[39] to 0 keeps the clamp's bounds in order.
  const int32_t box = std::clamp(command_arg(1), 0, std::max(gen[39], 0));
  const int32_t line = std::clamp(command_arg(2), 0, 7);
  std::string text = script_textbox_line(box, line);
  embedtext(text);
  set_plotstring_text(s, std::move(text));
}

// Text box lines into strings: the string and box are checked at level 5,
// then the text is trimmed of spaces and its codes expanded when asked.
void textbox_into_string(int32_t s, std::string text, bool expand, bool trim) {
  if (trim) {
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  // Expansion follows trimming, so spaces that a code produces at either end are kept.
  if (expand) embedtext(text);
  set_plotstring_text(s, std::move(text));
}

bool textbox_string_args(int32_t& s, int32_t& box) {
  // Both outputs are written before they are checked, so callers may use them only when this
  // returns true.
  s = command_arg(0);
  box = command_arg(1);
  return valid_plotstring(s, serrBadOp) && bounds_check_arg(box, 0, gen[39], "textbox", "", serrBadOp);
}

void cmd_textbox_line() {
  int32_t s, box;
  if (!textbox_string_args(s, box)) return;
  const int32_t line = command_arg(2);
  // Only negative lines are refused here; a line number past the end goes on to
  // script_textbox_line.
  if (line < 0) {
    scripterr_filtered("textbox line: invalid line number " + std::to_string(line), serrBadOp);
    return;
  }
  textbox_into_string(s, script_textbox_line(box, line), command_arg(3) != 0, command_arg(4) != 0);
}

void cmd_textbox_text() {
  int32_t s, box;
  if (!textbox_string_args(s, box)) return;
  textbox_into_string(s, script_textbox_text(box), command_arg(2) != 0, command_arg(3) != 0);
}

void cmd_expandstring() {
  const int32_t s = str_arg(0);
  if (s < 0) return;
  const int32_t save_slot = command_argc >= 2 ? command_arg(1) : 0;
  // Zero means no save slot and becomes -1 for embedtext. Other slots count from 1 and are
  // shifted, so slot 3 is passed as 2.
  if (save_slot != 0 && !valid_save_slot(save_slot)) return;
  // The expansion runs on a copy, and the slot keeps its old text until the finished result is
  // stored.
  std::string text = slot(s).text;
  embedtext(text, 0, save_slot != 0 ? save_slot - 1 : -1);
  set_plotstring_text(s, std::move(text));
  command_result = s;
}

// str must pass "string ID" with a context text in place of the command's name.
int32_t table_str_arg(const char* context) {
  const int32_t id = command_arg(0);
  return bounds_check_arg(id, 0, 255, "string ID", context, serrBound) ? id : -1;
}

std::string table_string(int32_t offset) {
  // With no script running there is no table to read, and an empty string takes the place of a
  // null dereference.
  return curvm.script ? read_script_string(*curvm.script, offset) : std::string();
}

void cmd_setstringfromtable() {
  const int32_t s = table_str_arg("$# = \"...\"");
  if (s < 0) return;
  set_plotstring_text(s, table_string(command_arg(1)));
  // The result is the string's id, where the other appending commands return the new length.
  command_result = s;
}

void cmd_appendstringfromtable() {
  const int32_t s = table_str_arg("$# + \"...\"");
  if (s < 0) return;
  append_plotstring_text(s, table_string(command_arg(1)));
  command_result = s;
}

}  // namespace

// The handlers are local to this file, so these lines are what makes them reachable, and a number
// given to the wrong handler would still compile.
void register_string_commands() {
  register_command(77, cmd_showvalue);
  register_command(79, cmd_shownovalue);
  register_command(204, cmd_getheroname);
  register_command(205, cmd_setheroname);
  register_command(206, cmd_getitemname);
  register_command(207, cmd_getmapname);
  register_command(208, cmd_getattackname);
  register_command(209, cmd_getglobalstring);
  register_command(210, cmd_showstring);
  register_command(211, cmd_clearstring);
  register_command(212, cmd_appendascii);
  register_command(213, cmd_appendnumber);
  register_command(214, cmd_copystring);
  register_command(215, cmd_concatenatestrings);
  register_command(216, cmd_stringlength);
  register_command(217, cmd_deletechar);
  register_command(218, cmd_replacechar);
  register_command(219, cmd_asciifromstring);
  register_command(220, cmd_positionstring);
  register_command(221, cmd_setstringbit);
  register_command(222, cmd_getstringbit);
  register_command(223, cmd_stringcolor);
  register_command(224, cmd_stringx);
  register_command(225, cmd_stringy);
  register_command(229, cmd_stringcompare);
  register_command(232, cmd_trace);
  register_command(233, cmd_getsongname);
  register_command(238, cmd_searchstring);
  register_command(239, cmd_trimstring);
  register_command(240, cmd_stringfromtextbox);
  register_command(241, cmd_expandstring);
  register_command(529, cmd_textbox_line);
  register_command(626, cmd_textbox_text);
  register_command(251, cmd_setstringfromtable);
  register_command(252, cmd_appendstringfromtable);
}
