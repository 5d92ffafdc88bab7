// The script debugger's state, the stop decision of the interpreter's check
// points, the step keys and the interactive loop. The screen is drawn by
// script_debugger_draw.cpp from the texts of script_debugger_panes.cpp.
#include "debug/script_debugger.h"

#include <algorithm>
#include <string>

#include "backends/input_state.h"
#include "backends/interrupt.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "core/strutil.h"
#include "debug/checkpoint.h"
#include "debug/script_debugger_draw.h"
#include "debug/script_debugger_panes.h"
#include "debug/script_debugger_state.h"
#include "game/commandline.h"
#include "game/needs_debug.h"
#include "gfx/gfxstate.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "script/script_data.h"
#include "script/script_stack.h"
#include "script/script_timers.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"
#include "gamedata/needs_game.h"

// The debugger opens only when this is above 1. At 2 an unassigned key leaves it waiting, while at
// other values such a key lets the game go on. The step keys add higher bits, which open_debugger
// strips again at the next stop.
int32_t script_debugger_flags = 0;
int32_t debug_step_mode = step_none;
// Limits on where a step may stop: a script's index on the stack, and a nesting depth within that
// script. step_unbounded turns a limit off.
int32_t step_script_index = step_unbounded;
int32_t step_depth = step_unbounded;
int32_t step_saved_script = 0;
int32_t debugger_pane = 0;
int32_t debugger_selected_script = 0;

namespace script_debugger_state {

// Set while the debugger is on screen or its hook runs, so that a stop reached meanwhile does not
// open a second one.
bool debugger_open = false;

}  // namespace script_debugger_state

using script_debugger_state::debugger_open;

namespace {

constexpr int scF2 = 60, scF3 = 61, scF4 = 62, scF5 = 63, scF6 = 64, scF7 = 65, scF8 = 66,
              scF10 = 68;
constexpr int scKeyV = 47, scKeyC = 46, scKeyN = 49, scKeyU = 22, scKeyR = 19, scKeyS = 31, scKeyF = 33;
constexpr int scLeftBracket = 26, scRightBracket = 27;
constexpr int kMouseMoved = 200;

// The bits are added to the flags and not assigned, so the choice between 2 and 3 lasts through a
// step.
void set_step(int32_t bits, int32_t mode) {
  script_debugger_flags |= bits;
  debug_step_mode = mode;
}

// Keeps the two low bits and opens the debugger.
void open_debugger() {
  // If the low bits kept here are 0 or 1, script_debugger returns without opening.
  script_debugger_flags &= 3;
  debug_step_mode = step_none;
  script_debugger(false);
}

// The scroll of the current pane: its position, visible count, step and
// last index.
bool pane_scroll_keys(int w, int h) {
  // Each list's end is worked out from its current contents and width, since the number of lines
  // changes as scripts run. Panes 0 and 5 do not scroll.
  const DebuggerLayout l = debugger_layout(w, h);
  switch (debugger_pane) {
    case 1: {
      const int32_t last = std::max<int32_t>(0, int32_t(debugger_vars_lines(debugger_selected_script, w).size()) - 1);
      return handle_scroll_keys(debugger_scroll.vars, 1, last, 5, 1);
    }
    case 2:
      return handle_scroll_keys(debugger_scroll.globals, 1, 50000, std::max(1, l.rows - 1), l.columns);
    case 3: {
      const int32_t last = std::max<int32_t>(0, int32_t(debugger_strings_lines(w).size()) - 1);
      return handle_scroll_keys(debugger_scroll.strings, 1, last, std::max(1, l.rows), 1);
    }
    case 4:
      return handle_scroll_keys(debugger_scroll.timers, 1, script_timer_count - 1, std::max(1, l.rows), 1);
    default:
      return false;
  }
}

bool is_scroll_key(int scancode) {
  return scancode == 12 || scancode == 13 || scancode == 71 || scancode == 73 || scancode == 79 || scancode == 81;
}

// The next key pressed (or repeating), or 200 when the mouse moved, in
// ticks of the tool screens' frame sequence; the checkpoints of an
// unattended run go on meanwhile. 0 when nobody can press a key: an
// unattended run without replayed input, or a close request.
int debugger_wait_key() {
  for (;;) {
    if (modal_dialog_unanswerable()) return 0;
    if (getquitflag()) return 0;
    setwait(55);
    setkeys(false);
    const int key = any_key_scancode(false, false, kKeyPressed);
    if (key != 0) return key;
    const MouseInfo* mouse = readmousestate();
    if (mouse && mouse->moved) return kMouseMoved;
    autosnap_checkpoint();
    dowait();
  }
}

}  // namespace

DebuggerScroll debugger_scroll;
void (*script_debugger_stop_hook)() = nullptr;

