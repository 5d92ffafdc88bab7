/*
 * Writes keys, typed text and mouse state straight into the shared input state, one tick at a
 * time. input_tick clears every key, so input_hold has to come after it, and mouse_tick, which
 * calls input_tick, also wipes keys set before it.
 */
#include "menus/support_input.h"

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "support/backends_state_hooks.h"

void input_reset() {
  reset_input_state();
  reset_mouse_state();
  for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
  for (auto& k : real_input.kb.keys) k = 0;
  real_input.kb.inputtext.clear();
  textinput_enabled = 1;
}

void input_tick(std::initializer_list<int> pressed, const std::string& typed) {
  for (auto& k : real_input.kb.keys) k = 0;
  // 7 includes the low bit that input_hold sets alone.
  for (int sc : pressed) real_input.kb.keys[sc] = 7;
  real_input.kb.inputtext = typed;
}

void input_hold(std::initializer_list<int> held) {
  for (int sc : held) real_input.kb.keys[sc] = 1;
}

MouseInfo& test_mouse() { return *readmousestate(); }

void mouse_tick(int x, int y, int buttons, int released, int drag) {
  input_tick({});
  MouseInfo& m = test_mouse();
  m.active = 1;
  m.x = x;
  m.y = y;
  m.buttons = buttons;
  m.release = released;
  m.clicks = 0;
  m.drag_dist = drag;
  m.dragging = 0;
  m.wheel_delta = 0;
}
