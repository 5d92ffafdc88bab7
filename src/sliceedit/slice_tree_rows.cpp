/*
 * Turns the slice tree into the rows of the editor's menu, draws them with their icons, and finds
 * the slices under the mouse. slice_editor_refresh rebuilds state.lines, and
 * slice_editor_draw_rows then reads those lines and stores each measured caption width in them.
 * Lines hold plain slice pointers, so a refresh has to come between deleting a slice and the next
 * drawing or hover test. Icons come from sheets loaded once into the state; a sheet that is not
 * loaded just leaves its icons out.
 */
#include "sliceedit/slice_tree_rows.h"

#include <algorithm>
#include <cmath>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/paths.h"
#include "core/textcodes.h"
#include "core/typedarray.h"
#include "game/static_tables.h"
#include "gfx/blit.h"
#include "gfx/colormatch.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/sprite_lumps.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"
#include "sliceedit/slice_editor.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_search.h"
#include "slices/types/grid_slice.h"
#include "slices/types/panel_slice.h"
#include "storage/folders.h"

namespace {

constexpr int kUiText = 13;
constexpr int kUiSpellDesc = 15;
constexpr int kUiSelectedDisabled = 5;
constexpr int kUiSelectedDisabledFlash = 6;
// Both the size at which the sheets are cut into cells and the distance from one icon to the next.
constexpr int kCellWidth = 9, kCellHeight = 8;
constexpr int kCtrl = 29;

const char* const icon_files[5] = {
    "icons/slice_types_8x8.bmp", "icons/slice_fill_modes_8x8.bmp",
    "icons/slice_cover_modes_8x8.bmp", "icons/slice_blend_modes_8x8.bmp",
    "icons/slice_other_8x8.bmp"};
// In the same order as icon_files; the sheet number of a SliceRowIcon indexes both, and the icon
// lists in the state as well. A count must match its image, as it decides how many cell pointers
// are stored.
const int icon_cells[5] = {14, 3, 4, 3, 6};

std::string colour_code(int colour) { return "${K" + std::to_string(colour) + "}"; }

bool has_extra(Slice* slice) { return slice->Extra && array_length(slice->Extra) > 0; }

// True guarantees that slicedrawopts gives a result for this slice, which slice_row_icons relies
// on when it reads the options without a test of its own.
bool blending_on(Slice* slice) {
  if (slice->SliceType != slSprite && slice->SliceType != slMap) return false;
  const DrawOptions* opts = slicedrawopts(slice, false);
  return opts && opts->with_blending;
}

// Shows at most five values: 1 to 7 give "Extra=[1 2 3 4 5 ...]", while 1 and 2 give "Extra=[1 2]"
// with the trailing space trimmed. The array must exist, which callers check with has_extra.
std::string extra_tooltip(Slice* slice) {
  const int n = array_length(slice->Extra);
  const int32_t* values = static_cast<const int32_t*>(slice->Extra);
  std::string text;
  for (int i = 0; i < std::min(n, 5); ++i) text += std::to_string(values[i]) + " ";
  if (n > 5) text += "...";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return "Extra=[" + text + "]";
}

// Gives null for a missing slice, a missing context and a context of another kind alike, so
// callers need a single test.
SliceCollectionContext* collection_context_of(Slice* slice) {
  return slice ? dynamic_cast<SliceCollectionContext*>(slice->Context) : nullptr;
}

}  // namespace

// ---- Rows ------------------------------------------------------------------------

