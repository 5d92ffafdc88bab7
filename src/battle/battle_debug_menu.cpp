// The battle's debug actions, in menu order.
#include "battle/battle_debug_menu.h"

#include <string>
#include <vector>

#include "backends/input_state.h"
#include "battle/battle_loop.h"
#include "battle/death.h"
#include "battle/later_steps.h"
#include "battle/needs_debug.h"
#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_menus.h"       // show_help_viewer
#include "core/needs_sliceedit.h"   // edit_slice_tree
#include "core/typedarray.h"
#include "core/xypair.h"            // wrap_step_in_range

// Puts the debug actions in one sequence of caption tests that the keyboard and the menu share.
// Opening the menu walks that sequence twice: the first pass gathers the captions, the prompt
// picks one, and the second pass runs the action with the same text. Captions built from state,
// such as the error count or the battle mode, must therefore come out alike in both passes. The
// last choice is a row number kept between battles.
int battle_debug_menu_last_choice = 0;

namespace {

constexpr int kPlain = debug_modifier_none;
constexpr int kCtrlOrShift = debug_modifier_any;
// The scancodes of F1 to F10 run without a gap, so these can be counted from scF1; F11 lies
// outside that run and is not derived here.
constexpr int scF4 = scF1 + 3, scF5 = scF1 + 4, scF6 = scF1 + 5, scF7 = scF1 + 6, scF8 = scF1 + 7,
              scF10 = scF1 + 9;

std::string log_caption() {
  const int errors = debug_log_error_count();
  return "View g_debug.txt" + (errors == 0 ? std::string(" log") : ": " + std::to_string(errors) + " errors") +
         " (S/C-F8)";
}

void kill_targetable_enemies(BattleState& bat, BattleSlots& bslot, Formation& form) {
  for (int i = 4; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    // Enemies skipped here are also excused in check_battle_outcome, so leaving them alive does
    // not hold back the victory.
    if (s.exempt_victory_a()) continue;
    s.stat.cur[statHP] = 0;
    trigger_death_fade(i, bslot);
  }
  check_battle_outcome(-1, bat, bslot, form);
}

// The strings are copied, so the result outlives the context that frees the array; a null array
// gives an empty list.
std::vector<std::string> names_of(TypedArray names) {
  std::vector<std::string> out;
  const int n = names ? array_length(names) : 0;
  for (int i = 0; i < n; ++i) out.push_back(*static_cast<std::string*>(array_index(names, i)));
  return out;
}

// A recording or matching context and the string array it owns.
struct NamedContext {
  DebugKeyList list;
  NamedContext() { new_string_vector(&list.names); }
  ~NamedContext() { array_free(&list.names); }
  // A copy would hold the same array, and both destructors would free it.
  NamedContext(const NamedContext&) = delete;
  NamedContext& operator=(const NamedContext&) = delete;
};

}  // namespace

