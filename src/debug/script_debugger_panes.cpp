/*
 * Turns the interpreter's state into the strings that the debugger shows, without drawing
 * anything. The functions read live data such as scrat, scriptinsts, heap, plotstrings and timers
 * at the moment of the call, so their results hold only while the scripts stand still. Instance
 * numbers are tested with valid_instance before those arrays are indexed here, and a bad one gives
 * an empty or partial result. Colour tags are part of the strings; debugger_text_length measures a
 * text without them, which keeps the Vars columns aligned.
 */
#include "debug/script_debugger_panes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_script.h"
#include "debug/script_debugger.h"
#include "debug/script_srcpos.h"
#include "debug/script_state_desc.h"
#include "game/main_loop_requests.h"
#include "menus/menu_stack.h"
#include "gfx/colormatch.h"
#include "script/handles.h"
#include "script/script_data.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "script/script_timers.h"

namespace {

constexpr int kUIDisabled = 2;
constexpr int kUISpellDescription = 15;

std::string coloured(const std::string& text, int ui) {
  return "${K" + std::to_string(uilook[size_t(ui)]) + "}" + text + "${K-1}";
}

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

bool valid_instance(int32_t i) { return i >= 0 && i <= nowscript && i < max_script_levels; }

// The node the instance stands on, when its frame has code.
bool instance_node(int32_t i, int32_t& kind, int32_t& id, int32_t& argc) {
  const ScriptFrame& f = scrat[i];
  // Three cells are read from ptr on, so ptr + 2 has to lie inside the code; the sum is 64-bit so
  // that it can't overflow. The caller has to have tested i.
  if (!f.scr || !f.code || f.ptr < 0 || int64_t(f.ptr) + 2 >= int64_t(f.scr->code.size())) return false;
  kind = f.code[f.ptr];
  id = f.code[f.ptr + 1];
  argc = f.code[f.ptr + 2];
  return true;
}

std::string wait_text(const ScriptInst& inst) {
  if (inst.waiting == 1) {
    const int32_t cmd = inst.curvalue;
    std::string text = commandname(cmd);
    if (cmd == 1 || cmd == 3 || cmd == 4 || cmd == 9 || cmd == 244 || cmd == 508 || cmd == 575)
      text += "(" + std::to_string(inst.waitarg) + ")";
    return text;
  }
  if (inst.waiting == 2) return "forced-wait(" + std::to_string(inst.waitarg) + ")";
  return "!WAIT ERROR";
}

}  // namespace

DebuggerLayout debugger_layout(int w, int h) {
  DebuggerLayout l;
  l.w = w;
  l.h = h;
  l.rows = std::max(0, (h - 32) / 9);
  // Narrow pages get smaller cells: 320 pixels hold two columns of 160 but only one of 190. A 640
  // pixel page gets three columns.
  if (w < 381) {
    l.cell_w = 160;
    l.columns = std::max(1, w / 160);
  } else {
    l.cell_w = 190;
    l.columns = std::clamp(w / 190, 1, 6);
  }
  // The 116 pixels are the 76 from the column header down and the 40 at the top where
  // draw_scripts_list stops; a height of 200 gives 9 rows.
  l.list_rows = std::max(0, (h - 116) / 9);
  return l;
}

// Counts bytes outside closed ${...} tags, so "${K15}ab${K-1}" has length 2. The wrapping in the
// drawing code skips tags by the same rule, and the two have to agree.
int32_t debugger_text_length(const std::string& text) {
  int32_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "${") == 0) {
      const size_t close = text.find('}', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    ++n;
  }
  return n;
}

