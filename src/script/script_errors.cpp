// The script error reporter: threshold, ignore list, log lines, the cap on
// logged reports, the dialog; and the names that messages use.
#include "script/script_errors.h"
#include "script/script_errors_state.h"

#include <string>
#include <vector>

#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_game.h"
#include "core/needs_sliceedit.h"
#include "core/strutil.h"
#include "gamedata/needs_game.h"
#include "script/command_table.h"
#include "script/needs_debug.h"
#include "script/needs_menus.h"
#include "script/script_cache.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"

int32_t err_suppress_lvl = 0;
std::vector<int32_t> ignored_script_errors;

namespace script_errors_state {

ReporterState rs;

}  // namespace script_errors_state

using script_errors_state::rs;

namespace {

// A shown report that comes again and again (a script that errs on every
// pass of a loop) is written out this many times in a row; later repeats
// are only counted, and the count is written once a second and when the
// run of repeats ends.
constexpr int32_t kRepeatsWrittenInFull = 3;
constexpr double kRepeatCountInterval = 1.0;

// Without a display (no back end, or no pages to draw on) nobody sees a
// dialog: a shown report goes to the console instead.
bool dialogs_can_show() { return !headless && !gfxbackend.empty() && graphics_layer_up(); }

int32_t position_code() {
  if (!curvm.frame) return 0;
  return curvm.frame->id * 100000 + curvm.frame->ptr;
}

void run_dialog(const std::string& message, int level, Slice* slice) {
  // The time the dialog is open is charged to no script or command.
  const bool timing = script_timing_running;
  script_timing_stop();
  // The watchdog's deadline moves on by the time the report waits for an
  // answer, no more: a script that errs on every step must still be stopped
  // once it has run its own time.
  const double opened = pacing_now();
  rs.dialog_nesting++;
  std::string body = message;
  if (level == serrCorrupt) body = "Script data may be corrupt or unsupported:\n" + body;
  if (interpreter_active)
    body += "\n\n  Call chain (current script last):\n" + script_debugger_call_chain(false);
  if (curvm.frame) {
    ScriptSourcePos pos;
    if (script_srcpos_of_state(pos, *curvm.frame))
      body += "\n${K" + std::to_string(uilook[15]) + "}" + script_position_text(pos, 120, curvm.inst);
  }
  std::string title;
  const bool in = interpreter_active;
  if (level >= 4) title = in ? "Script Error!" : "Error!";
  else if (level >= 2) title = in ? "Script Warning" : "Warning";
  else if (level == 1) title = in ? "Script Diagnostic" : "Diagnostic";

  enum Action { IgnoreOnce, IgnorePerm, HideLevel, HideAll, StopScript, ShowSlice, Debugger };
  std::vector<std::string> choices;
  std::vector<Action> actions;
  auto add = [&](const std::string& text, Action a) {
    choices.push_back(text);
    actions.push_back(a);
  };
  add("Ignore once", IgnoreOnce);
  add("Ignore permanently", IgnorePerm);
  if (level < serrCorrupt) add("Hide all " + script_error_caption(level) + " messages", HideLevel);
  add("Hide all script errors", HideAll);
  if (in) add("Stop this script", StopScript);
  if (slice) add("Show this slice in the slice editor", ShowSlice);
  if (rs.dialog_nesting == 1)
    add(script_debugger_active() ? "Return to script debugger" : "Enter script debugger",
        Debugger);

  int choice;
  for (;;) {
    choice = script_error_dialog(title, body, choices);
    if (choice < 0 || size_t(choice) >= actions.size() || actions[size_t(choice)] != ShowSlice) break;
    // The slice editor opens on the game's whole tree with the slice
    // selected, and the report stays on screen. The tree is lent to the
    // editor, so panning there moves the editor's view, not the game.
    Slice* root = SliceTable.Root;
    edit_slice_tree(root, 0, "", false, false, slice);
  }
  if (choice == -2) {
    debugline("scripterr: quit requested");
    exitprogram(false, 0);
  } else if (choice >= 0 && size_t(choice) < actions.size()) {
    switch (actions[size_t(choice)]) {
      case IgnoreOnce:
      case ShowSlice: break;
      case IgnorePerm:
        if (curvm.frame) ignored_script_errors.push_back(position_code());
        ignored_script_errors.push_back(int32_t(strhash(message)));
        break;
      case HideLevel: err_suppress_lvl = level; break;
      case HideAll: err_suppress_lvl = serrCorrupt; break;
      case StopScript: killscriptthread(); break;
      case Debugger: script_debugger_break(); break;
    }
  }
  rs.dialog_nesting--;
  interrupt_check_state.next_check += pacing_now() - opened;
  if (timing) script_timing_resume();
}

}  // namespace

