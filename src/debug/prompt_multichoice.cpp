// The multiple-choice prompt: a question in a box and a small menu of
// answers over the current screen.
#include <algorithm>
#include <string>
#include <vector>

#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "debug/checkpoint.h"
#include "debug/modal_prompts.h"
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
#include "storage/folders.h"

namespace {

constexpr int kUiMenuItem = 1;
constexpr int kF1 = 59;
// Puts an object's end edge on the page's end edge (see resolve_rel_coord).
constexpr int32_t kRelEndAligned = 80800000;

// Loads the help text just to learn whether it was found; the text itself is dropped.
bool help_exists(const std::string& helpkey) {
  if (helpkey.empty()) return false;
  bool found = false;
  load_help_file(helpkey, found);
  return found;
}

void copy_page(int from, int to) {
  Frame* src = vpage_frame(from);
  Frame* dest = vpage_frame(to);
  if (src && dest) frame_draw(src, nullptr, 0, 0, false, dest);
}

}  // namespace

// Runs its own input and drawing loop over a snapshot of the screen and returns the 0-based index
// of the chosen answer, or escval when the prompt ends without one. The screen is put back before
// returning.
int multichoice_prompt(const std::string& question, const std::vector<std::string>& choices,
                       int default_choice, int escval, const std::string& helpkey,
                       const std::string& extra_message, XYPair position, bool mouse_driven) {
  // Nothing to choose from, or nobody to choose: the answer is "cancelled".
  if (choices.empty()) return escval;
  if (modal_dialog_unanswerable()) {
    debug("multichoice_prompt: no one to answer \"" + question + "\"; cancelled");
    return escval;
  }

  MenuDef menu;
  MenuState state;
  const XYPair res = get_resolution();
  // Choices are cut to what fits at 8 pixels a character with two to spare: 38 characters on a
  // page 320 wide, and never fewer than one.
  const size_t row_chars = size_t(std::max(res.w / 8 - 2, 1));
  for (const std::string& choice : choices) append_menudef_item(menu, choice.substr(0, row_chars));
  // The position 0,0 means "not placed", so a prompt asked for at exactly that corner gets the
  // centred layout.
  const bool placed = position.x != 0 || position.y != 0;
  if (placed) {
    position_list_menudef(menu, state, position, false, mouse_driven);
  } else if (!question.empty()) {
    menu.anchor_vert = 0;
    menu.align_vert = 0;
  }
  state.active = -1;
  setup_menustate_for_menudef(state, menu);
  // An out-of-range default moves to the nearest choice. The early return for an empty list keeps
  // the upper bound from falling below 0.
  state.pt = std::clamp(default_choice, 0, int(choices.size()) - 1);
  correct_menu_state(state);

  // holdpage keeps the screen as it was; it is the clean background of every frame and what is
  // restored at the end.
  const int holdpage = duplicate_page(vpage);
  push_gfxio_state();
  const int drawpage = duplicate_page(vpage);
  // Looked up once before the loop, so the help file is not loaded on every frame.
  const bool help_hint = help_exists(helpkey);

  int result = escval;
  while (true) {
    setwait(55);
    setkeys(false);
    if (getquitflag() || modal_dialog_unanswerable()) break;
    if (!helpkey.empty() && keyval(kF1) > 1) show_help_viewer(helpkey);
    const int chosen = default_modal_keys(state, escval);
    // default_modal_keys ends the prompt by clearing state.active. Leaving by the quit check above
    // keeps result at escval.
    if (!state.active) {
      result = chosen;
      break;
    }

    copy_page(holdpage, drawpage);
    if (!question.empty()) {
      int text_y;
      // A placed menu has its question at the other end of the page: at the top when position.y is
      // 60 or more, otherwise near the bottom. Unplaced, the question moves up by 5 pixels per
      // choice and 5 more, so two choices put it 15 above the centre.
      if (placed) text_y = position.y > 59 ? 7 : kRelEndAligned - 25;
      else text_y = rel_centre - (5 + 5 * int(choices.size()));
      const int below = bare_textbox_fullwidth(question, -1, drawpage, text_y);
      // The menu hangs from the value the text box returned, so the question has to be drawn
      // before the menu.
      if (!placed) menu.offset.y = below - 3;
    }
    draw_menu(menu, state, drawpage);
    if (Frame* dest = vpage_frame(drawpage)) {
      if (help_hint) {
        const std::string hint = "F1 Help";
        const XYPair size = textsize(hint, 999999, 1);
        edgeprint(hint, dest->w - size.w, dest->h - size.h, uilook[kUiMenuItem], drawpage);
      }
      if (!extra_message.empty()) {
        const XYPair size = textsize(extra_message, 999999, 0);
        draw_text_on_box(extra_message, 0, dest->h - size.h, uilook[kUiMenuItem], drawpage);
      }
    }
    setvispage(drawpage);
    autosnap_checkpoint();
    dowait();
  }

  pop_gfxio_state();
  copy_page(holdpage, vpage);
  free_page(drawpage);
  free_page(holdpage);
  return result;
}

int multichoice_prompt_at_mouse(const std::string& question,
                                const std::vector<std::string>& choices, int default_choice,
                                int escval, const std::string& helpkey,
                                const std::string& extra_message) {
  const MouseInfo* mouse = readmousestate();
  // A held, released or clicked button means the mouse led here, so the menu opens at the pointer;
  // otherwise it is centred.
  if (mouse && (mouse->buttons != 0 || mouse->release != 0 || mouse->clicks != 0))
    return multichoice_prompt(question, choices, default_choice, escval, helpkey, extra_message,
                              XYPair{mouse->x, mouse->y}, true);
  return multichoice_prompt(question, choices, default_choice, escval, helpkey, extra_message,
                            XYPair{}, false);
}