void slice_editor_refresh(SliceEditState& state, Slice* root, Slice*& target) {
  // The rows are rebuilt from nothing, which also forgets the cached caption widths. The cursor is
  // not reset, so without a target it stays at the same row number.
  state.lines.clear();
  if (target) {
    // Opens every collapsed ancestor of the target, since a slice below a collapsed one gets no
    // row and the cursor could not be put on it.
    for (Slice* up = target->Parent; up; up = up->Parent) up->EditorHideChildren = 0;
  }
  state.lines.push_back(
      SliceEditLine{state.nested ? "Previous Editor" : "Exit Editor", nullptr, slEditLineExit});
  if (!state.collection_file.empty()) {
    state.lines.push_back(SliceEditLine{
        "Editing " + std::string(state.unchanged ? "" : "instance of ") +
            simplify_relative_path(state.collection_file),
        nullptr, slEditLineFile});
  }
  // Searches upwards for the nearest collection context and stops there. The name row appears when
  // that context sits on the root itself, not when it belongs to a slice further up.
  for (Slice* up = root; up; up = up->Parent) {
    if (SliceCollectionContext* ctx = collection_context_of(up)) {
      if (up == root)
        state.lines.push_back(
            SliceEditLine{"Name: " + ctx->collection_name, nullptr, slEditLineName});
      break;
    }
  }
  state.lines.push_back(SliceEditLine{"Settings/tools (F8)...", nullptr, slEditLineSettings});
  int depth = 0;
  // With show_root off, the root is passed as the hidden slice: it gets no row, but its children
  // are still listed.
  if (root) slice_editor_add_lines(state, depth, root, root, state.show_root ? nullptr : root);
  state.state.first = 0;
  state.state.last = static_cast<int32_t>(state.lines.size()) - 1;
  if (target) {
    for (size_t i = 0; i < state.lines.size(); ++i) {
      if (state.lines[i].slice == target) {
        state.state.pt = static_cast<int32_t>(i);
        // The target is cleared once its row is found. If it has no row, for example because it is
        // the hidden root, it stays set for a later refresh.
        target = nullptr;
        break;
      }
    }
  }
  // The list may have become shorter than the old cursor position, so cursor and scrolling are
  // brought back into range last, when the row count is known.
  correct_menu_state(state.state);
}

void slice_editor_add_lines(SliceEditState& state, int& depth, Slice* root, Slice* slice,
                            Slice* hidden) {
  // Walked with an explicit stack: a deep tree must not exhaust the call stack.
  struct Item {
    Slice* slice;
    int depth;
  };
  std::vector<Item> todo{{slice, depth}};
  while (!todo.empty()) {
    const Item item = todo.back();
    todo.pop_back();
    Slice* s = item.slice;
    int d = item.depth;
    const bool collapsed = s->EditorHideChildren && s->NumChildren > 0;
    int child_depth = d;
    if (s != hidden) {
      // One space more than the depth leaves room for the type icon. In a font 8 pixels wide,
      // depth 2 gives three spaces from x 8, so the text starts at 32, just after the icon that
      // runs from 23 to 32.
      std::string caption(d + 1, ' ');
      if (collapsed)
        caption += colour_code(uilook[kUiText]) + "+[" + std::to_string(s->NumChildren) + "]${K-1}";
      caption += slice_caption(state, root, s);
      // Trailing blanks widen the row for icons drawn after the caption. Their number is stored in
      // the line so that drawing can cut them off again before it measures the text.
      int blanks = 0;
      if (s->Fill) ++blanks;
      if (s->Clip) ++blanks;
      if (s->AutoSort) ++blanks;
      if (has_extra(s)) ++blanks;
      if (blending_on(s)) ++blanks;
      state.lines.push_back(
          SliceEditLine{caption + std::string(blanks, ' '), s, slEditLineSlice, d, -1, blanks});
      // Children are indented further just when their parent has a row, so the children of a
      // hidden root start at the root's own depth.
      child_depth = d + 1;
    }
    // Together these two tests skip the children of a collapsed slice whether or not it has a row
    // of its own.
    if (s->EditorHideChildren && s != hidden && s->NumChildren > 0) continue;
    if (s == hidden && s->EditorHideChildren && s->NumChildren > 0) continue;
    // Children are pushed from last to first because the stack hands back the newest entry. With
    // children A, B and C, A comes off first and its whole subtree is listed before B.
    for (Slice* child = s->LastChild; child; child = child->PrevSibling)
      todo.push_back(Item{child, child_depth});
  }
}

std::string slice_caption(SliceEditState& state, Slice* root, Slice* slice) {
  std::string text;
  if (state.show_positions) {
    // Positions are given relative to editor_root, so panning the view does not change them. With
    // both options on, the text reads like "10,20(64", the \x01 character, then "32)".
    const int ox = state.editor_root ? state.editor_root->ScreenX : 0;
    const int oy = state.editor_root ? state.editor_root->ScreenY : 0;
    text += std::to_string(slice->ScreenX - ox) + "," + std::to_string(slice->ScreenY - oy);
    if (state.show_sizes) text += "(";
  }
  if (state.show_sizes) {
    text += std::to_string(slice->Width) + '\x01' + std::to_string(slice->Height);
    if (state.show_positions) text += ")";
  }
  if ((state.show_positions != 0) != (state.show_sizes != 0)) text += " ";
  // A slice with neither lookup code nor context would have no name, so its type stands in even
  // when type names are switched off.
  if ((slice->Lookup == 0 && !slice->Context) || state.show_typenames)
    text += SliceTypeName(slice) + " ";
  if (slice == root && slice->Lookup != SL_ROOT) text += "[root] ";
  if (slice->Lookup != 0) {
    if (state.show_typenames) text += colour_code(uilook[kUiText]) + " ";
    text += SliceLookupCodename(slice->Lookup, state.lookup_names) + " ";
  }
  // The root's collection context is left out here because slice_editor_refresh gives its name a
  // row of its own.
  if (slice->Context && !(slice == root && collection_context_of(slice)))
    text += slice->Context->description();
  if (slice->Template) text += fgcol_text("TEMPLATE", nearest_master_color(255, 200, 0));
  return text;
}