std::string script_error_caption(int level) {
  static const char* const captions[] = {"info", "warning", "suspicious arg", "out-of-range arg",
                                         "invalid call", "major error", "corrupt data", "bug"};
  return level >= 1 && level <= 8 ? captions[level - 1] : "";
}

bool is_ignored_script_error(const std::string& message) {
  const int32_t hash = int32_t(strhash(message));
  const int32_t code = position_code();
  for (int32_t v : ignored_script_errors)
    if ((curvm.frame && v == code) || v == hash) return true;
  return false;
}

void scripterr_filtered(const std::string& message, int level, Slice* slice) {
  if (level <= err_suppress_lvl) return;
  if (is_ignored_script_error(message)) {
    if (!rs.ignored_logged) {
      debugline("(One or more ignored script error/warning...)");
      rs.ignored_logged = true;
    }
    return;
  }
  scripterr(message, level, slice);
}

void log_script_error_repeats() {
  if (rs.repeats_unwritten == 0) return;
  debugline("(Last script error/warning repeated " + std::to_string(rs.repeats_unwritten) + " more times)");
  rs.repeats_unwritten = 0;
  rs.repeats_written_at = pacing_now();
}

void scripterr(const std::string& message, int level, Slice* slice) {
  const bool shown = level >= serrMajor || (level >= 2 && level <= 5 && gen.size() > 205 && gen[205]);
  std::string text = message + "\n    Call chain:  ";
  if (interpreter_active) text += script_debugger_call_chain(true, level);
  const bool repeat = text == rs.last_text && level == rs.last_level;
  if (shown && repeat && ++rs.shown_repeats >= kRepeatsWrittenInFull) {
    rs.repeats_unwritten++;
    if (pacing_now() - rs.repeats_written_at >= kRepeatCountInterval) log_script_error_repeats();
    // Someone at the keys still gets each report; with nobody to answer,
    // the dialog would only be dismissed again at once.
    if (dialogs_can_show() && !modal_waits_unattended()) run_dialog(message, level, slice);
    return;
  }
  if (!repeat) {
    log_script_error_repeats();
    rs.shown_repeats = 0;
  }
  if (!shown) {
    if (rs.error_count >= 200) {
      if (rs.error_count == 200) debugline("Ignoring further script errors");
      rs.error_count++;
      return;
    }
    if (text == rs.last_text) {
      if (!rs.repeat_logged) {
        debugline("(One or more repeats of last script error/warning...)");
        rs.repeat_logged = true;
      }
      return;
    }
  }
  if (text != rs.last_text) rs.repeat_logged = false;
  rs.last_text = text;
  rs.last_level = level;
  rs.repeats_written_at = pacing_now();
  debug("Scripterr(errlvl=" + std::to_string(level) + " " + script_error_caption(level) +
        "):  " + text);
  rs.ignored_logged = false;
  rs.error_count++;
  if (!shown) return;
  if (!dialogs_can_show()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return;
  }
  run_dialog(message, level, slice);
}

std::string interpreter_context_name() {
  if (!interpreter_active) {
    showerror_at("interpreter_context_name called outside interpreter", false, false);
    return "";
  }
  if (curvm.frame && curvm.frame->state == stdone && curvm.frame->code &&
      curvm.frame->code[curvm.frame->ptr] == tyFunction)
    return commandname(curvm.frame->code[curvm.frame->ptr + 1]) + ": ";
  return "";
}

