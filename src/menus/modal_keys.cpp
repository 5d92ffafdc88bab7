// Keys of small modal menus, and list menus placed in code.
#include "menus/modal_keys.h"

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"

namespace {
constexpr int kCancelKey = -9;
constexpr int kUpKey = -2;
constexpr int kDownKey = -3;
constexpr int kLeftAndRight = 3;
}  // namespace

bool enter_space_use_or_click(MenuState& state) {
  // The click is asked for only while mouse menus are on; the keys work either way.
  if (mouse_menus_on() && menu_click_on_cursor(state)) return true;
  return enter_space_or_use();
}

int32_t default_modal_keys(MenuState& state, int32_t cancel_value) {
  const MouseInfo* mouse = readmousestate();
  // The mask 3 covers button bits 1 and 2, so releasing either one counts. Without a mouse state
  // there is no outside click.
  const bool click_outside = mouse && (mouse->release & kLeftAndRight) &&
                             !rect_contains_point(state.rect, menu_mouse_pos());
  // Tested before the confirm, so cancel wins when both arrive in the same tick.
  if (keyval(kCancelKey) > 1 || click_outside) {
    state.active = 0;
    return cancel_value;
  }
  if (enter_space_use_or_click(state)) {
    state.active = 0;
    return state.pt;
  }
  handle_menu_cursor(state, kUpKey, kDownKey);
  return 0;
}

void position_list_menudef(MenuDef& menu, MenuState& state, XYPair pos, bool at_top,
                           bool compact) {
  // A pos of (0, 0) means that no place was given. If at_top is false too, the menu keeps the
  // anchors and alignment it came with.
  if (pos.x != 0 || pos.y != 0) {
    menu.anchor_horiz = menu.anchor_vert = 0;
    menu.align_horiz = menu.align_vert = 0;
    menu.keep_on_screen = -1;
    menu.offset = pos;
  } else if (at_top) {
    menu.anchor_vert = 0;
    menu.align_vert = 0;
  }
  menu.item_spacing = 1;
  menu.use_markup = -1;
  menu.no_border_sprite = -1;
  if (compact) {
    menu.text_align = 0;
    menu.border = -6;
    const MouseInfo* mouse = readmousestate();
    state.extra_click_buttons = mouse ? mouse->buttons : 0;
  }
  state.active = -1;
  // Comes last because it sets up the state from the menu, whose spacing, border and anchors must
  // be final by then.
  setup_menustate_for_menudef(state, menu);
}

bool modal_dialog_unanswerable() { return modal_waits_unattended(); }
