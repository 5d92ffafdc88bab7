/*
 * Runs a modal loop that draws one help text over a copy of the current page until the user leaves
 * it. Opening loads the text, keeps it both raw and expanded, and builds the slice tree; each tick
 * then feeds the keys to a live search or to the text editor, fits the scroll to the layout and
 * draws. The steps share one HelpViewerState, in which the cursor is a byte offset into the shown
 * text and line_y is the pixel row the loop keeps in view. An opened state has to be closed again,
 * because it holds its slice tree by plain pointers.
 */
#include "menus/help_viewer.h"
#include "menus/modal_keys.h"
#include "menus/needs_debug.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "backends/keyqueries.h"
#include "backends/quit_request.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "core/textcodes.h"
#include "gfx/blit.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/text.h"
#include "menus/text_entry.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/text_slice.h"
#include "storage/folders.h"

namespace {

constexpr int kCtrl = 29, kShift = 97, kF1 = 59, kF3 = 61, kF6 = 64, kS = 31, kR = 19, kE = 18, kG = 34,
              kLeftWin = 91, kRightWin = 92, kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81, kHome = 71,
              kEnd = 79;

// Works byte by byte and keeps the length, so an offset found in the lowered copy is valid in the
// original. The cast matters because tolower is undefined for negative char values.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Bit 1 of keyval stands for a new press and bit 0 for a key that is down, so a chord tests its
// modifier with held and its letter with fresh.
bool fresh(int scancode) { return (keyval(scancode) & 2) != 0; }
bool held(int scancode) { return (keyval(scancode) & 1) != 0; }

// Prints state.matches as it stands, so the highlighter must have counted first. The two lines are
// created together, so testing search_line covers count_line too.
void set_search_lines(HelpViewerState& state) {
  if (!state.search_line) return;
  if (state.search.empty()) {
    ChangeTextSlice(state.search_line, "Type to search", -2);
    ChangeTextSlice(state.count_line, "");
  } else {
    const int yellow = nearest_palette_colour(master_palette, 150, 150, 0);
    ChangeTextSlice(state.search_line, "Search: ${KB" + std::to_string(yellow) + "}" + state.search + "${KB-1}", -14);
    ChangeTextSlice(state.count_line, "Ctrl+S: next (" + std::to_string(state.matches) + " matches)");
  }
}

// The order matters: the cursor moves first, the highlighter then marks the match at that cursor
// and recounts, and the status lines print the new count. A failed search leaves the cursor alone
// and shows 0 matches.
void run_search(HelpViewerState& state, int step) {
  const int width = state.text ? std::max(state.text->Width, 8) : 300;
  advance_text_search(state.shown, state.search, state.cursor, step, state.line_y, width);
  // Without a text slice the highlighter still runs, just for the count it leaves in
  // state.matches.
  if (state.text)
    ChangeTextSlice(state.text, highlight_search_matches(state.shown, state.search, state.cursor, state.matches));
  else
    highlight_search_matches(state.shown, state.search, state.cursor, state.matches);
  set_search_lines(state);
}

// Nests root, outer, box, inner, scroll and text. The two status lines hang from outer instead of
// box, so they neither scroll with the text nor get clipped by the box.
void build_panel(HelpViewerState& state) {
  state.root = NewSliceByType(slContainer);
  state.root->Fill = 1;
  Slice* outer = NewSliceByType(slContainer, state.root);
  outer->Fill = 1;
  outer->PaddingTop = outer->PaddingLeft = outer->PaddingRight = outer->PaddingBottom = 4;
  state.box = NewSliceByType(slRectangle, outer);
  ChangeRectangleSlice(state.box, 1);
  state.box->Fill = 1;
  // Top and bottom padding add up to the 16 that the scroll code subtracts from the box height.
  // The right side gets its 8 pixels from inner's 4 and scroll's 4.
  state.box->PaddingTop = state.box->PaddingLeft = state.box->PaddingBottom = 8;
  state.box->Clip = 1;
  Slice* inner = NewSliceByType(slContainer, state.box);
  inner->Fill = 1;
  inner->PaddingRight = 4;
  Slice* scroll = NewSliceByType(slScroll, inner);
  scroll->Fill = 1;
  scroll->PaddingRight = 4;
  state.text = NewSliceByType(slText, scroll);
  state.text->Fill = 1;
  // Fills the width only. The height has to come from the wrapped text, because the scroll range
  // is worked out from it.
  state.text->FillMode = sliceFillHoriz;
  ChangeTextSlice(state.text, state.shown, -14, 0, 1);
  for (int i = 0; i < 2; ++i) {
    Slice* line = NewSliceByType(slText, outer);
    line->AlignVert = alignBottom;
    // The line's top is tied to the bottom of outer and raised 4 pixels, so the text straddles the
    // lower border of the box.
    line->AnchorVert = alignTop;
    line->Y = -4;
    line->X = i == 0 ? 3 : -3;
    if (i == 1) line->AlignHoriz = line->AnchorHoriz = alignRight;
    ChangeTextSlice(line, "", -2, -2, -2, boxlook[1].bgcol);
    (i == 0 ? state.search_line : state.count_line) = line;
  }
  set_search_lines(state);
}

}  // namespace

