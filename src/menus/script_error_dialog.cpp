// The script error dialog: the report's title, its text (with the call
// chain and the source excerpt) and the menu of what to do about it, over a
// blank page until the player chooses.
#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/blit.h"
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
#include "script/needs_menus.h"

namespace {

constexpr int kUiText = 13;
constexpr int kTitleBoxStyle = 3;
constexpr int kF1 = 59;
constexpr int kMenuRowHeight = 10;

void draw_dialog(const std::string& title, const std::string& body, MenuDef& menu,
                 MenuState& state, int page) {
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  frame_clear(dest, 0);
  centered_box(dest->w / 2, 12, dest->w - 10, 15, kTitleBoxStyle + 1, page);
  const int title_w = textwidth(title, 0);
  edgeprint(title, (dest->w - title_w) / 2, 8, uilook[kUiText], page);
  const int below = bare_textbox(body, -1, page, 30, dest->w - 20);
  // The menu follows the text, but a long report never pushes it off the page.
  const int menu_h = kMenuRowHeight * int(menu.items.size()) + 8;
  menu.offset.y = std::max(0, std::min(below + 2, dest->h - menu_h));
  draw_menu(menu, state, page);
}

}  // namespace

int script_error_dialog(const std::string& title, const std::string& body,
                        const std::vector<std::string>& choices) {
  if (choices.empty()) return -1;
  MenuDef menu;
  MenuState state;
  for (const std::string& choice : choices) append_menudef_item(menu, choice);
  menu.anchor_vert = 0;
  menu.align_vert = 0;
  state.active = -1;
  setup_menustate_for_menudef(state, menu);
  state.pt = 0;
  correct_menu_state(state);

  const int holdpage = duplicate_page(vpage);
  push_gfxio_state();
  const int drawpage = duplicate_page(vpage);

  int result = -1;
  // The first frame is drawn and shown before anything else, so that an
  // automated run's checkpoint holds the report.
  draw_dialog(title, body, menu, state, drawpage);
  setvispage(drawpage);
  if (autotest_mode) write_checkpoint();
  if (modal_dialog_unanswerable()) {
    debug("script_error_dialog: no one to answer \"" + title + "\"; ignored once");
  } else {
    while (true) {
      setwait(55);
      setkeys(false);
      if (getquitflag()) {
        result = -2;
        break;
      }
      // The replay that was running when the dialog opened has ended.
      if (modal_dialog_unanswerable()) {
        debug("script_error_dialog: the replay has ended; \"" + title + "\" ignored once");
        break;
      }
      if (keyval(kF1) > 1) show_help_viewer("game_scripterr");
      const int chosen = default_modal_keys(state, -1);
      if (!state.active) {
        result = chosen;
        break;
      }
      draw_dialog(title, body, menu, state, drawpage);
      setvispage(drawpage);
      dowait();
    }
  }

  pop_gfxio_state();
  if (Frame* src = vpage_frame(holdpage))
    if (Frame* dest = vpage_frame(vpage)) frame_draw(src, nullptr, 0, 0, false, dest);
  if (drawpage >= 0) free_page(drawpage);
  if (holdpage >= 0) free_page(holdpage);
  return result;
}