// Returns the cover bits that still have an effect beside the fill. Full fill removes both,
// horizontal fill removes the horizontal bit and vertical fill the vertical one; without a fill
// the cover bits come back unchanged.
uint8_t slice_editor_flag_bits(Slice* slice) {
  uint8_t bits = slice->CoverChildren & coverFull;
  if (slice->Fill) {
    if (slice->FillMode != sliceFillVert) bits &= ~coverHoriz;
    if (slice->FillMode != sliceFillHoriz) bits &= ~coverVert;
  }
  return bits;
}

std::vector<SliceRowIcon> slice_row_icons(Slice* slice) {
  std::vector<SliceRowIcon> icons;
  // The type icon must stay first: slice_editor_draw_rows puts icon 0 in front of the caption and
  // the others after it.
  icons.push_back({iconsSliceTypes, slice->SliceType, SliceTypeName(slice)});
  if (slice->Fill)
    icons.push_back({iconsFillModes, slice->FillMode, "Fill " + FillModeCaptions.at_or_number(slice->FillMode)});
  if (slice->CoverChildren) {
    const int bits = slice_editor_flag_bits(slice);
    icons.push_back({iconsCoverModes, bits, "Cover " + CoverCaptions.at_or_number(bits)});
  }
  if (slice->Clip) icons.push_back({iconsOther, 0, "Clip children"});
  if (slice->AutoSort)
    icons.push_back({iconsOther, 1, "Autosort " + AutoSortCaptions.at_or_number(slice->AutoSort)});
  if (slice->Protect) icons.push_back({iconsOther, 5, "Protected"});
  if (has_extra(slice)) icons.push_back({iconsOther, 2, extra_tooltip(slice)});
  if (blending_on(slice)) {
    const DrawOptions* opts = slicedrawopts(slice, false);
    // The opacity is rounded to a whole percentage, so 0.666 reads as 67%.
    icons.push_back({iconsBlendModes, opts->blend_mode,
                     BlendModeCaptions.at_or_number(opts->blend_mode) + " blend " +
                         std::to_string(static_cast<int>(std::lround(opts->opacity * 100.0))) + "%"});
  }
  return icons;
}

// ---- The mouse ---------------------------------------------------------------------

std::vector<Slice*> slices_at_point(Slice* root, XYPair point, bool visible_only) {
  std::vector<Slice*> found;
  if (!root) return found;
  // The root is tested by itself and goes first, whatever visible_only says.
  if (SliceCollidePoint(root, point.x, point.y)) found.push_back(root);
  for (int n = 0;; ++n) {
    // The search takes the count by reference, so it gets a fresh copy for each n and n itself
    // keeps its value for the next round.
    int count = n;
    Slice* s = FindSliceAtPoint(root, point, count, true, visible_only);
    if (!s) break;
    found.push_back(s);
    // A thousand hits end the search with an empty list, not a partial one, so the loop is
    // bounded.
    if (n + 1 >= 1000) return {};
  }
  return found;
}

Slice* slice_editor_mouse_hover(SliceEditState& state, Slice* root) {
  // Old highlights are cleared before the early returns, so they vanish as soon as the mouse
  // leaves the zone. Just slices that have a row are reached.
  for (SliceEditLine& line : state.lines)
    if (line.slice) line.slice->EditorHighlight = 0;
  if (state.mouse_zone != 1) return nullptr;
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return nullptr;
  const bool ctrl = keyval(kCtrl) & 1;
  const std::vector<Slice*> list = slices_at_point(root, XYPair{mouse->x, mouse->y}, !ctrl);
  for (Slice* s : list) s->EditorHighlight = static_cast<uint8_t>(uilook[kUiText]);
  Slice* result = nullptr;
  // With Ctrl held, the last hit counts whatever its type, and invisible slices take part. Without
  // it, the walk goes from the last hit backwards and passes over types not named below, such as
  // containers, so that they don't cover what is drawn beneath them.
  if (ctrl) {
    if (!list.empty()) result = list.back();
  } else {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      Slice* s = *it;
      const int t = s->SliceType;
      bool shown_grid = false;
      if (t == slGrid) {
        GridSliceData* grid = static_cast<GridSliceData*>(s->SliceData);
        // A grid counts when its show flag is set; otherwise it is passed over like a container.
        shown_grid = grid && grid->show;
      }
      if (t == slRectangle || t == slSprite || t == slText || t == slEllipse || t == slScroll ||
          t == slLine || shown_grid) {
        result = s;
        break;
      }
    }
  }
  // Set after the loop that marked the whole list, so the chosen slice stands out in its own
  // colour.
  if (result) result->EditorHighlight = static_cast<uint8_t>(uilook[kUiSpellDesc]);
  return result;
}

