#include "script/straight_code.h"

#include <vector>

namespace {

// Writes the steps of one straight subtree; false when it would be longer
// than the budget or need more stack than the runner has (the tree walk
// then evaluates it).
class StraightCompiler {
 public:
  StraightCompiler(const ScriptData& s, std::vector<StraightStep>& out, size_t budget)
      : c_(s.code), out_(out), budget_(budget) {}

  bool subtree(int32_t node) {
    depth_ = 0;
    ok_ = true;
    callees_.clear();
    const size_t start = out_.size();
    if (c_[size_t(node)] == tyFlow) {
      emit_effect(node);
      emit(straight_end_zero, 0, 0);
    } else {
      emit_node(node);
      emit(straight_end, 0, 0);
    }
    if (ok_ && !callees_.empty()) {
      // The check of the callees goes first; jumps are relative and stay.
      std::vector<StraightStep> check{{straight_calls_check, int32_t(callees_.size())}};
      for (int32_t id : callees_) check.push_back({id, 0});
      if (out_.size() + check.size() > budget_) return false;
      out_.insert(out_.begin() + std::ptrdiff_t(start), check.begin(), check.end());
    }
    return ok_;
  }

  // The statements of a straight_body root, returns keeping the result.
  bool body() {
    depth_ = 0;
    ok_ = true;
    callees_.clear();
    for (int32_t i = 0; i < c_[2]; ++i) {
      const int32_t statement = arg_node(0, i);
      if (c_[size_t(statement)] == tyFlow && c_[size_t(statement) + 1] == flowreturn) {
        emit_node(arg_node(statement, 0));
        emit(straight_return, 0, -1);
      } else {
        emit_effect(statement);
      }
    }
    emit(straight_end_return, 0, 0);
    return ok_ && callees_.empty();
  }

 private:
  void emit(int32_t op, int32_t arg, int32_t stack_change) {
    if (out_.size() >= budget_) ok_ = false;
    if (!ok_) return;
    out_.push_back({op, arg});
    depth_ += stack_change;
    if (depth_ > straight_code_stack) ok_ = false;
  }
  // The distance for a jump at step `at` to land on the next step written.
  void land_here(size_t at) {
    if (ok_) out_[at].arg = int32_t(out_.size() - at - 1);
  }
  int32_t arg_node(int32_t node, int32_t i) const { return c_[size_t(node + 3 + i)]; }

  bool is_leaf(int32_t node) const {
    const int32_t kind = c_[size_t(node)];
    return kind == tyNumber || kind == tyLocal || kind == tyGlobal;
  }
  // The code of a variable operator's target: global or local, and its index.
  int32_t variable_step(int32_t node, int32_t global_op, int32_t& arg) const {
    // The reference is a constant the marking checked.
    const int32_t ref = c_[size_t(arg_node(node, 0)) + 1];
    const bool global = uint32_t(ref) <= 50000u;
    arg = global ? ref : -1 - ref;
    return global ? global_op : global_op + 1;
  }

  // Pushes the node's value.
  void emit_node(int32_t node) {
    if (!ok_) return;
    const int32_t kind = c_[size_t(node)], id = c_[size_t(node) + 1];
    // A leaf is two words long: it may end the code.
    switch (kind) {
      case tyNumber: emit(straight_number, id, 1); return;
      case tyLocal: emit(straight_local, id, 1); return;
      case tyGlobal: emit(straight_global, id, 1); return;
      default: break;
    }
    const int32_t argc = c_[size_t(node) + 2];
    switch (kind) {
      case tyFlow:
        // Blocks and ifs are worth 0.
        emit_effect(node);
        emit(straight_number, 0, 1);
        return;
      case tyMath: break;
      case tyFunction:
        // readglobal or stringlength (the marking let no other through).
        emit_node(arg_node(node, 0));
        for (int32_t i = 1; i < argc; ++i) emit_effect(arg_node(node, i));
        emit(id == 114 ? straight_read_global : straight_string_length, 0, 0);
        return;
      case tyScript:
        for (int32_t i = 0; i < argc; ++i) emit_node(arg_node(node, i));
        emit(straight_call, id, 1 - argc);
        emit(argc, int32_t(callees_.size()), 0);
        callees_.push_back(id);
        return;
      default:
        ok_ = false;
        return;
    }
    if (id == 20 || id == 21) {
      emit_node(arg_node(node, 0));
      const size_t to_end = out_.size();
      emit(id == 20 ? straight_and : straight_or, 0, 0);
      // Taken on, the left value goes and the right one comes.
      depth_ -= 1;
      emit_node(arg_node(node, 1));
      emit(straight_truth, 0, 0);
      land_here(to_end);
      return;
    }
    if (id == 16 || id == 17 || id == 18) {
      value_or_zero(node, 1);
      the_rest(node);
      int32_t arg = 0;
      const int32_t op = variable_step(
          node, id == 16 ? straight_set_global : id == 17 ? straight_inc_global : straight_dec_global, arg);
      emit(op, arg, 0);
      return;
    }
    if (argc == 2 && straight_op_fuses(id) && is_leaf(arg_node(node, 1))) {
      // The right value is read by the operator itself: nothing runs
      // between the two values.
      const int32_t right = arg_node(node, 1);
      const int32_t kind1 = c_[size_t(right)];
      emit_node(arg_node(node, 0));
      const int32_t base = kind1 == tyNumber ? straight_op_number
                           : kind1 == tyLocal ? straight_op_local
                                              : straight_op_global;
      emit(base + id, c_[size_t(right) + 1], 0);
      return;
    }
    value_or_zero(node, 0);
    value_or_zero(node, 1);
    the_rest(node);
    emit(id, 0, -1);
  }

