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
    emit_node(node);
    emit(straight_end, 0, 0);
    return ok_;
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
      case tyFlow: {
        if (id == flowif) {
          emit_node(arg_node(node, 0));
          const size_t to_else = out_.size();
          emit(straight_jump_if_zero, 0, -1);
          emit_node(arg_node(node, 1));
          emit(straight_pop, 0, -1);
          const size_t to_end = out_.size();
          emit(straight_jump, 0, 0);
          land_here(to_else);
          emit_node(arg_node(node, 2));
          emit(straight_pop, 0, -1);
          land_here(to_end);
        } else {
          for (int32_t i = 0; i < argc; ++i) {
            emit_node(arg_node(node, i));
            emit(straight_pop, 0, -1);
          }
        }
        emit(straight_number, 0, 1);
        return;
      }
      case tyMath: break;
      case tyFunction:
        // readglobal or stringlength (the marking let no other through).
        emit_node(arg_node(node, 0));
        for (int32_t i = 1; i < argc; ++i) {
          emit_node(arg_node(node, i));
          emit(straight_pop, 0, -1);
        }
        emit(id == 114 ? straight_read_global : straight_string_length, 0, 0);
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
    auto value_or_zero = [&](int32_t i) {
      if (i < argc) emit_node(arg_node(node, i));
      else emit(straight_number, 0, 1);
    };
    auto the_rest = [&] {
      for (int32_t i = 2; i < argc; ++i) {
        emit_node(arg_node(node, i));
        emit(straight_pop, 0, -1);
      }
    };
    if (id == 16 || id == 17 || id == 18) {
      // The reference is a constant the marking checked.
      const int32_t ref = c_[size_t(arg_node(node, 0)) + 1];
      value_or_zero(1);
      the_rest();
      const bool global = uint32_t(ref) <= 50000u;
      const int32_t op = id == 16 ? straight_set_global : id == 17 ? straight_inc_global : straight_dec_global;
      emit(global ? op : op + 1, global ? ref : -1 - ref, 0);
      return;
    }
    value_or_zero(0);
    value_or_zero(1);
    the_rest();
    emit(id, 0, -1);
  }

  const std::vector<int32_t>& c_;
  std::vector<StraightStep>& out_;
  size_t budget_;
  int32_t depth_ = 0;
  bool ok_ = true;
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
  // root, which is always entered.
  std::vector<uint8_t> seen(c.size(), 0);
  std::vector<int32_t> todo{0};
  seen[0] = 1;
  while (!todo.empty()) {
    const int32_t node = todo.back();
    todo.pop_back();
    const int32_t kind = c[size_t(node)];
    if (kind == tyNumber || kind == tyGlobal || kind == tyLocal || kind == tyNonlocal || kind <= 0) continue;
    const bool inside = node != 0 && flat(node);
    for (int32_t i = 0; i < c[size_t(node) + 2]; ++i) {
      const int32_t arg = c[size_t(node + 3 + i)];
      if (!inside && flat(arg)) compile(arg);
      if (!seen[size_t(arg)]) {
        seen[size_t(arg)] = 1;
        todo.push_back(arg);
      }
    }
  }
}