bool slice_editor_row_hit(MenuState& state, int32_t row, XYPair point) {
  // The untyped pointer must have been set to the SliceEditState whose lines this menu shows; with
  // null, no row is hit.
  auto* editor = static_cast<SliceEditState*>(state.hover_filter_data);
  if (!editor || row < 0 || row >= static_cast<int32_t>(editor->lines.size())) return false;
  return menu_text_row_hit(BasicMenuItem{editor->lines[row].caption}, state, row, point);
}

// ---- Drawing ---------------------------------------------------------------------

void slice_editor_draw_icon(SliceEditState& state, int sheet, int index, int& x, int y,
                            const std::string& tooltip, int page) {
  const std::vector<Frame*>& cells = state.icons[sheet];
  // Returns before x is advanced, so an icon that can't be drawn leaves no gap in the row.
  if (cells.empty() || index < 0 || index >= static_cast<int>(cells.size())) return;
  frame_draw_to_page(cells[index], nullptr, x, y, true, page);
  const MouseInfo* mouse = readmousestate();
  // The first icon under the mouse takes the tooltip and clears the flag, so later icons can't
  // replace it. The flag has to be set again before the next tooltip can appear.
  if (state.tooltip_allowed && mouse && mouse->x >= x && mouse->x < x + kCellWidth &&
      mouse->y >= y && mouse->y < y + kCellHeight) {
    state.tooltip = tooltip;
    state.tooltip_allowed = 0;
  }
  x += kCellWidth;
}

void slice_editor_draw_rows(SliceEditState& state, int page, bool backdrop) {
  MenuState& ms = state.state;
  // The menu's size counts the rows below the top one. With top 5, size 20 and 12 lines, the last
  // row drawn is 11.
  const int32_t last = std::min<int32_t>(ms.top + ms.size, static_cast<int32_t>(state.lines.size()) - 1);
  // There is an entry for every line so that indexes agree with the cursor, but text is filled in
  // for the rows on screen alone.
  std::vector<BasicMenuItem> items(state.lines.size());
  for (int32_t i = ms.top; i <= last; ++i) {
    const SliceEditLine& line = state.lines[i];
    std::string caption = line.caption;
    if (line.slice) {
      // The colour for invisible slices wins over a hover highlight and flashes on the cursor row.
      // A visible slice's highlight is left off the cursor row, which keeps the menu's own colour.
      if (SliceIsInvisible(line.slice)) {
        int colour = uilook[kUiSelectedDisabled];
        if (i == ms.pt && (get_tickcount() & 1)) colour = uilook[kUiSelectedDisabledFlash];
        if (colour >= 0) caption = "${KI" + std::to_string(colour) + "}" + caption;
      } else if (i != ms.pt && line.slice->EditorHighlight) {
        caption = "${KI" + std::to_string(line.slice->EditorHighlight) + "}" + caption;
      }
    }
    items[i].text = caption;
  }
  MenuOptions opts;
  opts.edged = -1;
  opts.highlight = -1;
  opts.scrollbar = -1;
  if (backdrop && last >= ms.top) {
    // One dithered panel behind all the rows on screen: on 8-bit pages a
    // blended box mixes the whole palette, so a box per row would cost the
    // editor more than drawing the tree it shows.
    int widest = 0;
    for (int32_t i = ms.top; i <= last; ++i) widest = std::max(widest, textwidth(items[i].text, 1));
    // Falls back to 9 while the state holds no positive spacing; ten rows then need a panel 90
    // pixels high.
    const int spacing = ms.spacing > 0 ? ms.spacing : 9;
    fuzzyrect(8, 4, widest, (last - ms.top + 1) * spacing, uilook[0], page, 55, true);
  }
  standardmenu(items, ms, 8, 4, page, opts);
  draw_fullscreen_scrollbar(ms, 0, page);
  for (int32_t i = ms.top; i <= last; ++i) {
    SliceEditLine& line = state.lines[i];
    if (!line.slice) continue;
    // Measured once per line and kept until a refresh makes new lines. The blanks are cut off
    // first, so the icons begin right after the visible text.
    if (line.width < 0)
      line.width = textwidth(line.caption.substr(0, line.caption.size() - line.icon_blanks), 0, true,
                             false);
    // Uses the same origin of 4 and the same row spacing as the menu, so icons stay level with
    // their text. They are drawn after the menu, since they lie on top of the rows and the panel.
    const int y = (i - ms.top) * ms.spacing + 4;
    int x = line.depth * 8 + 7;
    const std::vector<SliceRowIcon> icons = slice_row_icons(line.slice);
    slice_editor_draw_icon(state, icons[0].sheet, icons[0].index, x, y, icons[0].tooltip, page);
    x = line.width + 9;
    for (size_t k = 1; k < icons.size(); ++k)
      slice_editor_draw_icon(state, icons[k].sheet, icons[k].index, x, y, icons[k].tooltip, page);
  }
}

