// Mouse buttons, screen size, tick length and run speed, the interface
// colours and box styles, sound-effect volume and music position, and the
// questions about the platform the game runs on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "backends/audio.h"
#include "backends/mouse.h"
#include "backends/pacing.h"
#include "backends/screenshots.h"
#include "backends/sfx.h"
#include "backends/window_settings.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/helper_programs.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_script.h"
#include "core/rounding.h"
#include "gamedata/needs_game.h"
#include "gfx/colormatch.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_menus.h"
#include "script/needs_savegame.h"
#include "script/script_errors.h"
#include "slices/slice_draw.h"
#include "storage/settings.h"

namespace {

// Script command handlers that take their arguments through command_arg, check or clamp them, and
// pass them to a backend call or a game global; those that answer write command_result. A refused
// argument usually ends the handler early, with command_result left as it was. Screen size and the
// default tick length live in words of gen, reached through two helpers that tolerate a short
// array: a missing word reads as 0 and a write to it is dropped. The function at the end ties each
// handler to its command number.
int32_t gen_at(size_t word) { return word < gen.size() ? gen[word] : 0; }
void set_gen(size_t word, int32_t value) {
  if (word < gen.size()) gen[word] = value;
}

// Buttons count from 0, so button 2 tests the mask value 4. Anything outside 0 to 4 answers 0,
// which also keeps the shift count from going negative or too wide.
int32_t mouse_bit(int32_t mask, int32_t button) {
  if (button < 0 || button >= 5) return 0;
  return (mask >> button) & 1;
}
void cmd_mousebuttonheld() {
  // With no mouse state to read, command_result keeps its earlier value instead of becoming 0.
  if (MouseInfo* m = readmousestate()) command_result = mouse_bit(m->buttons, command_arg(0));
}
void cmd_mousebuttonclicked() {
  if (MouseInfo* m = readmousestate()) command_result = mouse_bit(m->clicks, command_arg(0));
}
void cmd_showmousecursor() {
  show_cursor_now();
  mouse_confine_rect(-1, -1, -1, -1);
}
void cmd_hidemousecursor() { hide_cursor_now(); }

void cmd_screenwidth() { command_result = gen_at(194); }
void cmd_screenheight() { command_result = gen_at(195); }
void cmd_setscreensize() {
  int32_t w = command_arg(0), h = command_arg(1);
  // Both sizes are checked before either is stored, so a refused height leaves the old width in
  // place too.
  if (!bounds_check_arg(w, 10, 1280, "width", "", serrBound)) return;
  if (!bounds_check_arg(h, 10, 960, "height", "", serrBound)) return;
  set_gen(194, w);
  set_gen(195, h);
  // Runs once both words are stored, so it can't see a new width beside an old height.
  apply_vpage_bitdepth();
}
void cmd_screenshot() { screenshot(); }

void set_tick_length(int32_t ms) {
  if (!bounds_check_arg(ms, 5, 200, "milliseconds", "", serrBound)) return;
  // The clamp repeats the limits of the check, so the value handed on stays within 5 to 200
  // whatever the check lets through.
  set_speedcontrol(std::clamp(ms, 5, 200));
}
void cmd_settickmilliseconds() { set_tick_length(command_arg(0)); }
// The stored default passes through the same range check as a script's own value; a missing word
// reads as 0 and so falls below the minimum of 5.
void cmd_defaulttickmilliseconds() { set_tick_length(gen_at(198)); }
// The flag holds 0 or -1, so code reading it should test for nonzero and not compare with 1.
void cmd_runfast() { use_speed_control = 0; }
void cmd_runnormally() { use_speed_control = -1; }

void cmd_nearestpalettecolour() {
  // No palette entry lies below 0: a negative first index searches them all.
  int32_t first = std::max(command_arg(3), 0);
  command_result = nearest_palette_colour(master_palette, command_arg(0), command_arg(1),
                                          command_arg(2), first);
}

// Matches the 60 entries that cmd_setuicolour accepts: code -1 is entry 0 and code -60 is entry
// 59.
constexpr int32_t lowest_ui_colour_code = -60;

bool valid_colour_code(int32_t code) {
  return bounds_check_arg(code, lowest_ui_colour_code, 255,
                          "color index (0-255) or UI color constant", "", serrBadOp);
}

void cmd_colourcodetoindex() {
  if (valid_colour_code(command_arg(0))) command_result = colorcode_to_index(command_arg(0), command_arg(1) != 0);
}
void cmd_setuicolour() {
  // UI constants run downward from -1, so -3 becomes entry 2. A plain colour index such as 7
  // becomes -8 and is refused by the check below.
  int32_t entry = -1 - command_arg(0);  // never overflows: -1 - INT_MIN is INT_MAX
  if (!bounds_check_arg(entry, 0, 59, "UI color constant", "", serrBadOp)) return;
  if (!valid_colour_code(command_arg(1))) return;
  // The converted value is stored, not the code, so an entry set from another UI constant doesn't
  // follow later changes to that one.
  uilook[size_t(entry)] = colorcode_to_index(command_arg(1), false);
}

// Returns a pointer into boxlook, or null once the style ID has been refused. The callers test for
// null and then leave command_result alone.
const BoxStyle* box_style_arg() {
  int32_t style = command_arg(0);
  if (!bounds_check_arg(style, 0, 14, "box style ID", "", serrBadOp)) return nullptr;
  return &boxlook[size_t(style)];
}
void cmd_boxedgecolour() {
  if (const BoxStyle* b = box_style_arg()) command_result = b->edgecol;
}
void cmd_boxbgcolour() {
  if (const BoxStyle* b = box_style_arg()) command_result = b->bgcol;
}
void cmd_boxborder() {
  // The stored border is one higher than the number scripts see: 1 reads back as 0, and 0 as -1.
  if (const BoxStyle* b = box_style_arg()) command_result = b->border - 1;
}

// Any negative time answers exactly -1; the test comes before the rounding, so -0.0001 doesn't
// turn into 0. Halves go to the even number: 0.0625 seconds is 62.5 and gives 62.
int32_t round_ms(double seconds) {
  if (seconds < 0) return -1;
  return round_half_even_int32(seconds * 1000.0);
}
void cmd_getsfxvolume() {
  // Maps the 0.0 to 1.0 volume onto 0 to 255: 0.5 gives 127.5, which rounds to the even 128.
  command_result = round_half_even_int32(double(get_global_sfx_volume()) * 255.0);
}
void cmd_setsfxvolume() {
  // Out-of-range volumes are pulled in without an error: 300 acts as 255 and gives 1.0, -5 acts as
  // 0.
  set_global_sfx_volume(float(std::clamp(command_arg(0), 0, 255)) / 255.0f);
}
void cmd_musicpositionable() { command_result = music_position_supported() ? 1 : 0; }
void cmd_musicposition() { command_result = round_ms(music_get_position()); }
void cmd_setmusicposition() {
  // Scripts count in milliseconds and the music call in seconds, so 1500 is passed on as 1.5. The
  // answer is 1 or 0 for whether that call succeeded.
  command_result = music_set_position(double(command_arg(0)) / 1000.0) ? 1 : 0;
}
void cmd_musiclength() { command_result = round_ms(music_get_duration()); }

void cmd_randombattlecountdown() { command_result = random_battle_countdown; }
void cmd_setrandombattlecountdown() { random_battle_countdown = std::max(command_arg(0), 0); }

// -1 stands for no string and passes without a script error.
bool valid_optional_string(int32_t id) { return id == -1 || valid_plotstring(id, serrBound); }
// Only -1 is handled here; any other id indexes plotstrings directly, so valid_optional_string
// must have accepted it first.
const std::string& string_or_empty(int32_t id) {
  // Static because a reference to it is returned and has to outlive the call.
  static const std::string none;
  return id == -1 ? none : plotstrings[size_t(id)].text;
}

// The save and the logs are prepared for the game's author; no mail is
// sent from this platform (email_files only logs the message).
void cmd_emailsave() {
  int32_t slot = command_arg(0);
  // Slot 0 skips the range check and reaches the call below as -1. Other slots lose one because
  // scripts count from 1: slot 3 is passed as 2.
  if (slot != 0 && !bounds_check_arg(slot, 1, 1000, "save slot", "", serrBadOp)) return;
  if (!valid_optional_string(command_arg(1)) || !valid_optional_string(command_arg(2))) return;
  email_save_to_developer(slot - 1, "", string_or_empty(command_arg(1)),
                          string_or_empty(command_arg(2)));
}

void cmd_setlastsaveslot() {
  int32_t slot = command_arg(0);
  if (slot != 0 && !bounds_check_arg(slot, 1, 1000, "save slot", "", serrBadOp)) return;
  // Passed on as the script gave it, 0 included, without the one that cmd_emailsave takes off.
  set_last_save_slot(slot);
}

void cmd_setrichpresence() {
  int32_t key = command_arg(0), value = command_arg(1);
  // A negative value means no value and raises no error. A value that is refused is reported, yet
  // the key is still set, with an empty text; only a bad key stops the command.
  bool has_value = value >= 0 && valid_plotstring(value, serrBound);
  if (!valid_plotstring(key, serrBound)) return;
  steam_set_rich_presence(plotstrings[size_t(key)].text,
                          has_value ? plotstrings[size_t(value)].text : std::string());
}

void cmd_generalbit13() { command_result = preference_bit(13) ? 1 : 0; }
void cmd_setgeneralbit13() { set_preference_bit(13, command_arg(0)); }

void cmd_windowhasfocus() {
  // Focused is the default answer, so a missing backend function, a null state or a state with
  // structsize below 1 all give 1. The structsize test comes before focused is read.
  command_result = 1;
  if (!gfx_getwindowstate) return;
  if (WindowState* w = gfx_getwindowstate())
    if (w->structsize >= 1 && w->focused == 0) command_result = 0;
}

// Searching backwards from position 0 makes this a prefix test: PS4 and PS5 both match, while a
// name with PS further in doesn't.
void cmd_onplaystation() { command_result = read_env_setting("sys").rfind("PS", 0) == 0 ? 1 : 0; }
void cmd_onxbox() {
  const std::string sys = read_env_setting("sys");
  command_result = sys == "XBOXONE" || sys == "SERIESX" ? 1 : 0;
}
void cmd_onswitch() { command_result = read_env_setting("sys") == "SWITCH" ? 1 : 0; }

// The NPC whose text box is up, as an NPC reference (0 when nobody talks).
void cmd_talkingnpc() { command_result = ~script_talking_npc(); }

void answer_one() { command_result = 1; }
void answer_zero() { command_result = 0; }
// Unlike the two fixed answers above, this leaves command_result untouched.
void no_effect() {}

}  // namespace