int search_step_key() {
  if (held(kCtrl) && fresh(kS)) return 1;
  if (held(kCtrl) && fresh(kR)) return -1;
  if (fresh(kF3) || ((held(kLeftWin) || held(kRightWin)) && fresh(kG))) return held(kShift) ? -1 : 1;
  return 0;
}

std::string highlight_search_matches(const std::string& text, const std::string& search, int32_t cursor,
                                     int32_t& count) {
  count = 0;
  // An empty search has to leave here: it would match at every position without moving forward,
  // and the loop below would not end.
  if (search.empty()) return text;
  const std::string ltext = lower(text), lsearch = lower(search);
  const int yellow = nearest_palette_colour(master_palette, 150, 150, 0);
  const std::string on = "${KB" + std::to_string(yellow) + "}", off = "${KB-1}";
  const std::string sel_on = "${K" + std::to_string(uilook[3]) + "}", sel_off = "${K-1}";
  std::string out;
  // Finds in the lowered copies but copies out of the original, so the case of the text survives.
  // Matches don't overlap: "aa" in "aaa" counts once, as the scan resumes at offset 2. The result
  // is longer than the input, so cursor offsets apply to the plain text and not to it.
  size_t at = 0;
  while (true) {
    const size_t hit = ltext.find(lsearch, at);
    if (hit == std::string::npos) break;
    ++count;
    out += text.substr(at, hit - at);
    const std::string match = text.substr(hit, search.size());
    if (static_cast<int32_t>(hit) == cursor) out += on + sel_on + match + sel_off + off;
    else out += on + match + off;
    at = hit + search.size();
  }
  return out + text.substr(at);
}

bool advance_text_search(const std::string& text, const std::string& query, int32_t& cursor, int step,
                         int32_t& line_y, int wrap_width) {
  if (query.empty() || text.empty()) return false;
  const std::string ltext = lower(text), lquery = lower(query);
  const int64_t n = static_cast<int64_t>(text.size());
  int64_t hit = -1;
  // For "abc" in "abcabc" with the cursor at 0, step 0 stays at 0 and step 1 searches from 1 and
  // finds 3. A further step 1 searches from 4, finds nothing and wraps to 0.
  if (step >= 0) {
    const int64_t from = std::clamp<int64_t>(int64_t(cursor) + step, 0, n);
    size_t f = ltext.find(lquery, static_cast<size_t>(from));
    if (f == std::string::npos) f = ltext.find(lquery);
    if (f != std::string::npos) hit = static_cast<int64_t>(f);
  } else {
    const int64_t from = int64_t(cursor) - 1;
    // rfind accepts a match starting at or before from. With the cursor at 0 nothing lies earlier,
    // so the search goes straight to the last match.
    size_t f = from >= 0 ? ltext.rfind(lquery, static_cast<size_t>(from)) : std::string::npos;
    if (f == std::string::npos) f = ltext.rfind(lquery);
    if (f != std::string::npos) hit = static_cast<int64_t>(f);
  }
  if (hit < 0) return false;
  cursor = static_cast<int32_t>(hit);
  // Without graphics the cursor still moves and line_y keeps its old value. The row is right only
  // if wrap_width equals the width the text is drawn at.
  if (graphics_layer_up()) {
    TextCharPos pos;
    find_text_char_position(pos, text, cursor, wrap_width, 0, false, -1);
    line_y = pos.y;
  }
  return true;
}

bool help_key_saveable(const std::string& key) {
  // The character test below accepts dots, so these names need their own check: "a.b" passes and
  // "a..b" does not.
  if (key.empty() || key == "." || key.find("..") != std::string::npos) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}


void help_viewer_open(HelpViewerState& state, const std::string& key) {
  // The reset drops the old pointers without deleting their slices, so a state that is still open
  // must be closed first.
  state = HelpViewerState{};
  state.key = key;
  bool found = false;
  state.loaded = load_help_file(key, found);
  // The raw text is kept beside the expanded one because editing starts from it. Expansion must
  // come before build_panel, which puts shown into the text slice.
  state.shown = state.loaded;
  expand_help_templates(state.shown, key);
  build_panel(state);
}

