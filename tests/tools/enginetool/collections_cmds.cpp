// Writes the program's built-in slice collections (the trees of the item
// screen, status screen, spell screen, virtual keyboard and battle item
// menu) and the thing browsers' screen "thingbrowser.slice". Their files under src/storage/embedded/sourceslices/ are the output
// of this command; run it again after changing a tree here:
//
//   enginetool default-collections src/storage/embedded/sourceslices
//
// Each tree holds the special lookup codes and insert codes its screen looks
// for; the layout is otherwise free.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/grid_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/slice_io.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "tools/enginetool/enginetool.h"

namespace {

// ---- Building blocks -----------------------------------------------------------

// UI colour codes: code -N is UI colour N - 1.
constexpr int32_t kUiMenuItem = -2;       // UI colour 1
constexpr int32_t kUiSelectedDisabled = -6;   // UI colour 5
constexpr int32_t kUiHighlightA = -8;     // UI colour 7
constexpr int32_t kUiHighlightB = -9;     // UI colour 8
constexpr int32_t kUiText = -14;          // UI colour 13
constexpr int32_t kUiBackground = -1;     // UI colour 0

// A null parent makes the root of a new tree, which the caller must delete. Callers that go on to
// fill a side pass 0 for it, since the parent then decides that size.
Slice* container(Slice* parent, int32_t w, int32_t h) {
  Slice* sl = NewSlice(parent);
  sl->Width = w;
  sl->Height = h;
  return sl;
}

// With sliceFillHoriz only the width follows the parent, so such callers set Height themselves or
// let it cover the children.
void fill(Slice* sl, uint8_t mode = sliceFillFull) {
  sl->Fill = 1;
  sl->FillMode = mode;
}

// Mind the order: top, left, right, bottom. pad(upper, 5, 8, 8, 2) leaves 5 above, 8 at each side
// and 2 below.
void pad(Slice* sl, int32_t top, int32_t left, int32_t right, int32_t bottom) {
  sl->PaddingTop = top;
  sl->PaddingLeft = left;
  sl->PaddingRight = right;
  sl->PaddingBottom = bottom;
}

// Alignment and anchor together: the slice sits at that edge or centre.
void place(Slice* sl, uint8_t horiz, uint8_t vert) {
  // X and Y still count afterwards, as offsets from the chosen edge; special_button uses X = -2 to
  // move in from the right.
  sl->AlignHoriz = sl->AnchorHoriz = horiz;
  sl->AlignVert = sl->AnchorVert = vert;
}

Slice* boxed(Slice* parent, int32_t style) {
  RectangleSliceData dat;
  dat.style = style;   // the colours and border come from the style when loaded
  return NewRectangleSlice(parent, dat);
}

// Both colours are set to bgcol, so the rectangle is one flat colour whichever of the two is
// drawn.
Slice* coloured_rect(Slice* parent, int32_t w, int32_t h, int32_t bgcol, int32_t border) {
  RectangleSliceData dat;
  dat.bgcol = bgcol;
  dat.fgcol = bgcol;
  dat.border = border;
  Slice* sl = NewRectangleSlice(parent, dat);
  sl->Width = w;
  sl->Height = h;
  return sl;
}

// Returns the new slice so that callers can chain onto it, as in text(...)->Lookup or
// place(text(...), ...). The flags are stored as -1 for true, not 1.
Slice* text(Slice* parent, const std::string& s, int32_t col = 0, bool outline = false,
            bool wrap = false, int32_t bgcol = 0) {
  TextSliceData dat;
  dat.s = s;
  dat.col = col;
  dat.outline = outline ? -1 : 0;
  dat.wrap = wrap ? -1 : 0;
  dat.bgcol = bgcol;
  return NewTextSlice(parent, dat);
}

// Only the type and the lookup code are set; which picture is shown stays at the default of
// SpriteSliceData.
Slice* sprite(Slice* parent, int32_t spritetype, int32_t lookup) {
  SpriteSliceData dat;
  dat.spritetype = spritetype;
  Slice* sl = NewSpriteSlice(parent, dat);
  sl->Lookup = lookup;
  return sl;
}

Slice* grid(Slice* parent, int32_t rows, int32_t cols, int32_t lookup = 0) {
  GridSliceData dat;
  dat.rows = rows;
  dat.cols = cols;
  Slice* sl = NewGridSlice(parent, dat);
  sl->Lookup = lookup;
  return sl;
}

// The parts of a plank that change their look with its state: a highlight
// (hidden in the normal state) and the caption.
void plank_face(Slice* plank, const std::string& caption, int32_t w, int32_t h) {
  // Made before the caption, so it comes first among the plank's children and lies beneath the
  // text. The fill below makes it follow the plank, which is why callers with a stretched plank
  // can pass a width of 0.
  Slice* highlight = coloured_rect(plank, w, h, kUiHighlightA, -2);
  highlight->Lookup = SL_PLANK_MENU_SELECTABLE;
  highlight->Visible = 0;
  fill(highlight);
  // Highlight and caption carry the same code, so code that looks for selectable parts must expect
  // more than one under a plank.
  text(plank, caption)->Lookup = SL_PLANK_MENU_SELECTABLE;
}

// A template plank (or button) of w x h with 4 pixels of padding at the sides.
Slice* plank(Slice* parent, int32_t lookup, int32_t w, int32_t h, bool is_template) {
  // is_template is true for the planks that stand for a list's entries and false for fixed buttons
  // such as the exit or cancel button.
  Slice* sl = container(parent, w, h);
  sl->Lookup = lookup;
  sl->Template = is_template ? 1 : 0;
  pad(sl, 0, 4, 4, 0);
  return sl;
}

// An item plank: name on the left, count on the right.
void item_plank_template(Slice* list, int32_t w, int32_t h) {
  Slice* templ = plank(list, SL_PLANK_HOLDER, w, h, true);
  // The plank's side padding takes 4 + 4 pixels, so a plank 97 wide has 89 left for its face.
  plank_face(templ, "${ITEM}", w - 8, h);
  Slice* count = text(templ, "${NUM}");
  count->Lookup = SL_PLANK_MENU_SELECTABLE;
  place(count, alignRight, alignTop);
}

// ---- The trees --------------------------------------------------------------------

Slice* item_screen() {
  // The panel splits the screen into the item list above and the description below. The starting
  // heights, 252 and 16, add up to the 268 of the root.
  Slice* top = container(nullptr, 530, 268);
  fill(top);
  PanelSliceData split;
  split.vertical = -1;
  split.primary = 1;   // the description pane, as tall as its box
  split.percent = 0.0;
  // The pane's height comes from its child, so percent is cleared to keep a share of the screen
  // from being added to it.
  split.size_by_child = -1;
  Slice* panel = NewPanelSlice(top, split);
  fill(panel);

  Slice* upper = container(panel, 530, 252);
  pad(upper, 5, 8, 8, 2);
  fill(upper);
  Slice* box = boxed(upper, 0);
  pad(box, 6, 6, 6, 5);
  fill(box);
  Slice* scroll = NewScrollSlice(box, ScrollSliceData{});
  // Rows scrolled past the box's inner edge must not be drawn over its border or the description.
  scroll->Clip = 1;
  fill(scroll);

  Slice* buttons = grid(scroll, 1, 3);
  buttons->Height = 8;
  fill(buttons, sliceFillHoriz);
  const struct {
    int32_t code;
    const char* caption;
  } button_list[] = {{SL_ITEM_EXITBUTTON, "${EXIT}"},
                     {SL_ITEM_SORTBUTTON, "${SORT}"},
                     {SL_ITEM_TRASHBUTTON, "${TRASH}"}};
  // Captions get 89 of the 97 pixels, the same sum as w - 8 in item_plank_template, so the buttons
  // line up with the item columns below.
  for (const auto& button : button_list)
    plank_face(plank(buttons, button.code, 97, 8, false), button.caption, 89, 8);

  Slice* list = grid(scroll, 1, 3, SL_ITEM_ITEMLIST);
  // Starts right under the button row, which is 8 high. Change both together, or the first items
  // will overlap the buttons or leave a gap.
  list->Y = 8;
  list->Height = 8;
  fill(list, sliceFillHoriz);
  item_plank_template(list, 97, 8);

  Slice* lower = container(panel, 530, 16);
  fill(lower, sliceFillHoriz);
  // Heights pass upwards from here: the wrapped text sets the height of desc_box, that sets lower,
  // and the panel sizes its pane by lower. Dropping coverVert at either level would stop a long
  // description from making room for itself.
  lower->CoverChildren = coverVert;
  place(lower, alignLeft, alignBottom);
  Slice* desc_box = boxed(lower, 1);
  desc_box->Lookup = SL_ITEM_DESCRIPTION_BOX;
  pad(desc_box, 3, 4, 4, 3);
  desc_box->CoverChildren = coverVert;
  fill(desc_box, sliceFillHoriz);
  Slice* desc = text(desc_box, "${DESC}", kUiText, true, true);
  // Wrapping needs a width to break lines at, and the text takes it from the box.
  fill(desc, sliceFillHoriz);
  // Centres each line within the text slice. The slice already spans the box, so placing it at the
  // centre would not centre the lines by itself.
  GetTextSliceData(desc)->row_align = alignCenter;
  place(desc, alignCenter, alignTop);
  return top;
}

// Uses the same list code and plank template as item_screen, without buttons or a description. The
// box is 304 wide with 4 of padding at each side, so 296 remain for three planks of 96, which take
// 288.
Slice* battle_item_screen() {
  Slice* top = container(nullptr, 320, 200);
  fill(top);
  Slice* box = boxed(top, 0);
  box->X = 8;
  box->Y = 4;
  box->Width = 304;
  box->Height = 78;
  pad(box, 4, 4, 4, 4);
  Slice* scroll = NewScrollSlice(box, ScrollSliceData{});
  scroll->Clip = 1;
  fill(scroll);
  Slice* list = grid(scroll, 1, 3, SL_ITEM_ITEMLIST);
  list->Height = 8;
  fill(list, sliceFillHoriz);
  item_plank_template(list, 96, 8);
  return top;
}

// Both pages are children of one select slice, which shows one child at a time, so the order in
// which they are made is the page order.
Slice* status_screen() {
  Slice* top = container(nullptr, 320, 200);
  fill(top);
  pad(top, 4, 4, 4, 4);
  Slice* box = boxed(top, 0);
  pad(box, 6, 6, 6, 6);
  fill(box);
  SelectSliceData first_page;
  Slice* pages = NewSelectSlice(box, first_page);
  pages->Lookup = SL_STATUS_PAGE_SELECT;
  fill(pages);

  // Page 1: pictures, level, HP and MP, the stat list.
  Slice* page = container(pages, 0, 0);
  fill(page);
  sprite(page, 0, SL_STATUS_BATTLESPRITE);
  sprite(page, 4, SL_STATUS_WALKABOUT)->Y = 42;
  Slice* portrait_box = boxed(page, 1);
  // The code is on the box and not on the portrait, so hiding it removes the frame along with the
  // picture inside.
  portrait_box->Lookup = SL_STATUS_HIDE_IF_NO_PORTRAIT;
  portrait_box->Width = 54;
  portrait_box->Height = 54;
  place(portrait_box, alignRight, alignTop);
  place(sprite(portrait_box, 8, SL_STATUS_PORTRAIT), alignCenter, alignMiddle);

  text(page, "${HERONAME}", kUiText, true)->X = 40;
  Slice* level = text(page, "${LEVLABEL} ${LEV}");
  level->X = 40;
  level->Y = 10;
  Slice* exp = container(page, 180, 10);
  // The experience, HP and MP lines each sit in a container that bears the hide code, so the text
  // goes with it when it is hidden. Nothing moves up to close the gap, as every line has a fixed
  // Y.
  exp->Lookup = SL_STATUS_HIDE_IF_MAX_LEV;
  exp->X = 40;
  exp->Y = 20;
  text(exp, "${EXPNEED} ${EXPLABEL} ${FORNEXT} ${LEVLABEL}");
  Slice* hp = container(page, 180, 10);
  hp->Lookup = SL_STATUS_HIDE_IF_NO_HP;
  hp->X = 40;
  hp->Y = 32;
  text(hp, "${HPLABEL} ${HPCUR}/${HPMAX}");
  Slice* mp = container(page, 180, 10);
  mp->Lookup = SL_STATUS_HIDE_IF_NO_MP;
  mp->X = 40;
  mp->Y = 42;
  text(mp, "${MPLABEL} ${MPCUR}/${MPMAX}");

  Slice* stats = grid(page, 5, 2, SL_STATUS_STATLIST);
  stats->Y = 66;
  // Five rows of 10, the height of the stat plank; the list thus ends at 66 + 50 = 116. A change
  // to the row count or the plank height must be carried over here.
  stats->Height = 50;
  fill(stats, sliceFillHoriz);
  Slice* stat = plank(stats, SL_PLANK_HOLDER, 0, 10, true);
  // The plank was made with width 0 and gets its real size from its grid cell, so the value on the
  // right follows the column width.
  fill(stat);
  text(stat, "${LABEL}");
  place(text(stat, "${CUR}"), alignRight, alignTop);

  Slice* money = text(page, "${MONEY}");
  place(money, alignRight, alignBottom);

  // Page 2: elements and level MP.
  page = container(pages, 0, 0);
  // The variable now holds the second page; slices made from here on no longer land on the first.
  fill(page);
  text(page, "${HERONAME}", kUiText, true);
  Slice* elements = text(page, "${ELEMENTS}", 0, false, true);
  elements->Y = 14;
  fill(elements, sliceFillHoriz);
  // Tall enough for two lines of 10: the label at the top and the values at Y = 10. Both are
  // hidden together through the container's code.
  Slice* lmp = container(page, 0, 20);
  lmp->Lookup = SL_STATUS_HIDE_IF_NO_LMP;
  fill(lmp, sliceFillHoriz);
  place(lmp, alignLeft, alignBottom);
  text(lmp, "${LEVMPLABEL}");
  text(lmp, "${LMP1} ${LMP2} ${LMP3} ${LMP4} ${LMP5} ${LMP6} ${LMP7} ${LMP8}")->Y = 10;
  return top;
}

Slice* spell_screen() {
  Slice* top = container(nullptr, 320, 200);
  fill(top);
  pad(top, 4, 4, 4, 4);
  Slice* box = boxed(top, 0);
  pad(box, 6, 6, 6, 6);
  fill(box);
  PanelSliceData split;
  split.vertical = -1;
  // The list names get a fixed strip of 20 pixels and the spells the rest. percent is 0 so that no
  // share of the height comes on top.
  split.pixels = 20;
  split.percent = 0.0;
  split.padding = 4;
  Slice* panel = NewPanelSlice(box, split);
  fill(panel);

  Slice* lists = grid(panel, 1, 4, SL_SPELL_LISTLIST);
  fill(lists);
  Slice* list_plank = plank(lists, SL_PLANK_HOLDER, 0, 10, true);
  fill(list_plank);
  plank_face(list_plank, "${NAME}", 0, 10);

  Slice* spell_area = container(panel, 0, 0);
  spell_area->Lookup = SL_SPELL_HIDE_IF_NO_LIST;
  fill(spell_area);
  Slice* spells = grid(spell_area, 8, 3, SL_SPELL_SPELLLIST);
  // Eight rows of 8. The cancel button at Y = 66 stays 2 pixels below the grid, so it must move if
  // the rows change.
  spells->Height = 64;
  fill(spells, sliceFillHoriz);
  Slice* spell_plank = plank(spells, SL_PLANK_HOLDER, 0, 8, true);
  fill(spell_plank);
  plank_face(spell_plank, "${NAME}", 0, 8);
  // A child of spell_area, not of the panel, so it disappears with the spells when there is no
  // list.
  Slice* cancel = plank(spell_area, SL_SPELL_CANCELBUTTON, 96, 8, false);
  cancel->Y = 66;
  plank_face(cancel, "${CANCEL}", 88, 8);
  return top;
}

// ---- The touch keyboard ---------------------------------------------------------

constexpr int32_t kKeyRowHeight = 37;
// Ten cells of 32 fill the 320 pixel screen exactly. Four rows of 37 take 148 of the 150 pixels
// left under the prompt pane.
constexpr int32_t kKeyCell = 32;

// One row of key cells; "" leaves a cell empty (the special buttons sit over
// the empty end cells), " " is the space bar of space_width.
void key_row(Slice* page, int32_t y, const std::vector<std::string>& keys, int32_t space_width) {
  const int32_t cells = static_cast<int32_t>(keys.size());
  Slice* row = grid(page, 1, cells);
  // Rows are centred, so one of 9 keys is 288 wide and starts at 16, half a cell in from a row of
  // 10.
  row->Width = cells * kKeyCell;
  row->Height = kKeyRowHeight;
  row->Y = y;
  place(row, alignCenter, alignTop);
  for (const std::string& key : keys) {
    if (key.empty()) {
      // The blank container holds the cell; without it the keys that follow would slide one column
      // to the left.
      container(row, kKeyCell, kKeyRowHeight);
      continue;
    }
    // The space bar is wider than its cell and spreads over the blank ones beside it. In a row of
    // 9 its centre is at 4 * 32 + 16 = 144, so a width of 152 covers 68 to 220, between the keys
    // ending at 62 and starting at 226. The symbol page has keys two cells from the centre, at 66
    // to 94 and 194 to 222, so it uses 92, which covers 98 to 190.
    const int32_t w = key == " " ? space_width : 28;
    Slice* button = coloured_rect(row, w, 33, kUiMenuItem, -1);
    button->Lookup = SL_VIRTUAL_KEYBOARD_BUTTON;
    // A key of 28 x 33 in a cell of 32 x 37 leaves 2 pixels on every side, so neighbours are 4
    // apart.
    place(button, alignCenter, alignMiddle);
    Slice* label = text(button, key);
    label->Lookup = SL_VIRTUAL_KEYBOARD_BUTTONTEXT;
    place(label, alignCenter, alignMiddle);
  }
}

void key_page(Slice* pages, const std::vector<std::vector<std::string>>& rows,
              int32_t space_width) {
  // Each call adds one more child to the select slice, so the order of the calls fixes the page
  // numbers: small letters, capitals, then symbols.
  Slice* page = container(pages, 0, 0);
  fill(page);
  int32_t y = 0;
  for (const auto& keys : rows) {
    key_row(page, y, keys, space_width);
    y += kKeyRowHeight;
  }
}

void special_button(Slice* layer, int32_t lookup, const std::string& label, int32_t colour,
                    uint8_t side, int32_t row) {
  Slice* button = coloured_rect(layer, 44, 33, colour, -1);
  button->Lookup = lookup;
  // Two pixels in from whichever edge it sits at. On the left the button covers 2 to 46, clear of
  // the first real key, as the empty end cell of a 9-key row runs from 16 to 48.
  button->X = side == alignLeft ? 2 : -2;
  // The extra 2 matches the margin of a centred key, so the button lines up with its row: row 2
  // gives 2 * 37 + 2 = 76.
  button->Y = row * kKeyRowHeight + 2;
  place(button, side, alignTop);
  place(text(button, label), alignCenter, alignMiddle);
}

Slice* virtual_keyboard_screen() {
  Slice* top = container(nullptr, 320, 200);
  place(top, alignCenter, alignMiddle);
  PanelSliceData split;
  split.vertical = -1;
  // A quarter of 200 gives the prompt 50 pixels and the keys 150.
  split.percent = 0.25;
  Slice* panel = NewPanelSlice(top, split);
  fill(panel);

  Slice* prompt_area = boxed(panel, 0);
  pad(prompt_area, 4, 4, 4, 4);
  fill(prompt_area);
  Slice* prompt_box = boxed(prompt_area, 1);
  // Fills the prompt area within its padding: 320 - 8 = 312 wide and 50 - 8 = 42 high.
  prompt_box->Width = 312;
  prompt_box->Height = 42;
  Slice* prompt = text(prompt_box, "${PROMPT}", 0, true);
  prompt->Y = 4;
  place(prompt, alignCenter, alignTop);
  Slice* entry = text(prompt_box, "This is the text", 0, false, false, kUiBackground);
  entry->Lookup = SL_VIRTUAL_KEYBOARD_ENTRYTEXT;
  // Y = 5 lowers the entry from the middle to leave room for the prompt line at the top of the
  // box.
  entry->Y = 5;
  place(entry, alignCenter, alignMiddle);

  Slice* keys = container(panel, 0, 0);
  fill(keys);
  Slice* pages = NewSelectSlice(keys, SelectSliceData{});
  pages->Lookup = SL_VIRTUAL_KEYBOARD_SELECT;
  fill(pages);
  key_page(pages,
           {{"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
            {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
            {"", "z", "x", "c", "v", "b", "n", "m", ""},
            {"", "/", "", "", " ", "", "", ".", ""}},
           152);
  key_page(pages,
           {{"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"},
            {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
            {"", "Z", "X", "C", "V", "B", "N", "M", ""},
            {"", "/", "", "", " ", "", "", ".", ""}},
           152);
  key_page(pages,
           {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
            {"@", "#", "$", "%", "&", "-", "+", "(", ")"},
            {"", "*", "\"", "'", ":", ";", "!", "?", ""},
            {"", ",", "_", "", " ", "", "\\", ".", ""}},
           92);

  // A sibling of the select slice, so these buttons stay while the pages change. It is made after
  // the pages to lie above them, over the cells left empty in rows 2 and 3.
  Slice* specials = container(keys, 0, 0);
  fill(specials);
  special_button(specials, SL_VIRTUAL_KEYBOARD_SHIFT, "SHIFT", kUiSelectedDisabled, alignLeft, 2);
  special_button(specials, SL_VIRTUAL_KEYBOARD_DEL, "DEL", kUiSelectedDisabled, alignRight, 2);
  special_button(specials, SL_VIRTUAL_KEYBOARD_SYMBOLS, "123", kUiSelectedDisabled, alignLeft, 3);
  special_button(specials, SL_VIRTUAL_KEYBOARD_ENTER, "ENTER", kUiHighlightB, alignRight, 3);
  return top;
}

// ---- The thing browsers' screen ---------------------------------------------------

constexpr int32_t kUiDisabled = -4;       // UI colour 3

// Unlike text(), this works out the lines at once, so the slice's Width can be read before
// anything is drawn. fixed_plank depends on that.
Slice* label(Slice* parent, const std::string& text, int32_t col) {
  TextSliceData td;
  td.s = text;
  td.col = col;
  Slice* t = NewTextSlice(parent, td);
  UpdateTextSliceLines(t);
  return t;
}

// A fixed plank: a box for highlighting and a caption.
Slice* fixed_plank(Slice* parent, int32_t code, const std::string& text, int32_t x) {
  Slice* plank = NewSlice(parent);
  plank->Lookup = code;
  plank->X = x;
  RectangleSliceData rd;
  rd.border = -2;
  Slice* box = NewRectangleSlice(plank, rd);
  // Box and caption share one code, as in plank_face, and the box is hidden until the plank is
  // highlighted.
  box->Lookup = SL_PLANK_MENU_SELECTABLE;
  box->Fill = 1;
  box->Visible = 0;
  Slice* t = label(plank, text, kUiMenuItem);
  t->Lookup = SL_PLANK_MENU_SELECTABLE;
  // The caption was measured by label(), so the plank fits its text with 5 pixels to spare; with
  // an unmeasured text the width would be wrong.
  plank->Width = t->Width + 5;
  plank->Height = 10;
  return plank;
}

// Stacks a fixed strip at the top, a scrolling list in the middle and a text line at the bottom.
// Only what is under scroll moves with the list.
Slice* thingbrowser_screen() {
  Slice* top = NewSlice(nullptr);
  top->Fill = 1;
  top->FillMode = sliceFillFull;
  RectangleSliceData bg;
  bg.bgcol = kUiBackground;
  bg.fgcol = kUiBackground;
  bg.border = -2;
  // The first child of top, so it lies behind everything made later.
  Slice* back = NewRectangleSlice(top, bg);
  back->Fill = 1;

  Slice* noscroll = NewSlice(top);
  noscroll->Lookup = SL_EDITOR_THINGBROWSER_NOSCROLL_AREA;
  noscroll->Fill = 1;
  noscroll->FillMode = sliceFillHoriz;
  // Holds a row of planks 10 high and the mode text at Y = 11. The padding at the top of body
  // repeats this 22, so change the two together.
  noscroll->Height = 22;
  fixed_plank(noscroll, SL_EDITOR_THINGBROWSER_BACK_HOLDER, "Back", 2);
  fixed_plank(noscroll, SL_EDITOR_THINGBROWSER_FILTER_HOLDER, "Find/Filter", 46);
  Slice* add = fixed_plank(noscroll, SL_EDITOR_THINGBROWSER_NEW_HOLDER, "Add new", 0);
  add->AlignHoriz = add->AnchorHoriz = alignRight;
  Slice* mode = label(noscroll, "Browsing", kUiText);
  mode->Lookup = SL_EDITOR_THINGBROWSER_MODE_INDICATOR;
  mode->X = 2;
  mode->Y = 11;

  Slice* body = NewSlice(top);
  body->Fill = 1;
  body->PaddingTop = 22;
  // Keeps the list off the bottom line, where the filter and query texts are.
  body->PaddingBottom = 10;
  Slice* scroll = NewScrollSlice(body, ScrollSliceData{});
  scroll->Fill = 1;
  GridSliceData gd;
  Slice* list = NewGridSlice(scroll, gd);
  list->Lookup = SL_EDITOR_THINGBROWSER_THINGLIST;
  list->Fill = 1;
  list->FillMode = sliceFillHoriz;
  list->PaddingRight = 6;
  // Has the same code as the plank in the fixed strip, so a search from the root can meet either
  // one. This one scrolls along with the things.
  fixed_plank(list, SL_EDITOR_THINGBROWSER_NEW_HOLDER, "Add new", 0);

  Slice* filter = label(top, "", kUiDisabled);
  filter->Lookup = SL_EDITOR_THINGBROWSER_FILTER_TEXT;
  filter->AlignVert = filter->AnchorVert = alignBottom;
  filter->X = 2;
  // Shares the bottom line with filter, but at the right edge, so the two grow towards each other.
  Slice* query = label(top, "", kUiText);
  query->Lookup = SL_EDITOR_THINGBROWSER_TYPE_QUERY;
  query->AlignVert = query->AnchorVert = alignBottom;
  query->AlignHoriz = query->AnchorHoriz = alignRight;
  return top;
}

// ---- The command ------------------------------------------------------------------

int write_default_collections(const EngineArgs& args) {
  const std::filesystem::path folder = args[0];
  std::error_code error;
  // The error is not reported here: the call only must not throw. If the folder can't be made, the
  // test after the first save ends the command.
  std::filesystem::create_directories(folder, error);
  const struct {
    int kind;
    Slice* (*build)();
  } trees[] = {{collectionItemScreen, item_screen},
               {collectionStatusScreen, status_screen},
               {collectionSpellScreen, spell_screen},
               {collectionVirtualKeyboard, virtual_keyboard_screen},
               {collectionBattleItemScreen, battle_item_screen}};
  for (const auto& tree : trees) {
    Slice* top = tree.build();
    // The name is built from the kind, so the item screen's tree goes to "default_" plus its kind
    // name plus ".slice".
    const std::string file =
        (folder / ("default_" + slice_collection_kind_name(tree.kind) + ".slice")).string();
    SliceSaveToFile(top, file);
    // Each builder hands over a tree that nobody else owns. Deleting it before the test means that
    // the early return leaves no slices behind.
    DeleteSlice(&top, 0);
    // Stops at the first tree without a file; those written before it stay in the folder.
    if (!std::filesystem::is_regular_file(file)) return engine_fail("could not write " + file);
  }
  // The thing browsers' screen.
  Slice* browser = thingbrowser_screen();
  const std::string file = (folder / "thingbrowser.slice").string();
  SliceSaveToFile(browser, file);
  DeleteSlice(&browser, 0);
  if (!std::filesystem::is_regular_file(file)) return engine_fail("could not write " + file);
  return 0;
}

// The command reads args[0] without checking the size, so it depends on the argument count of 1
// given here.
const EngineCommand default_collections_command(
    "default-collections", "FOLDER  (writes the built-in slice collections into FOLDER)", 1,
    write_default_collections);

}  // namespace