DebuggerScriptRow debugger_script_row(int32_t i, bool stack_pane) {
  DebuggerScriptRow row;
  row.index = i;
  if (!valid_instance(i)) return row;
  const ScriptFrame& f = scrat[i];
  const ScriptInst& inst = scriptinsts[i];
  row.name = scriptname(inst.id).substr(0, 16);
  row.depth = std::to_string(f.depth);
  // A negative state marks an instance that is not running now; has_run tells a paused one from
  // one still waiting for its first turn.
  if (f.state < 0) {
    row.state = inst.has_run ? "Suspended" : "Queued (not started)";
    return row;
  }
  if (f.state == stwait) {
    row.state = wait_text(inst);
    if (topmenu >= 0 && !top_menu_allows_gameplay()) row.state = "Suspended by menu; " + row.state;
    return row;
  }
  int32_t kind = 0, id = 0, argc = 0;
  if (!instance_node(i, kind, id, argc)) return row;
  std::string command;
  // With its arguments done and another instance above it, this one is waiting for the script it
  // called: instance 2 shows "Called #3". This holds for a script node and for function 176, the
  // call by ID. In the Stack pane such rows carry no state number.
  if (i < nowscript && f.state == stevaluating && f.curargn >= argc && kind == tyScript) {
    command = "Called #" + std::to_string(i + 1);
  } else if (i < nowscript && f.state == stevaluating && f.curargn >= argc && kind == tyFunction && id == 176) {
    command = "Called #" + std::to_string(i + 1) + " by ID";
  } else {
    command = scriptcmdname(kind, id, f.scr);
    if (stack_pane) row.state = std::to_string(f.state);
  }
  if (stack_pane) row.command = command;
  else row.state = command;
  return row;
}

std::string debugger_step_keys_line() {
  const std::string until = debugger_selected_script == nowscript ? coloured("un until", kUIDisabled) : "un until";
  return "`S`tep  `N`ext/`R`" + until + "/`F`inish script";
}

std::string debugger_source_text(int32_t index, int w) {
  if (nowscript < 0) return "Script debugger: no scripts";
  if (!valid_instance(index)) return "";
  ScriptSourcePos pos;
  if (script_srcpos_of_state(pos, scrat[index]))
    return script_position_text(pos, 3 * w / 8, &scriptinsts[index]);
  std::string text = "Script line number unknown.\n";
  QLPHeader header;
  load_qlp_header(script_temp_dir() + "ql", header);
  // A shorter version text is filled up with zero bytes, so the comparison always has four bytes
  // to read. A version below the threshold leads to the advice to update the compiler, any other
  // to the advice about debug info.
  char version[4] = {0, 0, 0, 0};
  std::memcpy(version, header.compiler_version.data(), std::min<size_t>(4, header.compiler_version.size()));
  static const char threshold[4] = {'3', 'W', ' ', '\0'};
  if (std::memcmp(version, threshold, 4) < 0)
    text += "Recompile your scripts with a more recent version of Quillc.\n";
  else
    text += "Recompile your scripts without disabling debug info.\n";
  return text + "Press F8 to see the old fall-back script position description instead.";
}

std::string debugger_stack_text(int32_t index) {
  if (nowscript < 0) return "Script debugger: no scripts";
  std::string text = script_state_description(index, 3);
  // 1200 pixels of 8-pixel characters: the beginning and "...".
  if (text.size() > 150) text = text.substr(0, 147) + "...";
  return text;
}

std::string debugger_vars_caption(int32_t index, int columns) {
  if (!valid_instance(index) || !scrat[index].scr) return "";
  const ScriptData& s = *scrat[index].scr;
  if (s.locals == 0) return "    Has no variables";
  if (s.args == unknown_arg_count)
    return "    " + std::to_string(s.locals) + " Local variables and args: (`+`/`-` scroll)";
  // locals counts the arguments too: 7 locals with 2 args read "2 Args, 5 Locals".
  std::string text = "    " + std::to_string(s.args) + " Args, " + std::to_string(s.locals - s.args) + " Locals";
  if (s.nonlocals > 0) text += "; excluding " + std::to_string(s.nonlocals) + " nonlocals:";
  else if (s.locals > 5 * columns) text += ": (`+`/`-` scroll)";
  return text;
}