void help_viewer_close(HelpViewerState& state) {
  DeleteSlice(&state.root, 0);
  // These point into the tree just deleted, so they must not outlive it.
  state.text = state.box = state.search_line = state.count_line = nullptr;
}

bool help_viewer_input(HelpViewerState& state) {
  const bool cancel = game_cancel_key();
  // While reading, this branch takes every tick except a cancel with an empty search. Cancel
  // therefore works in two stages: the first clears the search, the next reaches the branch below
  // and closes the viewer.
  if (!state.editing && (!cancel || !state.search.empty())) {
    if (cancel) {
      state.search.clear();
      state.matches = 0;
      if (state.text) ChangeTextSlice(state.text, state.shown);
      set_search_lines(state);
    } else if (!held(kCtrl) && !held(kLeftWin) && !held(kRightWin)) {
      const std::string before = state.search;
      // Typing is read only with Ctrl and the Windows keys up, so the letter of a shortcut such as
      // Ctrl+S doesn't end up in the search.
      strgrabber(state.search, 60);
      // Step 0 lets a growing query stay on its match if it still fits. In "hex help", "he" sits
      // at 0, and adding "l" moves the cursor to 4.
      if (state.search != before) run_search(state, 0);
      else if (const int step = search_step_key()) run_search(state, step);
    } else if (const int step = search_step_key()) {
      run_search(state, step);
    }
  } else if (cancel) {
    // Entering edit mode sets shown to loaded, so a difference between them means there are edits
    // to ask about.
    if (!state.editing || state.shown == state.loaded) return true;
    // The prompt gets a close request of its own: one made while it asks
    // closes the viewer unsaved and stays for the caller; otherwise the
    // request from before the prompt is put back.
    const bool close_requested = getquitflag();
    setquitflag(false);
    const int answer = multichoice_prompt("Save changes to help for \"" + state.key + "\"?", {"Yes", "No"}, 0, -1);
    if (getquitflag()) return true;
    setquitflag(close_requested);
    if (answer == 0) {
      save_help_file(state.key, state.shown);
      return true;
    }
    // The prompt's cancel answer, -1, matches neither test, so the viewer stays open with the
    // edits intact.
    if (answer == 1) return true;
  }
  if (state.editing && held(kCtrl) && fresh(kS)) {
    std::string query;
    if (prompt_for_string(query, "Search", 40) && !query.empty()) {
      const std::string lt = lower(state.shown), lq = lower(query);
      // Starting one past the cursor lets a repeated search move on, and the cap keeps the start
      // within the text.
      size_t f = lt.find(lq, static_cast<size_t>(std::min<int64_t>(int64_t(state.cursor) + 1, int64_t(lt.size()))));
      if (f == std::string::npos) f = state.shown.find(query);
      if (f != std::string::npos) state.cursor = static_cast<int32_t>(f);
    }
  }
  if (!state.editing && held(kCtrl) && fresh(kE)) {
    const std::string dir = get_help_dir(state.key + ".txt");
    if (diriswriteable(dir)) {
      state.editing = true;
      // Editing works on the raw text, so that saving writes the templates themselves and not what
      // they expanded to.
      state.shown = state.loaded;
      state.cursor = std::max(0, state.cursor - 1);
      if (state.search_line) state.search_line->Visible = state.count_line->Visible = 0;
      if (state.box) {
        ChangeRectangleSlice(state.box, -1, -1);
        if (RectangleSliceData* dat = GetRectangleSliceData(state.box)) dat->style = -1;
      }
      if (state.text) ChangeTextSlice(state.text, state.shown);
    } else {
      pop_warning("Your \"" + dir + "\" folder is not writable. Try making a copy of it at \"" + desktop_dir +
                  "/qndhelp\"");
    }
  }
  // Opens a second viewer with its own state inside this one. The key test stops the help about
  // help from opening itself again and again.
  if (fresh(kF1) && state.key != "share_helphelp") show_help_viewer("share_helphelp");
  if (fresh(kF6) && state.root) edit_slice_tree(state.root, -1, "", false, false, nullptr);
  // In edit mode these keys belong to the text editor. The scroll may leave its range here, since
  // the loop clamps it later in the same tick.
  if (!state.editing) {
    if (sluggish_keyval(kUp, 30)) state.scroll -= 8;
    if (sluggish_keyval(kDown, 30)) state.scroll += 8;
    const int visible = state.box ? std::max(state.box->Height - 16, 0) : 0;
    // A page is 12 pixels short of the visible height, so some text stays in sight: a box 180 high
    // shows 164 and moves by 152.
    if (fresh(kPgUp)) state.scroll -= visible - 12;
    if (fresh(kPgDn)) state.scroll += visible - 12;
    if (fresh(kHome)) state.scroll = 0;
    // Larger than any real range yet far enough below the int32 limit that adding the wheel can't
    // overflow; the loop's clamp turns it into the end of the text.
    if (fresh(kEnd)) state.scroll = 1 << 30;
    if (const MouseInfo* mouse = readmousestate()) state.scroll += mouse->wheel_delta / 4;
  }
  return false;
}

