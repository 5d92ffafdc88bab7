// The key handling of small modal menus (prompts, pickers) and the
// placement of list menus built in code.
#pragma once
#include <cstdint>

#include "core/needs_menus.h"

struct MenuDef;

// A click on the cursor row (mouse menus on), or Enter, Space or Use.
bool enter_space_use_or_click(MenuState& state);
// Cancel, or a left or right release outside the menu's rows rectangle:
// state.active := 0 and cancel_value. A confirm: state.active := 0 and the
// cursor row. Otherwise the Up and Down keys move the cursor and 0 comes
// back (state.active stays set, which is how callers tell 0 from row 0).
int32_t default_modal_keys(MenuState& state, int32_t cancel_value);

// True when no one can answer a modal dialog: an automated run answers only
// through its replay, otherwise a person at a window does. The menus' and
// tools' name for modal_waits_unattended; their wait loops ask it every
// tick, since a replay can end while they are open.
bool modal_dialog_unanswerable();

// Places a code-built list menu at pos (top left, kept on the page), or,
// when pos is (0, 0) and at_top, at the top of the page; compact is the
// small look of pop-ups that the buttons held now can also confirm. The
// state is then made active and set up for the menu.
void position_list_menudef(MenuDef& menu, MenuState& state, XYPair pos, bool at_top,
                           bool compact);
