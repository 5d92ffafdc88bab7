// The stuck-script dialog: what the player sees after breaking into a
// script that never waits. The text (with the call chain) comes from the
// interrupt check; the choices are acted on there.
#include <string>
#include <vector>

#include "backends/interrupt.h"
#include "backends/keyqueries.h"
#include "backends/needs_menus.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "menus/needs_debug.h"

namespace {

constexpr int kUiText = 13;
constexpr int kTitleBoxStyle = 3;
constexpr int kF1 = 59;
constexpr int kCancel = -9;

void draw_stuck_script_dialog(const std::vector<std::string>& lines, MenuDef& menu,
                              MenuState& state) {
  Frame* dest = vpage_frame(vpage);
  if (!dest) return;
  frame_clear(dest, 0);
  centered_box(dest->w / 2, 12, dest->w - 10, 15, kTitleBoxStyle + 1, vpage);
  const std::string title = "A script is stuck";
  edgeprint(title, (dest->w - textwidth(title, 0)) / 2, 8, uilook[kUiText], vpage);
  // Text starts below the title box and takes 10 pixels a line, so the third line stands at 45.
  // The menu's offset is worked out from the same number of lines.
  int y = 25;
  for (const std::string& line : lines) {
    edgeprint(line, 8, y, uilook[kUiText], vpage);
    y += 10;
  }
  draw_menu(menu, state, vpage);
}

}  // namespace

StuckScriptChoice stuck_script_dialog(const std::vector<std::string>& lines) {
  MenuDef menu;
  // The order must match the values of StuckScriptChoice, because the chosen row number is cast
  // straight to it.
  for (const char* choice : {"Continue running", "Stop this script", "Stop all scripts",
                             "Exit game", "Enter script debugger"})
    append_menudef_item(menu, choice);
  menu.anchor_vert = 0;
  menu.align_vert = 0;
  menu.border = -4;
  menu.offset.y = stuck_script_menu_y(int32_t(lines.size()));
  MenuState state;
  state.active = -1;
  setup_menustate_for_menudef(state, menu);
  // Pairs with the pop after the loop, which both the answered and the unanswered path reach; a
  // return in between would leave the state pushed.
  push_gfxio_state();

  // Cancelling and having no one to answer both leave this value, so nothing is stopped unless the
  // player picks it.
  StuckScriptChoice choice = StuckScriptChoice::ContinueRunning;
  // The first frame is shown before any key is read, so that an automated
  // run's checkpoint holds the dialog.
  draw_stuck_script_dialog(lines, menu, state);
  setvispage(vpage);
  if (autotest_mode) write_checkpoint();
  // With no one to answer, the loop would never end, so the dialog is shown once and passed over.
  if (modal_dialog_unanswerable()) {
    debug("stuck_script_dialog: no one to answer; the scripts continue");
  } else {
    while (true) {
      setwait(55);
      setkeys(false);
      if (keyval(kCancel) > 1) break;
      if (keyval(kF1) > 1) show_help_viewer("game_script_interrupt");
      // Tested before the cursor moves, so the row taken is the one marked in the frame the player
      // last saw.
      if (enter_space_use_or_click(state)) {
        choice = StuckScriptChoice(state.pt);
        break;
      }
      handle_menu_cursor(state);
      draw_stuck_script_dialog(lines, menu, state);
      setvispage(vpage);
      autosnap_checkpoint();
      dowait();
    }
  }

  pop_gfxio_state();
  // Wipes the dialog off the page and shows the blank page, so it doesn't linger until something
  // else is drawn.
  if (Frame* page = vpage_frame(vpage)) frame_clear(page, 0);
  setvispage(vpage);
  return choice;
}
