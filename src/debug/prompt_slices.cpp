// The prompts built from slices: the sliding warning popup and the one-line
// text prompt.
#include <algorithm>
#include <string>

#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/slice_io.h"
#include "slices/types/text_slice.h"
#include "storage/folders.h"
#include "menus/modal_keys.h"

namespace {

constexpr int kCancel = -9, kUp = -2, kDown = -3, kF6 = 64;
constexpr int kAnyEnter = 120, kSpace = 57;
constexpr int kShownLines = 15;
constexpr int kGraceTicks = 15;
constexpr int kBelow = 200;

void copy_page(int from, int to) {
  Frame* src = vpage_frame(from);
  Frame* dest = vpage_frame(to);
  if (src && dest) frame_draw(src, nullptr, 0, 0, false, dest);
}

// Falls back to the resolution's height when the page has no frame.
int page_height(int page) {
  Frame* f = vpage_frame(page);
  return f ? f->h : get_resolution().h;
}

}  // namespace

// Slides a box of text in from below, lets the user scroll it, and slides it out when dismissed.
// The message is logged first, so it is recorded even when no one is there and nothing is drawn.
void pop_warning(const std::string& text) {
  debugline("pop_warning: " + text);
  if (modal_waits_unattended()) return;
  const XYPair screen = get_resolution();
  Slice* root = NewSlice(nullptr);
  root->Width = screen.w;
  root->Height = screen.h;
  Slice* box = NewSlice(root);
  box->AlignHoriz = box->AnchorHoriz = box->AlignVert = box->AnchorVert = 1;
  box->Width = std::min(screen.w, 280);
  box->Height = std::min(screen.h, 160);
  box->Y = kBelow;
  RectangleSliceData rect;
  rect.style = 2;
  Slice* frame = NewRectangleSlice(box, rect);
  frame->Fill = 1;
  frame->PaddingTop = frame->PaddingLeft = frame->PaddingRight = frame->PaddingBottom = 8;
  TextSliceData dat;
  dat.s = text;
  dat.wrap = -1;
  dat.line_limit = kShownLines;
  Slice* message = NewTextSlice(frame, dat);
  message->Fill = 1;

  // Drawing alternates between two pages, and one of them is vpage itself. That is why the end of
  // this function must restore vpage and must not free it.
  const int saved = duplicate_page(vpage);
  int drawpage = duplicate_page(vpage);
  int shownpage = vpage;
  MenuState bar;
  // Draws a frame, shows it, and then wipes the page that was on screen before with the saved
  // background. Without the wipe, the box's earlier position would remain in the next frame.
  auto draw = [&] {
    RefreshSliceTreeScreenPos(root);
    UpdateTextSliceLines(message);
    TextSliceData* d = GetTextSliceData(message);
    DrawSlice(root, drawpage);
    bar.first = 0;
    bar.last = std::max(d->line_count - 1, 0);
    bar.top = d->first_line;
    bar.size = kShownLines - 1;
    draw_fullscreen_scrollbar(bar, 0, drawpage);
    std::swap(drawpage, shownpage);
    setvispage(shownpage);
    copy_page(saved, drawpage);
  };
  // A page 200 high gives 13 pixels a tick, so the box needs 16 ticks to rise from 200 to 0. The
  // minimum of 1 keeps both slides from running for ever on a very low page.
  const int step = std::max(page_height(vpage) / 15, 1);
  for (int tick = 0;; ++tick) {
    setwait(17);
    setkeys(false);
    if (getquitflag() || modal_dialog_unanswerable()) break;
    // Keys and clicks are ignored for the first 15 ticks, so a press made as the popup appears
    // does not close it unread.
    if (tick >= kGraceTicks) {
      MouseInfo* mouse = readmousestate();
      const bool click = mouse && (mouse->release & 3);
      if (keyval(-6) > 1 || keyval(kAnyEnter) > 1 || keyval(kSpace) > 1 || keyval(kCancel) > 1 ||
          click) {
        // Nothing under the popup may see the click that closed it.
        if (mouse) {
          mouse->release &= ~3;
          mouse->clicks &= ~3;
        }
        break;
      }
      TextSliceData* d = GetTextSliceData(message);
      // The last allowed first line leaves the window full: 20 lines give 5, and 15 or fewer give
      // 0, which means no scrolling.
      const int max_first = std::max(0, d->line_count - kShownLines);
      if (keyval(kUp) > 1) d->first_line = std::max(d->first_line - 1, 0);
      if (keyval(kDown) > 1) d->first_line = std::min(d->first_line + 1, max_first);
    }
    box->Y = std::max(box->Y - step, 0);
    draw();
    dowait();
  }
  // Runs until the box has passed its starting offset; a quit request skips the rest of the slide.
  while (box->Y <= kBelow && !getquitflag()) {
    setwait(17);
    box->Y += step;
    draw();
    dowait();
  }
  // The screen shown last is the drawing page: put back what was there.
  copy_page(saved, vpage);
  // vpage must be on display before the pages are freed, since the page shown until now may be one
  // of them.
  setvispage(vpage);
  free_page(saved);
  if (drawpage != vpage) free_page(drawpage);
  if (shownpage != vpage) free_page(shownpage);
  DeleteSlice(&root, 0);
}