void battle_debug_keys(DebugKeyList* c, BattleState& bat, BattleSlots& bslot, Formation& form) {
  // While the mode is 0 the call is skipped, so the caption is not offered and the rows after it
  // move up by one.
  if (cpu_usage_mode != 0 && debug_key_pressed(c, kPlain, scF1, "Help for CPU usage (F1)"))
    show_help_viewer("game_cpu_usage");
  if (debug_key_pressed(c, kPlain, scF4, "Tag debugger (F4)")) {
    tag_debugger_mode = wrap_step_in_range(tag_debugger_mode, 0, 2, 1);
    script_debugger_flags = 0;
    end_cpu_usage_measurement();
  }
  if (debug_key_pressed(c, kCtrlOrShift, scF4, "View/edit slice tree (S/C-F4)"))
    edit_slice_tree(bat.root, 0, "", false, false, nullptr);
  if (debug_key_pressed(c, kPlain, scF5, "Give million experience (F5)")) bat.rew.exp = 1000000;
  // Past the run-away limit: the battle ends as run away.
  if (debug_key_pressed(c, kCtrlOrShift, scF5, "Run instantly (Shft/Ctrl-F5)")) bat.running = 11;
  const std::string switch_to =
      bat.turn.mode == 1 ? "Switch to active-time battles" : "Switch to turn-based battles";
  if (debug_key_pressed(c, kPlain, scF6, switch_to + " (F6)")) {
    // Flips 0 (active-time) and 1 (turn-based); the battle loop reads the mode later in the same
    // tick, so the switch acts at once.
    bat.turn.mode ^= 1;
    notification("bat.turn.mode=" + std::to_string(bat.turn.mode));
  }
  if (debug_key_pressed(c, kCtrlOrShift, scF6, "Show CPU usage (Shft/Ctrl-F6)")) {
    cpu_usage_mode = wrap_step_in_range(cpu_usage_mode, 0, 2, 1);
    if (cpu_usage_mode == 0) end_cpu_usage_measurement();
    tag_debugger_mode = 0;
    script_debugger_flags = 0;
  }
  if (debug_key_pressed(c, kPlain, scF7, "Kill all targetable enemies (F7)"))
    kill_targetable_enemies(bat, bslot, form);
  if (debug_key_pressed(c, kCtrlOrShift, scF7, "Player control of enemies (Shft/Ctrl-F7)")) {
    // run_choices opens a menu for a manual enemy instead of running its AI. Nothing here turns
    // this back.
    for (int i = 4; i < kCombatants; ++i) bslot[size_t(i)].manual = true;
    bat.enemy_control = true;
    notification("Player Control Of All Enemies");
  }
  if (debug_key_pressed(c, kPlain, scF8, "")) battle_debug_menu(bat, bslot, form);
  // The result is ignored, so choosing this row does not open the menu inside itself.
  debug_key_pressed(c, kPlain, 0, "Debug menu (F8)");
  // The viewer gets the path as one argument of its own (never a shell line).
  if (debug_key_pressed(c, kPlain, 0, log_caption())) open_document(log_dir + "g_debug.txt");
  // Meters (1) and queue (2) share one field, so showing either hides the other, and repeating the
  // same key returns to 0.
  if (debug_key_pressed(c, kPlain, scF10, "Show enemy meters (F10)")) bat.debug_view = bat.debug_view == 1 ? 0 : 1;
  if (debug_key_pressed(c, kPlain, scF11, "Show attack queue (F11)")) bat.debug_view = bat.debug_view == 2 ? 0 : 2;
  if (debug_key_pressed(c, kPlain, 0, "Pause battle (Pause)")) battle_pause(bat);
  if (debug_key_pressed(c, kPlain, 0, "Dump battle slots info")) dump_battle_slots(bat, bslot, form);
}

std::vector<std::string> battle_debug_menu_captions(BattleState& bat, BattleSlots& bslot, Formation& form) {
  NamedContext recording;
  battle_debug_keys(&recording.list, bat, bslot, form);
  return names_of(recording.list.names);
}

void battle_debug_choose(const std::string& caption, BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (caption.empty()) return;
  NamedContext matching;
  matching.list.match = caption;
  battle_debug_keys(&matching.list, bat, bslot, form);
}

void battle_debug_menu(BattleState& bat, BattleSlots& bslot, Formation& form) {
  const std::vector<std::string> captions = battle_debug_menu_captions(bat, bslot, form);
  const int chosen = multichoice_prompt("Battle Debug Menu", captions, battle_debug_menu_last_choice, -1,
                                        "game_battle_debug_menu");
  // Leaving here before the choice is stored keeps the old cursor row when the prompt gives no
  // valid row.
  if (chosen < 0 || chosen >= int(captions.size())) return;
  battle_debug_menu_last_choice = chosen;
  battle_debug_choose(captions[size_t(chosen)], bat, bslot, form);
}