bool script_debugger_active() { return debugger_open; }

// Decides at an interpreter check point whether to stop. The script and depth limits are tested
// first, and only a point that passes them reaches the rules of the step mode. Returning without
// opening the debugger leaves the step pending, except where the limits or mode are reset.
void breakpoint_check(int32_t where) {
  const int32_t top = nowscript;
  const int32_t mode = debug_step_mode;
  if (mode == step_none) {
    open_debugger();
    return;
  }
  // With no script left the step is over and is cancelled. step_next goes on, because an emptied
  // stack is itself a change of script.
  if (top == -1 && mode != step_next) {
    debug_step_mode = step_none;
    step_script_index = step_depth = step_unbounded;
    return;
  }
  if (step_script_index != step_unbounded) {
    const int32_t d = step_script_index;
    // Scripts above the target on the stack were started after it and run without stopping. With a
    // target of 2, a script at 3 is passed over, the one at 2 is tested for depth, and at 1 or
    // lower the target has ended and both limits are dropped.
    if (top > d) return;
    if (top == d) {
      if (step_depth == step_unbounded) {
        step_script_index = step_unbounded;
      } else if (curvm.frame && step_depth < curvm.frame->depth) {
        return;
      } else {
        step_script_index = step_depth = step_unbounded;
      }
    } else {
      step_script_index = step_depth = step_unbounded;
    }
  }
  switch (mode) {
    case step_run_until: break;
    case step_next:
      // Only a change of stack index counts, so this stops when another script starts above the
      // saved one or the saved one ends.
      if (top == step_saved_script) return;
      break;
    case step_one:
    case step_finish:
    case step_out:
      // Flow nodes are checked at several arguments. An if or a while stops only at argument 1 and
      // a for only at 4, so that one statement does not stop the user at each of its parts.
      if (where == 1 && curvm.frame && curvm.frame->code) {
        const int32_t* node = curvm.frame->code + curvm.frame->ptr;
        const int32_t k = curvm.frame->curargn;
        if (node[0] == tyFlow) {
          if (node[1] == flowif && k != 1) return;
          if (node[1] == flowfor && k != 4) return;
          if (node[1] == flowwhile && k != 1) return;
        }
      }
      break;
    default:
      return;
  }
  open_debugger();
}

void script_debugger_break() {
  // Assigning 2 drops leftover step bits and gets past the test that would keep the debugger shut.
  script_debugger_flags = 2;
  script_debugger(false);
}

// Keeps only the held bit, so a key still down no longer counts as newly pressed. With also_repeat
// its held time starts again from 0. Scancodes outside the table are ignored.
void clear_key_press(int scancode, bool also_repeat) {
  KeyboardState& kb = active_input_state().kb;
  if (scancode < 0 || size_t(scancode) >= kb.keys.size()) return;
  kb.keys[size_t(scancode)] &= kKeyHeld;
  if (also_repeat && size_t(scancode) < kb.key_down_ms.size()) kb.key_down_ms[size_t(scancode)] = 0;
}

// Handles one key for the loop in script_debugger. True means leave the debugger and let the game
// run; false means redraw and wait for another key.
bool script_debugger_key(int scancode, int w, int h) {
  const int32_t top = nowscript;
  if (scancode == scEsc || scancode == scF10) {
    script_debugger_flags = 0;
    // The closing keys are cleared so that the game does not take the same press as its own.
    clear_key_press(scF10, true);
    clear_key_press(scEsc, true);
    script_debugger_clear_page();
    return true;
  }
  // Mouse movement changes nothing here, but returning false has the screen drawn again.
  if (scancode == kMouseMoved) return false;
  if (scancode == scKeyV) {
    debugger_pane = (debugger_pane + 1) % 6;
    return false;
  }
  if (scancode == scRightBracket || scancode == scLeftBracket) {
    // The step grows while the key is held, and is at least 1 even if the query gives 0.
    const int32_t step = std::max(1, accelerated_keyval(scancode, 1000, 1));
    debugger_selected_script += scancode == scRightBracket ? -step : step;
    // With the top script at 3 the selection stays within 0 to 3. With no script running, top is
    // -1 and the range becomes -1 to 0, so the lower bound never exceeds the upper one.
    debugger_selected_script = std::clamp(debugger_selected_script, std::min(0, top), std::max(0, top));
    // The old scroll position belonged to another script's variables.
    debugger_scroll.vars = 0;
    return false;
  }
  if (is_scroll_key(scancode)) {
    pane_scroll_keys(w, h);
    return false;
  }
  switch (scancode) {
    case scF1: show_help_viewer("game_script_debugger"); return false;
    case scF2: debugger_pane = debugger_pane == 0 ? 5 : 0; return false;
    case scF3: debugger_pane = 1; return false;
    case scF4: debugger_pane = 2; return false;
    case scF5: debugger_pane = 3; return false;
    case scF6: debugger_pane = 4; return false;
    case scF7: debugger_slice_prompt(); return false;
    case scF8: debugger_pane = 5; return false;
    case scKeyC: script_debugger_flags = script_debugger_flags == 2 ? 3 : 2; return false;
    case scKeyS:
      // Clearing the script limit lets this step stop in whichever script runs next.
      set_step(4 | 8 | 64, step_one);
      step_script_index = step_unbounded;
      return true;
    case scKeyN:
      set_step(8 | 16 | 32, step_next);
      // breakpoint_check compares the stack index with this one to notice the change of script.
      step_saved_script = top;
      return true;
    case scKeyF:
      if (!curvm.frame) return false;
      set_step(8 | 64, step_finish);
      step_script_index = top;
      step_depth = -1;
      return true;
    case scKeyU:
      // The limit below is read from the current frame, so without one the key does nothing.
      if (!curvm.frame) return false;
      set_step(8, step_out);
      step_script_index = top;
      step_depth = curvm.frame->depth - 1;
      return true;
    case scKeyR:
      set_step(8, step_run_until);
      // The target is the script selected on screen, which may lie below the running one; the
      // scripts above it then run on until it is on top again.
      step_script_index = debugger_selected_script;
      step_depth = step_unbounded;
      return true;
    default:
      // At 2 the debugger waits on; behind it the game runs one tick.
      return script_debugger_flags != 2;
  }
}

