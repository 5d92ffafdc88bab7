// The walk reads the interpreter's value stack, which holds per nesting
// level the parent's code position and argument number followed by the
// values evaluated so far. Corrupt code or an inconsistent stack must not
// make the debugger read outside either: every stack index is checked
// against the stack's bounds and every node against its script's code.
#include "debug/script_state_desc.h"

#include <algorithm>
#include <string>
#include <vector>

#include "script/script_data.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"

namespace {

// How many value words a level keeps above its parent's two saved words.
// A switch keeps its value and a flag once the value is in, and the last
// case value or block result beside them while it decides.
int32_t level_words(int32_t kind, int32_t id, int32_t k, bool innermost) {
  if (kind == tyFlow && id == flowswitch && k > 0) {
    if (!innermost) return 2;
    return k == 1 ? 1 : 3;
  }
  return k;
}

std::string join_values(const std::vector<int32_t>& values, size_t count, int32_t kind, int32_t id,
                        const ScriptData* scr) {
  std::string out;
  for (size_t i = 0; i < count && i < values.size(); ++i) {
    if (i) out += ",";
    const bool reference = i == 0 && ((kind == tyMath && id >= 16 && id <= 18) || (kind == tyFlow && id == flowfor));
    out += reference && scr ? script_var_ref_name(values[i], *scr) : std::to_string(values[i]);
  }
  return out;
}

void state_error(const std::string& what) {
  scripterr_filtered("script debugger failed to read script state: " + what, serrInfo);
}

struct Walk {
  std::string result;
  bool ended = false;   // corrupt data ended it
};

// Describes instance i, prepending to walk.result; pos is the index above
// the instance's top stack word and is moved below its outermost level.
// False when the stack could not be read.
bool describe_instance(int32_t i, bool topmost, int64_t& pos, Walk& walk) {
  const ScriptFrame& f = scrat[i];
  const ScriptData* scr = f.scr;
  if (!scr || !f.code) return true;
  const int64_t code_size = int64_t(scr->code.size());
  const int32_t* code = f.code;
  int32_t ptr = f.ptr, k = f.curargn, depth = f.depth;
  int32_t inner_kind = -1, inner_id = -1;
  bool innermost = true;
  for (;;) {
    if (ptr < 0 || int64_t(ptr) + 2 >= code_size) {
      state_error("stack garbage " + std::to_string(pos));
      return false;
    }
    const int32_t kind = code[ptr], id = code[ptr + 1];
    const bool leaf = kind == tyNumber || kind == tyGlobal || kind == tyLocal;
    const int32_t n = leaf ? 0 : code[ptr + 2];
    // The values of this level; the innermost level of a script has them
    // on the stack only while it evaluates, and a caller has handed its
    // arguments to the script it called.
    bool have_values = true;
    if (innermost && (f.state != stevaluating || (!topmost && kind == tyScript))) have_values = false;
    const int32_t words = have_values ? level_words(kind, id, k, innermost) : 0;
    if (pos - words < 0) {
      state_error("stack underflow " + std::to_string(pos - words));
      return false;
    }
    std::vector<int32_t> values;
    for (int64_t w = pos - words; w < pos; ++w) values.push_back(scrst.bottom[w]);
    pos -= words;

    std::string name = scriptcmdname(kind, id, scr);
    std::string piece;
    if (leaf) {
      if (innermost) walk.result = name;
    } else if (kind == tyFlow && id > 15) {
      walk.result = "CORRUPT SCRIPT DATA: flow " + std::to_string(id);
      walk.ended = true;
      return true;
    } else if (kind == tyMath && id > 25) {
      walk.result = "CORRUPT SCRIPT DATA: math " + std::to_string(id);
      walk.ended = true;
      return true;
    } else {
      if (kind == tyFlow && depth == 0) name = scriptname(f.id);
      const bool arg_form_flow =
          kind == tyFlow && (id == flowreturn || (id >= flowbreak && id <= flowexitreturn) || id == flowfor ||
                             (id == flowwhile && k > 0));
      const bool call_like = kind == tyMath || kind == tyFunction || kind == tyScript || kind == tyNonlocal;
      const bool waiting_form = (kind == tyFlow && id == flowwhile && k == 0) ||
                                (call_like && innermost &&
                                 ((k == 0 && (f.state == stwait || f.state == stdone || f.state == stevaluating)) ||
                                  !have_values));
      if (kind == tyFlow && id == flowif) {
        piece = name + (k > 0 && k < n ? "()" : "") + " ";
      } else if (kind == tyFlow && id == flowswitch) {
        if (k == 0) {
          piece = name + ": ";
        } else {
          piece = name + "(" + (values.empty() ? std::string() : std::to_string(values[0])) + ")";
          if (k + 1 == n) {
            piece += " else";
            if (walk.result.size() > 1) walk.result.erase(0, 2);
          } else if (k + 1 < n) {
            piece += inner_kind == tyFlow && inner_id == flowdo ? " case() " : " case: ";
          } else {
            piece += " ";
          }
        }
      } else if (waiting_form) {
        piece = name + " ";
      } else if (arg_form_flow || call_like) {
        const int32_t shown = kind == tyFlow && id == flowwhile ? 1 : kind == tyFlow && id == flowfor ? 4 : n;
        const size_t count = size_t(std::min(k, shown));
        piece = name + "(" + join_values(values, count, kind, id, scr);
        if (k >= shown) piece += ")";
        else if (count > 0) piece += ",";
      } else if (kind == tyFlow) {
        if (n == 0) piece = name + "() ";
        else if (f.state == ststart) piece = name + " ";
        else if (k < n) piece = n == 1 && k == 0 ? name + ": " : name + ":" + std::to_string(k + 1) + "/" + std::to_string(n) + " ";
        else piece = name + "() ";
      }
    }
    walk.result = piece + walk.result;
    inner_kind = kind;
    inner_id = id;
    innermost = false;
    if (depth <= 0) return true;
    // Out one level: the parent's position and argument number.
    if (pos - 2 < 0) {
      state_error("stack underflow " + std::to_string(pos - 2));
      return false;
    }
    k = scrst.bottom[pos - 1];
    ptr = scrst.bottom[pos - 2];
    pos -= 2;
    depth--;
  }
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

std::string script_state_description(int32_t index, int32_t mode) {
  if (mode == -1) mode = index != -1 ? 3 : 2;
  if (nowscript < 0) return "";
  if (mode == 3 && (index < 0 || index > nowscript)) return "";
  Walk walk;
  int64_t pos = scrst.top - scrst.bottom;
  for (int32_t i = nowscript; i >= 0; --i) {
    if (mode == 3 && i == index) walk.result.clear();
    if (!describe_instance(i, i == nowscript, pos, walk)) return trimmed(walk.result);
    if (walk.ended) return walk.result;
    if (mode == 3 && i == index) return trimmed(walk.result);
  }
  if (pos > 0) state_error("stack garbage " + std::to_string(pos));
  return trimmed(walk.result);
}

std::string script_debugger_call_chain(bool truncate, int error_level) {
  if (nowscript < 0 || !curvm.inst) return "(No scripts running)";
  std::string text = scriptname(curvm.inst->id);
  int32_t guard = 0;
  for (const ScriptInst* caller = curvm.inst->calledby; caller && guard < max_script_levels;
       caller = caller->calledby, ++guard)
    text = scriptname(caller->id) + " -> " + text;
  const size_t limit = error_level > 6 ? 50 : 120;
  if (truncate && text.size() > limit) text = " ..." + text.substr(text.size() - (limit - 4));
  return text;
}