// An active button is shown in the text colour, but key markup inside the caption ends with a code
// that would switch that colour off. Each such code is replaced with the opening one: with colour
// 15, "a${K-1}b" becomes "${K15}a${K15}b${K-1}".
std::string tool_button_caption(const std::string& text, bool active) {
  std::string caption = ticks_to_key_markup(text) + "  ";
  if (!active) return caption;
  const std::string open = colour_code(uilook[kUiText]);
  std::string out = open;
  const std::string close = "${K-1}";
  for (size_t at = 0;;) {
    const size_t hit = caption.find(close, at);
    if (hit == std::string::npos) {
      out += caption.substr(at);
      break;
    }
    out += caption.substr(at, hit - at) + open;
    // Continues after the code just replaced, so inserted text is not searched again.
    at = hit + close.size();
  }
  return out + close;
}

void slice_editor_load_icons(SliceEditState& state) {
  // Frees what an earlier load left, since the cells are appended below and would otherwise pile
  // up behind the old ones.
  slice_editor_free_icons(state);
  for (int sheet = 0; sheet < 5; ++sheet) {
    const std::string path = finddatafile(icon_files[sheet], false);
    if (path.empty()) continue;
    // Remapped to the game's master palette like any imported image, so
    // that the icons keep their colours whatever the game's palette.
    Frame* cells = load_spritesheet_frames(path, XYPair{kCellWidth, kCellHeight}, icon_cells[sheet]);
    if (!cells) continue;
    // These pointers lead into one array of frames, so a single cell must not be unloaded by
    // itself.
    for (int c = 0; c < icon_cells[sheet]; ++c) state.icons[sheet].push_back(&cells[c]);
  }
}

void slice_editor_free_icons(SliceEditState& state) {
  for (auto& sheet : state.icons) {
    // The cells are one Frame array, held through its first element.
    if (!sheet.empty()) frame_unload(&sheet[0]);
    sheet.clear();
  }
}

void draw_slice_ants(Slice* slice, int page) {
  if (!slice) return;
  const int x = slice->ScreenX, y = slice->ScreenY, w = slice->Width, h = slice->Height;
  // A slice without width or height would show no outline, so a 3 by 3 box around its corner marks
  // where it is.
  if (w == 0 || h == 0) drawants(x - 1, y - 1, 3, 3, page);
  drawants(x, y, w, h, page);
  if (slice->SliceType == slGrid && slice->SliceData) {
    const GridSliceData* grid = static_cast<GridSliceData*>(slice->SliceData);
    // Counts below 1 are treated as 1 so the division can't fail. It is a whole division: 100
    // pixels in 3 columns give 33, with lines at 33 and 66.
    const int cw = w / std::max(grid->cols, 1), ch = h / std::max(grid->rows, 1);
    // Starts at 1 because the outer edge is already drawn. Lines are at least 3 long, and a
    // negative height is taken by its absolute value.
    for (int k = 1; k < grid->cols; ++k) drawants(x + k * cw, y, 1, std::max(std::abs(h), 3), page);
    for (int k = 1; k < grid->rows; ++k) drawants(x, y + k * ch, std::max(std::abs(w), 3), 1, page);
  } else if (slice->SliceType == slPanel && slice->SliceData) {
    for (int pane = 0; pane < 2; ++pane) {
      const RectType area = CalcPanelArea(slice, pane);
      drawants(area.x, area.y, area.wide, area.high, page);
    }
  }
}