// Refreshes the strings and the current node's details, then either draws once (display_only) or
// holds the game in a loop of drawing and key handling until a key lets it go on.
void script_debugger(bool display_only) {
  debugger_build_strings();
  // Three values are read from the node, so the last must lie inside the code: with 10 values,
  // node 7 is accepted and 8 is not. The sum is made in 64 bits so it cannot overflow.
  if (!display_only && curvm.inst && curvm.frame && curvm.frame->code && curvm.frame->scr && current_node >= 0 &&
      int64_t(current_node) + 2 < int64_t(curvm.frame->scr->code.size())) {
    const int32_t* node = curvm.frame->code + current_node;
    curvm.inst->curkind = node[0];
    curvm.inst->curvalue = node[1];
    curvm.inst->curargc = node[2];
  }
  // At 1 any pending step is cancelled, even on a call that only draws.
  if (script_debugger_flags == 1) {
    debug_step_mode = step_none;
    step_script_index = step_depth = step_unbounded;
  }
  if (display_only) {
    script_debugger_draw(true);
    return;
  }
  if (script_debugger_flags <= 1 || debugger_open) return;
  // A hook replaces the interactive loop. It is called once, with the selection updated and
  // debugger_open set, and no key is waited for.
  if (script_debugger_stop_hook) {
    debugger_open = true;
    debugger_update_selection();
    script_debugger_stop_hook();
    debugger_open = false;
    return;
  }
  debugger_open = true;
  push_gfxio_state();
  for (;;) {
    const XYPair size = script_debugger_draw(false);
    const int key = debugger_wait_key();
    if (key == 0) {
      // Nobody can answer (an unattended run without replayed keys): the
      // game must not stop for ever.
      debugline("script debugger: no keys to wait for; leaving it");
      script_debugger_flags = 0;
      break;
    }
    // The size the screen was just drawn at goes to the key handler, so that scrolling uses the
    // same layout.
    if (script_debugger_key(key, size.x, size.y)) break;
  }
  pop_gfxio_state();
  debugger_open = false;
  // The key that closed the debugger, or one pressed in it, must not break
  // into the script again at once: the next poll comes no sooner than 1.1 s
  // and only drains what was pressed before it.
  interrupt_checks_start();
}

// Opens the slice editor on the game's slice tree, with a slice selected by its number if one is
// given. Cancelling the prompt opens nothing.
void debugger_slice_prompt() {
  std::string text;
  if (!prompt_for_string(text, "Slice number to show? Blank for none. (e.g. \"Cont 14\" is slice 14)", 9)) return;
  Slice* selected = nullptr;
  int32_t number = 0;
  // Text that is not a number or is out of range leaves the selection null. A blank entry passes
  // silently, anything else is reported, and in both cases the editor still opens without a
  // selection.
  if (parse_int(text, number) && number >= 1 && number <= plotslices_upper_bound())
    selected = plotslices[size_t(number)].slice;
  if (!selected && !text.empty()) notification("Invalid slice number");
  Slice* root = SliceTable.Root;
  edit_slice_tree(root, 0, "", false, false, selected);
}
