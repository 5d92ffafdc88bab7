// The choice cursor of the text box on the map screen, moved by the map's
// main loop once the box's text is all printed.
#include "core/needs_backends.h"   // readmousestate
#include "core/needs_gamedata.h"   // get_general_reld_bool
#include "game/needs_menus.h"
#include "menus/menu_state.h"
#include "menus/textbox.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"

void update_textbox_choice_mouse() {
  usekey_cursor_sound(-2, -3);
  handle_menu_cursor(txt.choice_state, -2, -3);
  if (!get_general_reld_bool("/mouse/mouse_menus") || !txt.slices) return;
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  // The tint follows the pointer: off a choice, no choice is hovered.
  txt.choice_state.hover = -1;
  for (int i = 0; i < 2; ++i) {
    Slice* choice = LookupSlice(i ? SL_TEXTBOX_CHOICE1 : SL_TEXTBOX_CHOICE0, txt.slices);
    if (!choice || !SliceCollidePoint(choice, mouse->x, mouse->y)) continue;
    txt.choice_state.hover = i;
    if (mouse->clicks & 1) txt.choice_state.pt = i;
  }
}