// Edits a copy of the text in a one-line box. The caller's text changes only when Enter confirms;
// every other way out returns false and leaves it alone.
bool prompt_for_string(std::string& text, const std::string& prompt, int max_length) {
  if (modal_waits_unattended()) {
    debugline("prompt_for_string: no one to answer \"" + prompt + "\"; cancelled");
    return false;
  }
  Slice* root = NewSlice(nullptr);
  const std::string file = finddatafile("prompt_for_string.slice", false);
  // If the layout file is not found, root stays bare and the lookups below run on it all the same.
  if (!file.empty()) sliceloadfromfile(root, file);
  Slice* caption = LookupSliceSafe(SL_EDITOR_PROMPT_FOR_STRING_CAPTION, root, slText);
  Slice* field = LookupSliceSafe(SL_EDITOR_PROMPT_FOR_STRING_TEXT, root, slText);
  ChangeTextSlice(caption, prompt);
  std::string editing = text;
  ChangeTextSlice(field, editing);

  const int saved = duplicate_page(vpage);
  bool confirmed = false;
  while (true) {
    setwait(40);
    setkeys(true);
    if (getquitflag() || modal_dialog_unanswerable()) break;
    const int screen_w = get_resolution().w;
    // The box grows with the text, 8 pixels a character plus 58, from at least 300 up to the
    // screen width: 10 characters stay at 300 and 40 need 378.
    root->Width = std::min(std::max(int(editing.size()) * 8 + 58, 300), screen_w);
    if (keyval(kF6) > 1) {
      edit_slice_tree(root, -1, "prompt_for_string.slice", false, true, nullptr);
      // The slice editor may have replaced or deleted these slices, so the old pointers cannot be
      // kept.
      caption = LookupSliceSafe(SL_EDITOR_PROMPT_FOR_STRING_CAPTION, root, slText);
      field = LookupSliceSafe(SL_EDITOR_PROMPT_FOR_STRING_TEXT, root, slText);
    }
    if (keyval(kCancel) > 1) break;
    if (keyval(kAnyEnter) > 1) {
      // Enter is tested before this pass's typing is taken, so the result is what the field was
      // last given.
      text = GetTextSliceData(field)->s;
      confirmed = true;
      break;
    }
    strgrabber(editing, max_length);
    ChangeTextSlice(field, editing);
    copy_page(saved, vpage);
    DrawSlice(root, vpage);
    setvispage(vpage);
    dowait();
  }
  // One more poll moves past the key that ended the prompt before the caller looks at the keys.
  setkeys(false);
  copy_page(saved, vpage);
  free_page(saved);
  DeleteSlice(&root, 0);
  return confirmed;
}