std::vector<std::string> debugger_vars_lines(int32_t index, int w) {
  std::vector<std::string> lines;
  if (!valid_instance(index) || !scrat[index].scr) return lines;
  const ScriptFrame& f = scrat[index];
  const ScriptData& s = *f.scr;
  const int32_t width_chars = std::max(1, (w - 4) / 8);
  std::string line;
  auto add_item = [&](const std::string& item) {
    // An item wider than the page stands on a line of its own.
    if (!line.empty() && debugger_text_length(line) + debugger_text_length(item) > width_chars) {
      lines.push_back(line);
      line.clear();
    }
    line += item;
    const int32_t length = debugger_text_length(line);
    // Pads to the next multiple of 6 with at least one blank: a length of 14 gets 4 and a length
    // of 12 gets 6. Tags don't count, so the items line up on screen.
    line += std::string(size_t(6 - length % 6), ' ');
  };
  auto value_text = [](int32_t v) { return coloured(describe_handle(v, true), kUISpellDescription); };
  lines.push_back("Return value=" + value_text(f.ret));
  const int32_t args = s.args == unknown_arg_count ? 0 : s.args;
  for (int32_t v = 0; v < s.locals; ++v) {
    // Locals start on a new line after the arguments; with no arguments the line is still empty
    // and nothing is stored.
    if (v == args && !line.empty()) {
      lines.push_back(line);
      line.clear();
    }
    // The variables lie one after another on the heap from the start of the instance's own frame.
    const int32_t at = f.frames[0] + v;
    const int32_t value = at >= 0 && at <= script_heap_size ? heap[at] : 0;
    add_item(std::string(v == 0 && args > 0 ? "Args: " : "") + script_var_name(v, s).substr(0, 18) + "=" +
             value_text(value));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// There is no range test here: the caller has to pass an existing global, as draw_globals does.
std::string debugger_global_cell(int32_t global) {
  return std::to_string(global) + "=" +
         coloured(describe_handle(global_variables[size_t(global)], true), kUISpellDescription);
}

std::vector<std::string> debugger_strings_lines(int w) {
  std::vector<std::string> lines;
  const std::string on = "${KB" + std::to_string(nearest_palette_colour(master_palette, 0, 128, 0)) + "}";
  for (size_t i = 0; i < plotstrings.size(); ++i) {
    const std::string prefix = padded(std::to_string(i) + ":", 3);
    const std::string text = plotstrings[i].text.substr(0, 500);
    if (text.empty()) {
      lines.push_back(prefix);
      continue;
    }
    // A 320 pixel page leaves 37 characters beside a 3-character prefix. At least 1 is kept, since
    // with a room of 0 the loop below would never advance or end.
    const size_t room = size_t(std::max(1, w / 8 - int(prefix.size())));
    bool first = true;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = at;
      while (end < text.size() && end - at < room) {
        if (text[end++] == '\n') break;
      }
      const std::string piece = on + text.substr(at, end - at) + "${KB-1}";
      lines.push_back((first ? prefix : std::string(prefix.size(), ' ')) + piece);
      first = false;
      at = end;
    }
  }
  return lines;
}

std::string debugger_timer_line(int32_t i) {
  if (i < 0 || i >= script_timer_count) return "";
  const ScriptTimer& t = timers[size_t(i)];
  // The column widths 3, 6, 6, 6 and 4 match debugger_timers_header and have to change with it.
  std::string line = padded(std::to_string(i), 3);
  // A negative speed marks a stopped timer, and "Trigg" shows only during the tick it finished in.
  // The speed is printed as a positive number, negated in 64 bits because the lowest 32-bit value
  // has no positive counterpart.
  if (t.speed < 0) line += t.finish_tick == gameplay_tick_count ? "Trigg " : "Done  ";
  else line += padded(std::to_string(t.count), 6);
  line += padded(std::to_string(t.speed < 0 ? -int64_t(t.speed) : int64_t(t.speed)), 6);
  line += padded(std::to_string(t.flags), 6);
  line += padded(std::to_string(t.string), 4);
  if (t.trigger == timer_trigger_gameover) line += "Game Over";
  else if (t.trigger >= 0) line += scriptname(t.trigger);
  return line;
}
