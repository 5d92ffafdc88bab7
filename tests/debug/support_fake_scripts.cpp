/*
 * Sets up running scripts by hand, from code given in memory, for tests of the script tools. The
 * constructor clears the shared interpreter state, add stacks one script frame at a time, and push
 * puts words on the script stack. The destructor clears the state again.
 */
#include "debug/support_fake_scripts.h"

#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "support/script_state_hooks.h"

FakeScripts::FakeScripts() {
  reset_script_stack_state();
  reset_script_error_state();
  clear_script_names();
  interpreter_setup();
}

// data_ is destroyed only after this body has run, so the frames pointing into its records are
// dropped first.
FakeScripts::~FakeScripts() {
  // Nothing of these records may reach the script cache's release.
  reset_script_stack_state();
  clear_script_names();
  reset_script_error_state();
}

int32_t FakeScripts::add(std::vector<int32_t> code, int32_t ptr, int32_t k, int32_t depth, int32_t state, int32_t id,
                         const std::string& name) {
  auto d = std::make_unique<ScriptData>();
  d->id = id;
  d->code = std::move(code);
  d->code_loaded = true;
  d->code_size = int32_t(d->code.size());
  // Each call adds a frame above the last, so callers must be added before the scripts they call.
  const int32_t i = ++nowscript;
  scrat[i] = ScriptFrame{};
  scrat[i].scr = d.get();
  scrat[i].code = d->code.data();
  scrat[i].ptr = ptr;
  scrat[i].curargn = k;
  scrat[i].depth = depth;
  scrat[i].state = state;
  scrat[i].id = id;
  // The base is the stack depth at this moment, so words meant to lie above it must be pushed
  // after add.
  scrat[i].stackbase = scrst_depth();
  scriptinsts[i] = ScriptInst{};
  scriptinsts[i].scr = d.get();
  scriptinsts[i].id = id;
  scriptinsts[i].has_run = true;
  if (i > 0) scriptinsts[i].calledby = &scriptinsts[i - 1];
  if (!name.empty()) script_names.push_back({id, name});
  // Moving the unique_ptr leaves the record at its address, so the pointers stored above stay
  // valid.
  data_.push_back(std::move(d));
  curvm.set_cur_script();
  return i;
}

void FakeScripts::push(std::initializer_list<int32_t> words) {
  for (int32_t w : words) scrst_push(w);
}