std::string current_command_name() {
  if (interpreter_active && curvm.frame && curvm.frame->state == stdone && curvm.frame->code &&
      curvm.frame->code[curvm.frame->ptr] == tyFunction)
    return commandname(curvm.frame->code[curvm.frame->ptr + 1]);
  return "(no command)";
}

std::string scriptcmdname(int32_t kind, int32_t id, const ScriptData* script) {
  static const char* const flows[] = {"do", "begin", "end", "return", "if", "then", "else",
                                      "for", "", "", "while", "break", "continue", "exitscript",
                                      "exitreturn", "switch", "case"};
  switch (kind) {
    case tyNumber: return std::to_string(id);
    case tyFlow:
      if (id >= 0 && id <= 16 && flows[id][0]) return flows[id];
      debugline("scriptcmdname: bad flow " + std::to_string(id));
      return "unknown_flow" + std::to_string(id);
    case tyGlobal: return "global" + std::to_string(id);
    case tyLocal:
    case tyNonlocal:
      return script ? script_var_name(id, *script) : "local" + std::to_string(id);
    case tyMath: {
      const std::string name = math_operator_name(id);
      if (!name.empty()) return name;
      debugline("scriptcmdname: bad math " + std::to_string(id));
      return "unknown_math" + std::to_string(id);
    }
    case tyFunction: return commandname(id);
    case tyScript: return scriptname(id);
    default: return "";
  }
}

std::string script_lookup_local_name(int32_t var_id, const ScriptData& script) {
  if (var_id > 255) {
    // A nonlocal: local (id mod 256) of the script enclosing this one
    // id / 256 levels out, whose name table says what it is called.
    // Scripts nest at most max_nesting_depth deep: a deeper id is corrupt.
    if (var_id / 256 > max_nesting_depth) return "";
    const ScriptData* owner = &script;
    for (int32_t level = var_id / 256; level > 0; --level) {
      owner = owner->parent != 0 ? get_script_data(owner->parent) : nullptr;
      if (!owner) return "";
    }
    return script_lookup_local_name(var_id % 256, *owner);
  }
  if (var_id < 0 || var_id >= script.locals) {
    scripterr_filtered("SCRIPT_LOOKUP_LOCAL_NAME: illegal variable id " + std::to_string(var_id),
                       serrCorrupt);
    return "";
  }
  if (script.varnames_table == 0 || !script.code_loaded) return "";
  int32_t at = script.varnames_table;
  const int32_t size = int32_t(script.code.size());
  for (int32_t i = 0;; ++i) {
    if (at >= size) break;
    const int32_t length = script.code[size_t(at)];
    const int64_t words = length < 0 ? -1 : (int64_t(length) + 3) / 4;
    if (words < 0 || at + 1 + words > size) break;
    if (i == var_id) return read_string32(script.code.data() + at, size - at);
    at += 1 + int32_t(words);
  }
  scripterr_filtered("Script variable name table corrupt (too short)", serrCorrupt);
  return "(unknown)";
}

std::string script_var_name(int32_t var_id, const ScriptData& script) {
  const std::string declared = script_lookup_local_name(var_id, script);
  if (!declared.empty()) return declared;
  if (var_id > 255) return "nonlocal" + std::to_string(var_id / 256) + "_" + std::to_string(var_id % 256);
  if (script.args == unknown_arg_count) return "local" + std::to_string(var_id);
  if (var_id < script.args) return "arg" + std::to_string(var_id);
  return "var" + std::to_string(var_id - script.args);
}

std::string script_var_ref_name(int32_t reference, const ScriptData& script) {
  if (reference < 0) return script_var_name(-1 - reference, script);
  return "global" + std::to_string(reference);
}

int32_t script_node_srcpos(ScriptFrame& frame) {
  record_current_node();
  if (!frame.scr || !frame.scr->has_srcpos || !frame.code) return 0;
  const int32_t kind = frame.code[frame.ptr];
  if (kind != tyFlow && kind != tyMath && kind != tyFunction && kind != tyScript) return 0;
  return frame.code[frame.ptr + 3 + frame.code[frame.ptr + 2]];
}