// The table is keyed by number, not by handler name, so a handler can be renamed freely but
// changing its number changes which script command reaches it.
void register_platform_display_commands() {
  register_command(492, cmd_mousebuttonheld);
  register_command(646, cmd_mousebuttonclicked);
  register_command(601, cmd_showmousecursor);
  register_command(602, cmd_hidemousecursor);
  register_command(643, cmd_screenwidth);
  register_command(644, cmd_screenheight);
  register_command(645, cmd_setscreensize);
  register_command(660, cmd_screenshot);
  register_command(683, cmd_settickmilliseconds);
  register_command(684, cmd_defaulttickmilliseconds);
  register_command(647, cmd_runfast);
  register_command(648, cmd_runnormally);
  register_command(682, cmd_nearestpalettecolour);
  register_command(716, cmd_colourcodetoindex);
  register_command(717, cmd_setuicolour);
  register_command(718, cmd_boxedgecolour);
  register_command(719, cmd_boxbgcolour);
  register_command(720, cmd_boxborder);
  register_command(725, cmd_getsfxvolume);
  register_command(726, cmd_setsfxvolume);
  register_command(803, cmd_musicpositionable);
  register_command(804, cmd_musicposition);
  register_command(805, cmd_setmusicposition);
  register_command(806, cmd_musiclength);
  register_command(621, cmd_randombattlecountdown);
  register_command(622, cmd_setrandombattlecountdown);
  register_command(604, cmd_emailsave);
  register_command(674, cmd_setlastsaveslot);
  register_command(675, cmd_talkingnpc);
  register_command(768, cmd_setrichpresence);
  register_command(570, cmd_generalbit13);
  register_command(571, cmd_setgeneralbit13);
  register_command(735, cmd_windowhasfocus);
  register_command(773, cmd_onplaystation);
  register_command(774, cmd_onxbox);
  register_command(775, cmd_onswitch);
  for (int32_t id : {553, 595}) register_command(id, answer_one);
  for (int32_t id : {554, 555, 600, 770}) register_command(id, answer_zero);
  for (int32_t id : {596, 597, 765, 766, 767}) register_command(id, no_effect);
}