void help_viewer_click_cursor(HelpViewerState& state) {
  const MouseInfo* mouse = readmousestate();
  // Acts on release, and a pointer that moved more than 9 counts as a drag. The slice's screen
  // position comes from the last layout pass, so the click is matched to the text as last drawn.
  if (!state.text || !mouse || !(mouse->release & 1) || mouse->drag_dist > 9) return;
  TextCharPos pos;
  find_text_char_at_point(pos, {mouse->x, mouse->y}, state.shown, std::max(state.text->Width, 8),
                          {state.text->ScreenX, state.text->ScreenY}, 0, false, true);
  state.cursor = pos.charnum;
}

void show_help_viewer(const std::string& helpkey) {
  HelpViewerState state;
  help_viewer_open(state, helpkey);
  push_gfxio_state();
  const int page = vpage;
  const int background = duplicate_page(page);
  const XYPair res = get_resolution();
  // The page's size rather than filling the screen's root slice: before a
  // game is loaded (the game browser's help) there is no root, and a
  // filling panel would have no size at all.
  state.root->Fill = 0;
  state.root->Width = res.x;
  state.root->Height = res.y;
  // The panel starts one screen height down and moves a fifteenth per tick. At height 200 that is
  // 13 pixels, so it arrives on the 16th tick.
  int offset = res.y;
  bool closing = false;
  while (true) {
    setwait(17);
    setkeys(true);
    if (!closing) offset = std::max(0, offset - res.y / 15);
    else offset += res.y / 15;
    if (closing && offset > res.y) break;
    state.root->Y = offset;
    if (state.editing && state.text) {
      // The click is handled before stredit, so keys typed in the same tick go in at the new
      // cursor.
      help_viewer_click_cursor(state);
      TextSliceData* dat = GetTextSliceData(state.text);
      const int lines = std::max(state.box->Height, 10) / 10 + 1;
      stredit(state.shown, state.cursor, 0x7FFFFFFF, lines, std::max(state.text->Width / 8, 1));
      // The slice is given the text only when it differs, which spares a new layout on ticks
      // without an edit.
      if (dat && dat->s != state.shown) ChangeTextSlice(state.text, state.shown);
      TextCharPos pos;
      find_text_char_position(pos, state.shown, state.cursor, std::max(state.text->Width, 8), 0, false, -1);
      state.line_y = pos.y;
    }
    // The first 24 ticks take no input. Once closing is set, the short circuit keeps input from
    // being read again.
    if (!closing && ++state.ticks >= 25 && help_viewer_input(state)) closing = true;
    // Nobody is left to close it: it closes as a cancel would, unsaved.
    if (!closing && modal_dialog_unanswerable()) closing = true;
    // Scroll within the text, keeping a known line in view.
    if (state.text && state.box) {
      // The heights read below must reflect this tick's text and panel size, so the layout is
      // refreshed first.
      RefreshSliceTreeScreenPos(state.root);
      const int visible = std::max(state.box->Height - 16, 0);
      const int range = std::max(0, state.text->Height - visible);
      // Keeps the line at least 20 pixels below the top and 30 above the bottom: with 164 visible
      // and line_y 300, the scroll stays within 166 to 280. The bounds are in order once visible
      // is 50 or more. A held mouse button suspends this.
      if (state.line_y >= 0) {
        MouseInfo* mouse = readmousestate();
        if (!mouse || !mouse->buttons)
          state.scroll = std::clamp(state.scroll, state.line_y + 30 - visible, std::max(state.line_y - 20, 0));
      }
      // Comes last so that the ends of the text win over the margins around the line.
      state.scroll = std::clamp(state.scroll, 0, range);
      state.text->Y = -state.scroll;
    }
    // The saved page is put back before each draw; otherwise the sliding panel would leave its
    // earlier positions on screen.
    if (background >= 0) copy_between_pages(background, page);
    DrawSlice(state.root, page);
    setvispage(page);
    autosnap_checkpoint();
    dowait();
  }
  pop_gfxio_state();
  if (background >= 0) free_page(background);
  help_viewer_close(state);
  setkeys();
}
