// The full-screen multi-line text editor that slides up over the screen.
#include <algorithm>
#include <string>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "debug/modal_prompts.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/text_entry.h"
#include "menus/modal_keys.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/text_slice.h"
#include "storage/fileprompt.h"

namespace {

constexpr int kCancel = -9, kF1 = 59, kF2 = 60, kF3 = 61;
constexpr int kShownLines = 18;
constexpr int kGraceTicks = 25;
constexpr int kBelow = 200;
constexpr int kSlide = 20;

void set_padding(Slice* s, int pad) {
  s->PaddingTop = s->PaddingLeft = s->PaddingRight = s->PaddingBottom = pad;
}

}  // namespace

// Returns the edited text, or the initial one if the user declines the changes; nothing else tells
// the caller which. Without ask_to_keep, changes are kept unasked, and a quit request also returns
// the text as it stands.
std::string multiline_text_editor(const std::string& initial, const std::string& helpkey,
                                  bool ask_to_keep) {
  if (modal_waits_unattended()) return initial;
  const XYPair screen = get_resolution();
  Slice* root = NewSlice(nullptr);
  root->Width = screen.w;
  root->Height = screen.h;
  root->Y = kBelow;
  Slice* inner = NewSlice(root);
  inner->Fill = 1;
  set_padding(inner, 4);
  RectangleSliceData rect;
  rect.bgcol = -1;   // UI colour "Background"
  Slice* back = NewRectangleSlice(inner, rect);
  back->Fill = 1;
  set_padding(back, 8);
  TextSliceData dat;
  dat.wrap = -1;
  dat.line_limit = kShownLines;
  dat.show_insert = -1;
  Slice* view = NewTextSlice(back, dat);
  view->Fill = 1;

  std::string text = initial;
  int cursor = int(text.size());
  int grace = kGraceTicks;
  const int saved = duplicate_page(vpage);
  MenuState bar;
  // Each frame starts from the saved screen, so the sliding panel leaves no trail. The scrollbar
  // is filled in after the slice tree is laid out and drawn, from the text slice's current line
  // data.
  auto draw = [&] {
    Frame* src = vpage_frame(saved);
    Frame* dest = vpage_frame(vpage);
    if (src && dest) frame_draw(src, nullptr, 0, 0, false, dest);
    RefreshSliceTreeScreenPos(root);
    DrawSlice(root, vpage);
    TextSliceData* d = GetTextSliceData(view);
    bar.first = 0;
    bar.last = std::max(d->line_count - 1, 0);
    bar.top = d->first_line;
    bar.size = kShownLines - 1;
    draw_fullscreen_scrollbar(bar, 0, vpage);
    setvispage(vpage);
  };

  while (true) {
    setwait(30);
    setkeys(true);
    if (getquitflag() || modal_dialog_unanswerable()) break;
    // The layout has to be refreshed before the view's width is used for wrapping. On a screen 320
    // wide the paddings leave 296 pixels, which is 37 characters.
    RefreshSliceTreeScreenPos(root);
    const int wrap_chars = std::max(view->Width / 8, 1);
    const int cursor_line = stredit(text, cursor, 9999999, kShownLines, wrap_chars);
    ChangeTextSlice(view, text);
    TextSliceData* d = GetTextSliceData(view);
    d->insert = cursor;
    if (keyval(kCancel) > 1) {
      if (text != initial && ask_to_keep) {
        // Yes (0) keeps the text and No (1) restores the initial one. Escape gives -1, which
        // matches neither, so editing goes on.
        const int answer =
            multichoice_prompt("Keep changes to this text?", {"Yes", "No"}, 0, -1);
        if (answer == 1) {
          text = initial;
          break;
        }
        if (answer == 0) break;
      } else {
        break;
      }
    }
    // For the first 25 passes the function keys and scrolling wait, while typing and the cancel
    // key already work.
    if (grace == 0) {
      if (!helpkey.empty() && keyval(kF1) > 1) show_help_viewer(helpkey);
      if (keyval(kF2) > 1) export_string_to_file(text);
      if (keyval(kF3) > 1) {
        import_string_from_file(text);
        // The imported text may be shorter than the old one, so the cursor is pulled back inside
        // it.
        cursor = std::min(cursor, int(text.size()));
        ChangeTextSlice(view, text);
      }
      // The line count must be current before the scroll limits below are worked out from it.
      UpdateTextSliceLines(view);
      d = GetTextSliceData(view);
      int first = std::clamp(d->first_line, cursor_line - 16, std::max(cursor_line - 1, 0));
      first = std::clamp(first, 0, std::max(0, d->line_count - kShownLines));
      d->first_line = first;
    }
    grace = std::max(grace - 1, 0);
    root->Y = std::max(root->Y - kSlide, 0);
    draw();
    dowait();
  }
  // The text is already settled here; only the panel still slides away, and a quit request cuts
  // that short.
  while (root->Y <= kBelow && !getquitflag()) {
    setwait(17);
    root->Y += kSlide;
    draw();
    dowait();
  }
  setkeys(false);
  free_page(saved);
  DeleteSlice(&root, 0);
  return text;
}