  void value_or_zero(int32_t node, int32_t i) {
    if (i < c_[size_t(node) + 2]) emit_node(arg_node(node, i));
    else emit(straight_number, 0, 1);
  }
  // Arguments past the second: evaluated, their values unused.
  void the_rest(int32_t node) {
    for (int32_t i = 2; i < c_[size_t(node) + 2]; ++i) emit_effect(arg_node(node, i));
  }

  // The node's effects only, in the same order; its value is not pushed.
  void emit_effect(int32_t node) {
    if (!ok_) return;
    // Leaves have none.
    if (is_leaf(node)) return;
    const int32_t kind = c_[size_t(node)], id = c_[size_t(node) + 1], argc = c_[size_t(node) + 2];
    if (kind == tyFlow) {
      if (id == flowif) {
        emit_node(arg_node(node, 0));
        const size_t to_else = out_.size();
        emit(straight_jump_if_zero, 0, -1);
        emit_effect(arg_node(node, 1));
        const size_t to_end = out_.size();
        emit(straight_jump, 0, 0);
        land_here(to_else);
        emit_effect(arg_node(node, 2));
        land_here(to_end);
      } else {
        for (int32_t i = 0; i < argc; ++i) emit_effect(arg_node(node, i));
      }
      return;
    }
    if (kind == tyMath && (id == 16 || id == 17 || id == 18)) {
      int32_t arg = 0;
      if (id != 16 && argc == 2 && c_[size_t(arg_node(node, 1))] == tyNumber) {
        const int32_t op = variable_step(node, id == 17 ? straight_add_global_k : straight_sub_global_k, arg);
        emit(op, arg, 0);
        emit(c_[size_t(arg_node(node, 1)) + 1], 0, 0);
        return;
      }
      value_or_zero(node, 1);
      the_rest(node);
      const int32_t op = variable_step(
          node, id == 16 ? straight_store_global : id == 17 ? straight_add_global : straight_sub_global, arg);
      emit(op, arg, -1);
      return;
    }
    if (kind == tyMath && id != 20 && id != 21) {
      // The other operators cannot fail: only their arguments' effects count.
      for (int32_t i = 0; i < argc; ++i) emit_effect(arg_node(node, i));
      return;
    }
    // And, or (which decide whether their right side runs), readers whose
    // checks must be made, calls.
    emit_node(node);
    emit(straight_pop, 0, -1);
  }

  const std::vector<int32_t>& c_;
  std::vector<StraightStep>& out_;
  size_t budget_;
  int32_t depth_ = 0;
  bool ok_ = true;
  std::vector<int32_t> callees_;   // of the subtree being written, in order
};

}  // namespace

void compile_straight_code(ScriptData& s) {
  const std::vector<int32_t>& c = s.code;
  const std::vector<uint8_t>& h = s.straight_height;
  s.straight_code_at.assign(c.size(), -1);
  s.straight_code.clear();
  auto flat = [&](int32_t node) {
    return c[size_t(node)] != tyNumber && c[size_t(node)] != tyLocal && c[size_t(node)] != tyGlobal &&
           h[size_t(node)] != 0;
  };
  // Shared subtrees are written once for each use: the whole form stays
  // within a few times the code's size.
  const size_t budget = 4 * c.size() + 256;
  StraightCompiler compiler(s, s.straight_code, budget);
  auto compile = [&](int32_t node) {
    if (s.straight_code_at[size_t(node)] >= 0) return;
    const size_t start = s.straight_code.size();
    if (compiler.subtree(node)) {
      s.straight_code_at[size_t(node)] = int32_t(start);
    } else {
      s.straight_code.resize(start);
    }
  };
  // The subtrees the interpreter starts: the biggest straight ones, which
  // are arguments of nodes that are not straight themselves, or of the
  // root, which is always entered. A subtree with calls steps node by node
  // when a callee may not run in one go: the biggest subtrees without calls
  // inside it are written too.
  s.straight_body_code = -1;
  if (s.straight_body) {
    const size_t start = s.straight_code.size();
    if (compiler.body()) s.straight_body_code = int32_t(start);
    else s.straight_code.resize(start);
  }
  std::vector<uint8_t> seen(c.size(), 0);
  std::vector<int32_t> todo{0};
  seen[0] = 1;
  while (!todo.empty()) {
    const int32_t node = todo.back();
    todo.pop_back();
    const int32_t kind = c[size_t(node)];
    if (kind == tyNumber || kind == tyGlobal || kind == tyLocal || kind == tyNonlocal || kind <= 0) continue;
    const bool inside = node != 0 && flat(node);
    const bool with_calls = inside && (h[size_t(node)] & straight_calls);
    for (int32_t i = 0; i < c[size_t(node) + 2]; ++i) {
      const int32_t arg = c[size_t(node + 3 + i)];
      if (flat(arg) && (!inside || (with_calls && !(h[size_t(arg)] & straight_calls)))) compile(arg);
      if (!seen[size_t(arg)]) {
        seen[size_t(arg)] = 1;
        todo.push_back(arg);
      }
    }
  }
}
