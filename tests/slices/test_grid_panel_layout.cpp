// Grid, Panel and Layout slices: where each arranges its children (cell,
// pane and row rectangles worked out here by hand), how they draw them
// (pages compared pixel by pixel with pictures painted here), their setters
// and keep values, the stored keys, cloning and the operation slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/slice_io.h"
#include "storage/reload.h"
#include "support/log_capture.h"
#include "support/null_slice_ops.h"
#include "support/slices_state_hooks.h"

namespace {

constexpr uint8_t kBack = 99;   // what the page shows where nothing is drawn
constexpr int kPageW = 160, kPageH = 120;
constexpr uint8_t kGridLine = 213;   // UI colour 13 as the fixture sets it
// Tests write this into ScreenX or ScreenY before a refresh. If it is still there afterwards, the
// slice was not placed. It lies far outside the positions expected in these tests, so it can't be
// mistaken for one.
constexpr int32_t kUntouched = -777;

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// Rectangles are compared as text so that a failing check prints both sets of coordinates, for
// example "(55,35 40x20)".
std::string str(const Rect& r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h) + ")";
}
Rect screen_rect(const Slice* sl) { return {sl->ScreenX, sl->ScreenY, sl->Width, sl->Height}; }
Rect rect_of(const RectType& r) { return {r.x, r.y, r.wide, r.high}; }

// What the page should show, painted from rectangles.
struct Picture {
  // Pixels are stored row by row without gaps, at index y * kPageW + x, and start as background. A
  // later fill paints over an earlier one, so fills must be listed in the order in which the
  // slices are drawn.
  std::vector<uint8_t> px = std::vector<uint8_t>(kPageW * kPageH, kBack);
  // Fills r, cut to clip (the whole page by default).
  void fill(Rect r, uint8_t colour, Rect clip = {0, 0, kPageW, kPageH}) {
    // The loops run over the overlap of r and clip, and the inner test also cuts to the page,
    // since either rectangle may start at a negative position. An empty overlap or a negative size
    // paints nothing.
    for (int y = std::max(r.y, clip.y); y < std::min(r.y + r.h, clip.y + clip.h); ++y)
      for (int x = std::max(r.x, clip.x); x < std::min(r.x + r.w, clip.x + clip.w); ++x)
        if (x >= 0 && y >= 0 && x < kPageW && y < kPageH) px[y * kPageW + x] = colour;
  }
  // Paints the outline at the grid's full size, then the top and left edge of each cell. Cell
  // sizes truncate, so the outline's far edges need not meet a cell's edge: 200 pixels in 9
  // columns makes cells of 22, which end at 198 while the right outline is at 199.
  void grid_lines(Rect g, int rows, int cols, Rect clip = {0, 0, kPageW, kPageH}) {
    fill({g.x, g.y, g.w, 1}, kGridLine, clip);
    fill({g.x, g.y + g.h - 1, g.w, 1}, kGridLine, clip);
    fill({g.x, g.y, 1, g.h}, kGridLine, clip);
    fill({g.x + g.w - 1, g.y, 1, g.h}, kGridLine, clip);
    const int cw = g.w / cols, ch = g.h / rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        fill({g.x + c * cw, g.y + r * ch, cw, 1}, kGridLine, clip);
        fill({g.x + c * cw, g.y + r * ch, 1, ch}, kGridLine, clip);
      }
  }
};

// The (name=value) children of a node, doubles printed short.
std::string keys_text(Reload::Node* node) {
  // Keys appear in stored order, each followed by a space, so the expected strings check the order
  // of writing too and must end with a space.
  std::string s;
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch)) {
    s += Reload::NodeName(ch) + "=";
    if (Reload::GetNodeType(ch) == Reload::rltFloat) {
      char buf[32];
      // The short format turns 0.25 into "0.25" and not "0.250000", which is what the expected
      // strings in KeysWritten rely on. Nodes of other types are read as integers.
      std::snprintf(buf, sizeof buf, "%g", Reload::GetFloat(ch));
      s += buf;
    } else {
      s += std::to_string(Reload::GetInteger(ch));
    }
    s += " ";
  }
  return s;
}

// Goes into failure messages, while the comparison itself is made on the records.
std::string describe(const PanelSliceData& d) {
  return "vertical=" + std::to_string(d.vertical) + " primary=" + std::to_string(d.primary) +
         " pixels=" + std::to_string(d.pixels) + " percent=" + std::to_string(d.percent) +
         " padding=" + std::to_string(d.padding) + " size_by_child=" + std::to_string(d.size_by_child);
}
// The text leaves out last_gap. If two records differ in that field alone, a failing comparison
// prints the same description for both.
std::string describe(const LayoutSliceData& d) {
  return "dir0=" + std::to_string(d.dir0) + " dir1=" + std::to_string(d.dir1) +
         " padding0=" + std::to_string(d.padding0) + " padding1=" + std::to_string(d.padding1) +
         " skip_hidden=" + std::to_string(d.skip_hidden) + " min_breadth=" +
         std::to_string(d.min_breadth) + " justified=" + std::to_string(d.justified) +
         " lrj=" + std::to_string(d.last_row_justified) + " cell_align=" +
         std::to_string(d.cell_align) + " row_align=" + std::to_string(d.row_align);
}

// Supplies a clean page, an empty document with a root node, and known global settings for each
// test. The general data and the UI colours are saved in SetUp and put back in TearDown, because
// they are shared with tests outside this fixture.
class Arrangers : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    saved_uilook = uilook;
    gen.assign(gen_length, 0);
    // Gives the UI colours distinct values. Entry 13 becomes 213, which is kGridLine, so changing
    // this formula means changing that constant too.
    for (int i = 0; i < 60; ++i) uilook[i] = 200 + i;
    reset_slice_layout_for_tests();   // parentless slices sit at the origin
    show_templates = 0;
    doc = Reload::CreateDocument();
    node = Reload::createnode(doc, "");
    Reload::setrootnode(doc, node);
    Frame* f = frame_new(kPageW, kPageH, 1, true);
    frame_clear(f, kBack);
    page = register_page(f);
    // The local handle is released once the frame is registered. From here on the tests reach the
    // frame through its page number with vpage_frame, and TearDown gives it up with free_page.
    frame_unload(&f);
  }
  void TearDown() override {
    // Deletes the top slices, and their children go with them. The loop takes references because
    // DeleteSlice wants the address of the pointer.
    for (Slice*& sl : slices) DeleteSlice(&sl);
    free_page(page);
    Reload::FreeDocument(doc);
    // A test that stops early at a failed ASSERT, or forgets to reset the flag, would otherwise
    // leave templates shown for the next one.
    show_templates = 0;
    gen = saved_gen;
    uilook = saved_uilook;
  }

  // Top slices made here are deleted by TearDown.
  Slice* keep(Slice* sl) {
    // Pass in parentless slices alone. A slice that also has a parent in the list would be deleted
    // with that parent and then once more through this list.
    slices.push_back(sl);
    return sl;
  }
  Slice* grid(int rows, int cols, int w, int h, int pad = 0) {
    // The record's fields are show, rows and cols in that order, so the helper makes a grid
    // without lines. Tests that want lines set show to -1 afterwards.
    Slice* g = keep(NewGridSlice(nullptr, GridSliceData{0, rows, cols}));
    g->Width = w;
    g->Height = h;
    g->PaddingTop = g->PaddingLeft = g->PaddingRight = g->PaddingBottom = pad;
    return g;
  }
  Slice* panel(const PanelSliceData& d, int w, int h) {
    Slice* p = keep(NewPanelSlice(nullptr, d));
    p->Width = w;
    p->Height = h;
    return p;
  }
  // A solid box: fill and edge in one colour, no border sprites.
  static Slice* box(Slice* parent, int w, int h, int colour) {
    RectangleSliceData d;
    d.bgcol = d.fgcol = colour;
    d.border = -2;
    Slice* sl = NewRectangleSlice(parent, d);
    sl->Width = w;
    sl->Height = h;
    return sl;
  }
  static Slice* filler(Slice* parent) {
    Slice* sl = NewSlice(parent);
    sl->Fill = 1;
    return sl;
  }
  // The three accessors cast without checking the slice type, so the caller must pass a slice of
  // the matching kind.
  static GridSliceData& gdat(Slice* sl) { return *static_cast<GridSliceData*>(sl->SliceData); }
  static PanelSliceData& pdat(Slice* sl) { return *static_cast<PanelSliceData*>(sl->SliceData); }
  static LayoutSliceData& ldat(Slice* sl) { return *static_cast<LayoutSliceData*>(sl->SliceData); }

  // Returns an empty text when the page equals the picture. Otherwise it names the first 12 wrong
  // pixels and, if there are more, the total, which keeps a badly wrong page from flooding the
  // output.
  std::string mismatches(const Picture& want) const {
    Frame* f = vpage_frame(page);
    std::string wrong;
    int count = 0;
    for (int y = 0; y < kPageH; ++y)
      for (int x = 0; x < kPageW; ++x) {
        // The frame is read with its own pitch, which may differ from the page width, whereas the
        // picture has rows of exactly kPageW.
        const uint8_t got = f->image[y * f->pitch + x];
        if (got == want.px[y * kPageW + x]) continue;
        if (++count <= 12)
          wrong += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                   std::to_string(got) + " want " + std::to_string(want.px[y * kPageW + x]) + "; ";
      }
    if (count > 12) wrong += std::to_string(count) + " pixels differ";
    return wrong;
  }
  void clear_page() { frame_clear(vpage_frame(page), kBack); }

  std::vector<int32_t> saved_gen;
  UIColors saved_uilook;
  Reload::Doc* doc = nullptr;
  Reload::Node* node = nullptr;
  int32_t page = -1;
  std::vector<Slice*> slices;
  LogCapture log;
};

// ---- Grid placement ------------------------------------------------------------------

TEST_F(Arrangers, GridCellAreas) {
  // The fields x and y are the grid's own position, and want is the screen rectangle of the child
  // with the given index. In the first cases a 100 x 60 grid has cells 50 x 30 apart, and the
  // padding of 5 is taken from each side of a cell, leaving 40 x 20. Child 3 is in column 1, row
  // 1: 50 + 5 and 30 + 5.
  struct Case {
    const char* what;
    int rows, cols, w, h, pad, x, y;
    int index;
    Rect want;
  } cases[] = {
      {"2x2 with padding, first cell", 2, 2, 100, 60, 5, 0, 0, 0, {5, 5, 40, 20}},
      {"2x2 with padding, second cell", 2, 2, 100, 60, 5, 0, 0, 1, {55, 5, 40, 20}},
      {"2x2 with padding, last cell", 2, 2, 100, 60, 5, 0, 0, 3, {55, 35, 40, 20}},
      {"a fifth child goes in a third row below the grid", 2, 2, 100, 60, 5, 0, 0, 4,
       {5, 65, 40, 20}},
      {"rows 0 is one row", 0, 3, 90, 30, 0, 0, 0, 2, {60, 0, 30, 30}},
      {"rows 0, the next row starts one cell height down", 0, 3, 90, 30, 0, 0, 0, 3,
       {0, 30, 30, 30}},
      {"negative cols is one column", 2, -2, 50, 40, 0, 0, 0, 1, {0, 20, 50, 20}},
      {"cell sizes truncate; the grid's screen position is added", 1, 2, 101, 10, 0, 7, 3, 1,
       {57, 3, 50, 10}},
  };
  for (const Case& c : cases) {
    Slice* g = grid(c.rows, c.cols, c.w, c.h, c.pad);
    g->X = c.x;
    g->Y = c.y;
    std::vector<Slice*> kids;
    // The children before the tested one have to exist, since a child's cell follows from its
    // index among its siblings. Children 0 to index are made.
    for (int i = 0; i <= c.index; ++i) kids.push_back(filler(g));
    RefreshSliceTreeScreenPos(g);
    EXPECT_EQ(str(screen_rect(kids[c.index])), str(c.want)) << c.what << " (tree refresh)";

    // A single chain refresh does not know the index and counts it.
    kids[c.index]->ScreenX = kids[c.index]->ScreenY = kUntouched;
    RefreshSliceScreenPos(kids[c.index]);
    EXPECT_EQ(str(screen_rect(kids[c.index])), str(c.want)) << c.what << " (chain refresh)";
  }

  // A child that does not fill is aligned and anchored inside its cell.
  Slice* g = grid(2, 2, 100, 60, 5);
  // Three placeholders occupy the first three cells, so the centred slice gets the last one, whose
  // padded area is 40 x 20 at (55, 35). Half the area less half the slice gives the expected (70,
  // 42).
  for (int i = 0; i < 3; ++i) NewSlice(g);
  Slice* centred = NewSlice(g);
  centred->Width = 10;
  centred->Height = 6;
  CenterSlice(centred);
  RefreshSliceTreeScreenPos(g);
  EXPECT_EQ(str(screen_rect(centred)), str({55 + 20 - 5, 35 + 10 - 3, 10, 6}));
}

TEST_F(Arrangers, ChildIndexCountsTemplatesOnlyWhileShown) {
  // Grid of three columns, Panel of two panes: children A, a template, B.
  Slice* g = grid(1, 3, 90, 10);
  Slice* ga = filler(g);
  Slice* gt = filler(g);
  gt->Template = 1;
  Slice* gb = filler(g);

  PanelSliceData half;
  half.percent = 0.5;
  Slice* p = panel(half, 100, 10);
  Slice* pa = filler(p);
  Slice* pt = filler(p);
  pt->Template = 1;
  Slice* pb = filler(p);

  // B comes after a template. While templates are hidden it counts as index 1, which is x 30 in
  // the grid and 50 in the panel. While they are shown it is index 2, x 60 in the grid, and the
  // panel has no third pane, so its position stays as it was.
  struct Case {
    uint8_t shown;
    int32_t grid_b_x;
    int32_t panel_b_x;
  } cases[] = {
      {0, 30, 50},          // B takes the second cell / pane
      {1, 60, kUntouched},  // B is third: the grid's third cell, no pane
  };
  for (const Case& c : cases) {
    show_templates = c.shown;
    gb->ScreenX = pb->ScreenX = kUntouched;
    RefreshSliceTreeScreenPos(g);
    RefreshSliceTreeScreenPos(p);
    EXPECT_EQ(ga->ScreenX, 0);
    EXPECT_EQ(pa->ScreenX, 0);
    EXPECT_EQ(gb->ScreenX, c.grid_b_x) << "shown " << int(c.shown);
    EXPECT_EQ(pb->ScreenX, c.panel_b_x) << "shown " << int(c.shown);
    // Without this reset the values left by the tree refresh would satisfy the checks that follow,
    // even if the chain refresh did nothing.
    gb->ScreenX = pb->ScreenX = kUntouched;
    RefreshSliceScreenPos(gb);
    RefreshSliceScreenPos(pb);
    EXPECT_EQ(gb->ScreenX, c.grid_b_x) << "shown " << int(c.shown) << " (chain)";
    EXPECT_EQ(pb->ScreenX, c.panel_b_x) << "shown " << int(c.shown) << " (chain)";
  }
  show_templates = 0;

  // Visible-only refreshes leave invisible children alone.
  ga->Visible = 0;
  ga->ScreenX = kUntouched;
  pa->Visible = 0;
  pa->ScreenX = kUntouched;
  // The index is passed in by hand here. Although this slice is the grid's first child, the later
  // call with index 2 puts it at 60, two cells of 30 along, so a given index is used as it is and
  // not counted again.
  GridChildRefresh(g, ga, 2, true);
  PanelChildRefresh(p, pa, 1, true);
  EXPECT_EQ(ga->ScreenX, kUntouched);
  EXPECT_EQ(pa->ScreenX, kUntouched);
  GridChildRefresh(g, ga, 2, false);
  PanelChildRefresh(p, pa, 1, false);
  EXPECT_EQ(ga->ScreenX, 60);
  EXPECT_EQ(pa->ScreenX, 50);

  // A stranger is a bug, placed as the first child.
  for (Slice* parent : {g, p}) {
    Slice* stranger = keep(NewSlice(nullptr));
    stranger->Fill = 1;
    stranger->ScreenX = kUntouched;
    // The log gathers messages over the whole test, and this loop runs for two parents, so the
    // check is on the increase and not on the total.
    const int before = log.count("slice not a child of its parent");
    // An index of -1 asks the operation to find the child's place among the siblings. That search
    // fails here, because the stranger has no parent.
    parent->ChildRefresh(parent, stranger, -1, false);
    EXPECT_EQ(log.count("slice not a child of its parent"), before + 1);
    EXPECT_EQ(stranger->ScreenX, 0);
  }
}

// ---- Grid drawing ------------------------------------------------------------------------

TEST_F(Arrangers, GridDrawsLinesAndClipsChildrenToCells) {
  // A 2x2 grid at (10, 8), 100 x 60, padding 5; five 60 x 40 boxes, the
  // second one invisible (it still takes its cell).
  const Rect g_rect{10, 8, 100, 60};
  // The cells are 50 x 30 apart, with the padding of 5 taken off each side. The fifth is where a
  // third row would begin, below the grid's own 60 pixels.
  const Rect cells[5] = {{15, 13, 40, 20}, {65, 13, 40, 20}, {15, 43, 40, 20},
                         {65, 43, 40, 20}, {15, 73, 40, 20}};
  struct Case {
    const char* what;
    bool clip, show;
  } cases[] = {{"clipped, lines", true, true},
               {"unclipped, lines", false, true},
               {"clipped, no lines", true, false}};
  for (const Case& c : cases) {
    clear_page();
    Slice* g = grid(2, 2, g_rect.w, g_rect.h, 5);
    g->X = g_rect.x;
    g->Y = g_rect.y;
    g->Clip = c.clip;
    gdat(g).show = c.show ? -1 : 0;
    for (int i = 0; i < 5; ++i) box(g, 60, 40, 31 + i);
    // Hidden before drawing, so box 32 must not show. The boxes after it still keep their cells,
    // which is why the loop below leaves out index 1 without moving the others.
    SliceChildByIndex(g, 1)->Visible = 0;
    DrawSlice(g, page);

    Picture want;
    if (c.show) want.grid_lines(g_rect, 2, 2);
    // The order of this list matters. Unclipped boxes are larger than their cells and overlap: the
    // first covers rows 13 to 52 and the third starts at row 43, so the later child has to be
    // painted on top. The lines come before them because the boxes cover those as well.
    for (int i : {0, 2, 3, 4}) {
      const Rect full{cells[i].x, cells[i].y, 60, 40};
      if (!c.clip) want.fill(full, 31 + i);
      else if (i < 4) want.fill(full, 31 + i, cells[i]);   // the fifth has no cell
    }
    EXPECT_EQ(mismatches(want), "") << c.what;
  }

  // A zero-sized cell draws only the outline.
  clear_page();
  // Fifty columns in 20 pixels give a cell width of 0, while the rows are still 4 pixels high. The
  // outline's last row is 4 + 12 - 1 = 15 and its last column is 4 + 20 - 1 = 23.
  Slice* thin = grid(3, 50, 20, 12);
  gdat(thin).show = -1;
  thin->X = 4;
  thin->Y = 4;
  DrawSlice(thin, page);
  Picture want;
  want.fill({4, 4, 20, 1}, kGridLine);
  want.fill({4, 15, 20, 1}, kGridLine);
  want.fill({4, 4, 1, 12}, kGridLine);
  want.fill({23, 4, 1, 12}, kGridLine);
  EXPECT_EQ(mismatches(want), "");

  // The child drawing is only for Grid slices.
  Slice* r = keep(box(nullptr, 5, 5, 3));
  // Calls the grid's operation directly on a rectangle slice, which has no grid record to read. It
  // must log the wrong type instead.
  GridChildDraw(r, page);
  EXPECT_TRUE(log.contains("GridChildDraw illegal slice type"));
}

TEST_F(Arrangers, GridLinesCutToTheClip) {
  // Lines are drawn only where the clip lets them: off the page's top-left
  // corner, and inside a clipping parent.
  struct Case {
    const char* what;
    Rect grid;
    int rows, cols;
    Rect clip;   // of the parent; the whole page when it does not clip
    bool parent_clips;
  } cases[] = {
      {"off the page's top-left corner", {-15, -7, 200, 150}, 7, 9, {0, 0, kPageW, kPageH}, false},
      {"inside a clipping parent", {-10, -5, 150, 100}, 5, 6, {20, 20, 50, 40}, true},
  };
  for (const Case& c : cases) {
    clear_page();
    Slice* parent = keep(NewSlice(nullptr));
    parent->X = c.clip.x;
    parent->Y = c.clip.y;
    parent->Width = c.clip.w;
    parent->Height = c.clip.h;
    parent->Visible = 1;
    // In the first case the parent covers the page and does not clip, so the page's own edges do
    // the cutting. In the second the parent's 50 x 40 area does it.
    parent->Clip = c.parent_clips;
    Slice* g = NewGridSlice(parent, GridSliceData{-1, c.rows, c.cols});
    g->X = c.grid.x;
    g->Y = c.grid.y;
    g->Width = c.grid.w;
    g->Height = c.grid.h;
    DrawSlice(parent, page);
    Picture want;
    // The grid's position is relative to its parent. In the second case that makes (10, 15) on the
    // screen with cells of 25 x 20. Inside the clip, which runs from 20 to 69 and from 20 to 59,
    // just the lines at x 35 and 60 and at y 35 and 55 remain.
    const Rect at{c.clip.x + c.grid.x, c.clip.y + c.grid.y, c.grid.w, c.grid.h};
    want.grid_lines(at, c.rows, c.cols, c.clip);
    EXPECT_EQ(mismatches(want), "") << c.what;
  }

  // A million by a million cells of 2 x 2 pixels: only the cells on the
  // page are visited, so this draws at once. Every even row is a line, and
  // every even pixel of the odd rows.
  clear_page();
  Slice* huge = grid(1000000, 1000000, 2000000, 2000000);
  gdat(huge).show = -1;
  DrawSlice(huge, page);
  // The expected page is painted pixel by pixel because grid_lines visits each cell, which for a
  // million by a million would not finish in reasonable time.
  Picture want;
  for (int y = 0; y < kPageH; ++y)
    for (int x = 0; x < kPageW; ++x)
      if (y % 2 == 0 || x % 2 == 0) want.px[y * kPageW + x] = kGridLine;
  EXPECT_EQ(mismatches(want), "");
}

TEST_F(Arrangers, ShownTemplatesAreDrawnInTheirCellsAndPanes) {
  // Children: a template, then three boxes. A 1x3 clipping Grid of 90 x 10
  // cells and a clipping Panel in halves of 60 x 10, both filled per cell
  // by 40 x 10 boxes; the colour of each box tells which child it is.
  struct Case {
    uint8_t shown;
    std::vector<std::pair<int, uint8_t>> grid_boxes, panel_boxes;   // x, colour
  } cases[] = {
      {0, {{0, 72}, {30, 73}, {60, 74}}, {{0, 72}, {60, 73}}},
      {1, {{0, 71}, {30, 72}, {60, 73}}, {{0, 71}, {60, 72}}},
  };
  for (const Case& c : cases) {
    show_templates = c.shown;
    for (bool is_grid : {true, false}) {
      clear_page();
      Slice* top = is_grid ? grid(1, 3, 90, 10) : panel(PanelSliceData{}, 120, 10);
      top->Clip = 1;
      for (int i = 0; i < 4; ++i) box(top, 40, 10, 71 + i);
      // The first box, colour 71, becomes the template. Hidden, it uses no cell and the boxes
      // start with 72. Shown, it takes the first cell and pushes the last box out of the grid's
      // three cells.
      top->FirstChild->Template = 1;
      DrawSlice(top, page);
      Picture want;
      // In the grid, the 40 pixel boxes are cut to cells of 30. In the panel they fit into panes
      // of 60, so there the colours and positions are what is tested.
      const int cell = is_grid ? 30 : 60;
      for (const auto& [x, colour] : is_grid ? c.grid_boxes : c.panel_boxes)
        want.fill({x, 0, 40, 10}, colour, {x, 0, cell, 10});
      EXPECT_EQ(mismatches(want), "") << (is_grid ? "grid" : "panel") << ", shown "
                                      << int(c.shown);
    }
  }
  show_templates = 0;
}

// ---- Panel areas --------------------------------------------------------------------------

TEST_F(Arrangers, PanelPaneAreas) {
  // The record's fields are vertical, primary, pixels, percent, padding and size_by_child. The gap
  // is taken off before the percentage: (200 - 10) * 0.25 is 47.5, floored to 47, plus 10 pixels
  // gives 57. The other pane gets 190 - 57 = 133 and starts at 3 + 57 + 10 = 70.
  struct Case {
    const char* what;
    PanelSliceData d;
    int w, h;
    int pad_t, pad_l, pad_r, pad_b;
    Rect pane0, pane1;
  } cases[] = {
      {"a quarter plus 10", {0, 0, 10, 0.25, 0, 0}, 200, 50, 0, 0, 0, 0,
       {3, 2, 60, 50}, {63, 2, 140, 50}},
      {"with a gap of 10 the quarter is floored", {0, 0, 10, 0.25, 10, 0}, 200, 50, 0, 0, 0, 0,
       {3, 2, 57, 50}, {70, 2, 133, 50}},
      {"primary 1 puts the computed pane second", {0, 1, 10, 0.25, 0, 0}, 200, 50, 0, 0, 0, 0,
       {3, 2, 140, 50}, {143, 2, 60, 50}},
      {"vertical with paddings", {-1, 0, 0, 0.5, 0, 0}, 40, 200, 4, 2, 3, 6,
       {5, 6, 35, 95}, {5, 101, 35, 95}},
      {"paddings and a gap", {0, 0, 0, 0.3, 4, 0}, 100, 20, 1, 2, 3, 1,
       {5, 3, 27, 18}, {36, 3, 64, 18}},
      {"the primary pane may outgrow the panel", {0, 0, 10, 1.0, 0, 0}, 100, 20, 0, 0, 0, 0,
       {3, 2, 110, 20}, {113, 2, -10, 20}},
  };
  for (const Case& c : cases) {
    Slice* p = panel(c.d, c.w, c.h);
    p->X = 3;
    p->Y = 2;
    p->PaddingTop = c.pad_t;
    p->PaddingLeft = c.pad_l;
    p->PaddingRight = c.pad_r;
    p->PaddingBottom = c.pad_b;
    // The pane areas are in screen coordinates, so the panel itself must have been placed before
    // CalcPanelArea is asked. Without this refresh the offset of (3, 2) would be missing.
    RefreshSliceScreenPos(p);
    EXPECT_EQ(str(rect_of(CalcPanelArea(p, 0))), str(c.pane0)) << c.what;
    EXPECT_EQ(str(rect_of(CalcPanelArea(p, 1))), str(c.pane1)) << c.what;
    for (int other : {-1, 2})
      EXPECT_EQ(str(rect_of(CalcPanelArea(p, other))), str({3, 2, 0, 0})) << c.what;
  }
  EXPECT_EQ(str(rect_of(CalcPanelArea(nullptr, 0))), str({}));
  EXPECT_TRUE(log.contains("CalcPanelArea null par ptr"));
}

// The primary pane is the larger of its computed length and the primary child's size, and the
// other pane gets what is left. With paddings of 5 the inner width is 190, so a child of 100
// leaves 90, and a filling child takes the whole 190 and leaves 0.
TEST_F(Arrangers, PanelSizedByItsPrimaryChild) {
  // 200 wide, a quarter: 50 pixels unless the primary child is longer.
  struct Case {
    const char* what;
    int primary;
    int child_width;      // of the primary child; 0: the panel has no such child
    bool fills, visible;
    int pad_lr;
    int primary_len;
  } cases[] = {
      {"a wider child widens the pane", 0, 100, false, true, 0, 100},
      {"a narrower child does not narrow it", 0, 20, false, true, 0, 50},
      {"the second child when it is primary", 1, 120, false, true, 0, 120},
      {"no child, no minimum", 1, 0, false, true, 0, 50},
      {"a filling child is first given the padded area", 0, 0, true, true, 5, 190},
      {"an invisible child is measured where it is", 0, 100, true, false, 5, 100},
  };
  for (const Case& c : cases) {
    PanelSliceData d;
    d.percent = 0.25;
    d.primary = c.primary;
    d.size_by_child = -1;
    Slice* p = panel(d, 200, 50);
    p->PaddingLeft = p->PaddingRight = c.pad_lr;
    Slice* first = NewSlice(p);
    // When primary is 1 and no width is given, the panel keeps a single child. That is the case of
    // a primary pane without a child to measure.
    if (c.primary == 0 || c.child_width) {
      Slice* measured = c.primary == 0 ? first : NewSlice(p);
      measured->Width = c.child_width;
      // The filling child starts with a width of 0, so the expected 190 can come only from the
      // padded area it is given before it is measured.
      measured->Fill = c.fills;
      measured->Visible = c.visible;
    }
    RefreshSliceScreenPos(p);
    const Rect area = rect_of(CalcPanelArea(p, c.primary));
    const Rect other = rect_of(CalcPanelArea(p, 1 - c.primary));
    EXPECT_EQ(area.w, c.primary_len) << c.what;
    EXPECT_EQ(other.w, 200 - 2 * c.pad_lr - c.primary_len) << c.what;
  }
}

TEST_F(Arrangers, PanelPlacesOnlyItsFirstTwoChildren) {
  PanelSliceData d;
  d.percent = 0.25;
  d.pixels = 10;
  Slice* p = panel(d, 200, 50);
  Slice* c0 = filler(p);
  Slice* c1 = NewSlice(p);
  c1->Width = c1->Height = 10;
  // The second pane runs from 60 to 200, since the first takes 200 * 0.25 + 10. Anchored to its
  // lower right corner, a 10 x 10 slice lands at (190, 40).
  RealignSlice(c1, alignRight, alignBottom, alignRight, alignBottom);
  Slice* c2 = filler(p);
  // The third child would fill its area if it had one. Its sentinel position and its size of 5 x 0
  // must both survive, which shows that it is neither moved nor resized.
  c2->ScreenX = kUntouched;
  c2->ScreenY = kUntouched;
  c2->Width = 5;
  RefreshSliceTreeScreenPos(p);
  EXPECT_EQ(str(screen_rect(c0)), str({0, 0, 60, 50}));
  EXPECT_EQ(str(screen_rect(c1)), str({190, 40, 10, 10}));
  EXPECT_EQ(str(screen_rect(c2)), str({kUntouched, kUntouched, 5, 0}));
  RefreshSliceScreenPos(c2);
  EXPECT_EQ(c2->ScreenX, kUntouched);
}

// ---- Panel drawing -------------------------------------------------------------------------

TEST_F(Arrangers, PanelDrawsTwoChildrenInTheirPanes) {
  // 120 x 60 at (10, 10), halves with a gap of 10: panes (10,10 55x60) and
  // (75,10 55x60). Children: a hidden template, then three 70 x 70 boxes.
  const Rect pane0{10, 10, 55, 60}, pane1{75, 10, 55, 60};
  struct Case {
    const char* what;
    bool clip;
    bool first_visible;
  } cases[] = {{"clipped", true, true},
               {"unclipped", false, true},
               {"an invisible first child keeps its pane", true, false}};
  for (const Case& c : cases) {
    clear_page();
    PanelSliceData d;
    // With a gap of 10 the 120 pixels leave 110 to share, so each pane is 55 wide and the second
    // begins at 10 + 55 + 10 = 75.
    d.padding = 10;
    Slice* p = panel(d, 120, 60);
    p->X = p->Y = 10;
    p->Clip = c.clip;
    Slice* t = box(p, 150, 100, 44);
    // The template is the first child but must take no pane. If it were counted, box 41 would move
    // to the second pane and box 42 would not be drawn.
    t->Template = 1;
    Slice* b0 = box(p, 70, 70, 41);
    b0->Visible = c.first_visible;
    box(p, 70, 70, 42);
    box(p, 70, 70, 43);   // the third: never drawn
    DrawSlice(p, page);

    Picture want;
    // Box 41 is painted first because, unclipped, it reaches to x 79 and the second box starts at
    // 75, so the later child covers the overlap.
    if (c.first_visible) {
      if (c.clip) want.fill({10, 10, 70, 70}, 41, pane0);
      else want.fill({10, 10, 70, 70}, 41);
    }
    if (c.clip) want.fill({75, 10, 70, 70}, 42, pane1);
    else want.fill({75, 10, 70, 70}, 42);
    EXPECT_EQ(mismatches(want), "") << c.what;
  }
}

TEST_F(Arrangers, PanelSizedByChildDrawsItInItsPane) {
  // 120 x 60 at (10, 10), in halves. Measuring the primary child must not
  // move it out of its pane: the pane areas are worked out again for the
  // other child and for clipping while drawing, after it was placed.
  struct Case {
    // Both boxes are narrower than half of 120, so measuring does not change the panes of 60. The
    // right-aligned box of 20 then belongs at 10 + 60 - 20 = 50. The position is checked on the
    // slices as well as on the page, since a box moved by the measuring would be clipped wrongly
    // too.
    const char* what;
    int primary;
    Rect want0, want1;   // where the two boxes are drawn
  } cases[] = {
      {"the second child primary", 1, {10, 10, 20, 20}, {70, 10, 30, 30}},
      {"the first child primary, aligned right", 0, {50, 10, 20, 20}, {70, 10, 30, 30}},
  };
  for (const Case& c : cases) {
    clear_page();
    PanelSliceData d;
    d.primary = c.primary;
    d.size_by_child = -1;
    Slice* p = panel(d, 120, 60);
    p->X = p->Y = 10;
    p->Clip = 1;
    Slice* b0 = box(p, 20, 20, 41);
    if (c.primary == 0) RealignSlice(b0, alignRight, 127, alignRight);
    Slice* b1 = box(p, 30, 30, 42);
    DrawSlice(p, page);
    EXPECT_EQ(str(screen_rect(b0)), str(c.want0)) << c.what;
    EXPECT_EQ(str(screen_rect(b1)), str(c.want1)) << c.what;
    Picture want;
    want.fill(c.want0, 41);
    want.fill(c.want1, 42);
    EXPECT_EQ(mismatches(want), "") << c.what;
  }
}

// ---- Layout --------------------------------------------------------------------------------

TEST_F(Arrangers, LayoutFlowsChildrenIntoRows) {
  struct Kid {
    int w, h;
    bool visible = true;
    int x = 0, y = 0;
  };
  // Starts from the default record and changes just the fields a case is about, so a case's text
  // need not repeat the rest. The defaults flow rightward with rows going down.
  auto with = [](std::function<void(LayoutSliceData&)> f) {
    LayoutSliceData d;
    f(d);
    return d;
  };
  // With a padding of 10, two slices of 40 take 90 of the 100 pixels and the third would need 140,
  // so it starts a new row. This one list thus serves many cases with a full row and a row of one.
  const std::vector<Kid> three40 = {{40, 10}, {40, 10}, {40, 10}};
  // Three slices of 30 fill 90 of 100 pixels. Justified, the remaining 10 are shared by two gaps,
  // so they start at 0, 35 and 70. The last row of two either keeps that gap of 5 or, fully
  // justified, goes to 0 and 70.
  const std::vector<Kid> five30 = {{30, 10}, {30, 10}, {30, 10}, {30, 10}, {30, 10}};
  const std::vector<Kid> three10x20 = {{10, 20}, {10, 20}, {10, 20}};
  struct Case {
    const char* what;
    // In dir0, the direction along a row, and dir1, the direction from row to row, 0 is up, 1
    // right, 2 down and 3 left. When both lie on the same axis, dir1 is replaced by a direction
    // across it.
    LayoutSliceData d;
    int w, h;
    int pad_t, pad_l, pad_r, pad_b;
    std::vector<Kid> kids;
    // There must be one entry per child, in child order, including the children that are not
    // placed, because the checks below index this list by the child's position.
    std::vector<std::pair<int, int>> want;   // relative to the layout; kUntouched: not placed
  } cases[] = {
      {"rows of two and one", with([](auto& d) { d.padding0 = 10; }), 100, 100, 0, 0, 0, 0,
       three40, {{0, 0}, {50, 0}, {0, 10}}},
      {"a gap between rows", with([](auto& d) { d.padding0 = 10, d.padding1 = 3; }), 100, 100,
       0, 0, 0, 0, three40, {{0, 0}, {50, 0}, {0, 13}}},
      {"justified: a row of one is never spread",
       with([](auto& d) { d.padding0 = 10, d.justified = -1; }), 100, 100, 0, 0, 0, 0, three40,
       {{0, 0}, {60, 0}, {0, 10}}},
      {"justified last row too: still one child",
       with([](auto& d) { d.padding0 = 10, d.justified = -1, d.last_row_justified = -1; }), 100,
       100, 0, 0, 0, 0, three40, {{0, 0}, {60, 0}, {0, 10}}},
      {"leftward, row_align right hugs the right edge",
       with([](auto& d) { d.dir0 = 3, d.padding0 = 10, d.row_align = 2; }), 100, 100, 0, 0, 0,
       0, three40, {{60, 0}, {10, 0}, {60, 10}}},
      {"leftward, row_align left", with([](auto& d) { d.dir0 = 3, d.padding0 = 10; }), 100, 100,
       0, 0, 0, 0, three40, {{50, 0}, {0, 0}, {0, 10}}},
      {"rightward, centred rows", with([](auto& d) { d.padding0 = 10, d.row_align = 1; }), 100,
       100, 0, 0, 0, 0, three40, {{5, 0}, {55, 0}, {30, 10}}},
      {"leftward, centred rows",
       with([](auto& d) { d.dir0 = 3, d.padding0 = 10, d.row_align = 1; }), 100, 100, 0, 0, 0, 0,
       three40, {{55, 0}, {5, 0}, {30, 10}}},
      {"the last row keeps the spacing of the row above",
       with([](auto& d) { d.justified = -1; }), 100, 100, 0, 0, 0, 0, five30,
       {{0, 0}, {35, 0}, {70, 0}, {0, 10}, {35, 10}}},
      {"the last row justified fully",
       with([](auto& d) { d.justified = -1, d.last_row_justified = -1; }), 100, 100, 0, 0, 0, 0,
       five30, {{0, 0}, {35, 0}, {70, 0}, {0, 10}, {70, 10}}},
      {"a single justified row is the last row", with([](auto& d) { d.justified = -1; }), 100,
       100, 0, 0, 0, 0, {{30, 10}, {30, 10}}, {{0, 0}, {30, 0}}},
      {"every refresh starts without a previous row's spacing",
       with([](auto& d) { d.justified = -1, d.last_gap = 7.0; }), 100, 100, 0, 0, 0, 0,
       {{30, 10}, {30, 10}}, {{0, 0}, {30, 0}}},
      {"the layout's padding", with([](auto& d) { d.padding0 = 10; }), 100, 50, 2, 3, 4, 5,
       three40, {{3, 2}, {53, 2}, {3, 12}}},
      {"rows upward from the bottom", with([](auto& d) { d.padding0 = 10, d.dir1 = 0; }), 100,
       100, 0, 0, 0, 0, three40, {{0, 90}, {50, 90}, {0, 80}}},
      {"a same-axis pair runs as rows upward", with([](auto& d) { d.padding0 = 10, d.dir1 = 3; }),
       100, 100, 0, 0, 0, 0, three40, {{0, 90}, {50, 90}, {0, 80}}},
      {"downward columns, left to right", with([](auto& d) { d.dir0 = 2, d.dir1 = 1, d.padding0 = 5; }),
       100, 50, 0, 0, 0, 0, three10x20, {{0, 0}, {0, 25}, {10, 0}}},
      {"upward columns, right to left", with([](auto& d) { d.dir0 = 0, d.dir1 = 3, d.padding0 = 5; }),
       100, 50, 0, 0, 0, 0, three10x20, {{90, 25}, {90, 0}, {80, 0}}},
      {"centred across the row", with([](auto& d) { d.cell_align = 1; }), 100, 100, 0, 0, 0, 0,
       {{20, 10}, {20, 20}, {20, 6}}, {{0, 5}, {20, 0}, {40, 7}}},
      {"at the end of the row", with([](auto& d) { d.cell_align = 2; }), 100, 100, 0, 0, 0, 0,
       {{20, 10}, {20, 20}, {20, 6}}, {{0, 10}, {20, 0}, {40, 14}}},
      {"a minimum breadth", with([](auto& d) { d.cell_align = 2, d.min_breadth = 30; }), 100,
       100, 0, 0, 0, 0, {{20, 10}, {20, 10}}, {{0, 20}, {20, 20}}},
      {"hidden children take their place", with([](auto& d) { d.padding0 = 10; }), 100, 100, 0,
       0, 0, 0, {{40, 10}, {40, 10, false}, {40, 10}}, {{0, 0}, {50, 0}, {0, 10}}},
      {"skip_hidden", with([](auto& d) { d.padding0 = 10, d.skip_hidden = -1; }), 100, 100, 0, 0,
       0, 0, {{40, 10}, {40, 10, false}, {40, 10}},
       {{0, 0}, {kUntouched, kUntouched}, {50, 0}}},
      {"a child's own position shifts only itself", with([](auto& d) { d.padding0 = 10; }), 100,
       100, 0, 0, 0, 0, {{40, 10, true, 2, 3}, {40, 10}}, {{2, 3}, {50, 0}}},
      {"a too long first child still makes a row", {}, 100, 100, 0, 0, 0, 0,
       {{150, 10}, {40, 10}}, {{0, 0}, {0, 10}}},
      {"a too long child's row aligned right", with([](auto& d) { d.row_align = 2; }), 100, 100,
       0, 0, 0, 0, {{150, 10}, {40, 10}}, {{-50, 0}, {60, 10}}},
  };
  for (const Case& c : cases) {
    Slice* lay = keep(NewLayoutSlice(nullptr, c.d));
    lay->X = 5;
    lay->Y = 4;
    lay->Width = c.w;
    lay->Height = c.h;
    lay->PaddingTop = c.pad_t;
    lay->PaddingLeft = c.pad_l;
    lay->PaddingRight = c.pad_r;
    lay->PaddingBottom = c.pad_b;
    for (const Kid& k : c.kids) {
      Slice* sl = NewSlice(lay);
      sl->Width = k.w;
      sl->Height = k.h;
      sl->Visible = k.visible;
      sl->X = k.x;
      sl->Y = k.y;
      sl->ScreenX = sl->ScreenY = kUntouched;
    }
    // Subtracts the layout's own position of (5, 4) so that the table can use relative numbers. A
    // child that should stay unplaced is compared without it, as its sentinel was never offset.
    auto placements = [&] {
      std::string got;
      int i = 0;
      for (Slice* ch = lay->FirstChild; ch; ch = ch->NextSibling, ++i) {
        const bool placed = c.want[i].first != kUntouched;
        got += "(" + std::to_string(ch->ScreenX - (placed ? 5 : 0)) + "," +
               std::to_string(ch->ScreenY - (placed ? 4 : 0)) + ") ";
      }
      return got;
    };
    std::string want;
    for (const auto& [x, y] : c.want)
      want += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(placements(), want) << c.what;

    // Refreshing one child lays the whole row set out again, from scratch:
    // the spacing of the previous refresh's last row is not carried over.
    for (Slice* ch = lay->FirstChild; ch; ch = ch->NextSibling)
      if (c.want[SliceIndexAmongSiblings(ch)].first != kUntouched) ch->ScreenX = ch->ScreenY = 0;
    // The placed children were first set to 0, so that old positions can't pass the check. Asking
    // for the last child alone must then restore its siblings as well, because a child's place
    // depends on the rows before it.
    RefreshSliceScreenPos(lay->LastChild);
    EXPECT_EQ(placements(), want) << c.what << " (chain refresh)";
  }
}

TEST_F(Arrangers, LayoutSizesFillersAndSkipsTemplates) {
  LayoutSliceData d;
  Slice* lay = keep(NewLayoutSlice(nullptr, d));
  lay->Width = 100;
  lay->Height = 60;
  lay->PaddingLeft = 3;
  lay->PaddingRight = 4;
  lay->PaddingTop = 1;
  Slice* wide = NewSlice(lay);
  wide->Fill = 1;
  // Filling horizontally takes the inner width, 100 - 3 - 4 = 93, and keeps the height of 10. No
  // other slice fits beside it, so the last one goes to the next row at 1 + 10 = 11.
  wide->FillMode = sliceFillHoriz;
  wide->Height = 10;
  Slice* templ = NewSlice(lay);
  templ->Template = 1;
  templ->Width = 40;
  templ->Height = 10;
  templ->ScreenX = kUntouched;
  Slice* last = NewSlice(lay);
  last->Width = 40;
  last->Height = 10;
  RefreshSliceTreeScreenPos(lay);
  EXPECT_EQ(str(screen_rect(wide)), str({3, 1, 93, 10}));
  EXPECT_EQ(templ->ScreenX, kUntouched);
  EXPECT_EQ(str(screen_rect(last)), str({3, 11, 40, 10}));

  // Shown templates take part like any child; the one filling vertically
  // takes the inner height.
  show_templates = 1;
  // Filling vertically gives the inner height of 60 - 1 = 59. The template and the last slice need
  // 40 + 40 pixels of the 93, so they share the second row and the last one moves to x 43.
  templ->Fill = 1;
  templ->FillMode = sliceFillVert;
  RefreshSliceTreeScreenPos(lay);
  EXPECT_EQ(str(screen_rect(templ)), str({3, 11, 40, 59}));
  EXPECT_EQ(str(screen_rect(last)), str({3 + 40, 11, 40, 10}));
  show_templates = 0;

  // Nothing to lay out is no bug; a row without a child is.
  Slice* empty = keep(NewLayoutSlice(nullptr, d));
  Slice* only_template = NewSlice(empty);
  only_template->Template = 1;
  RefreshSliceTreeScreenPos(empty);
  EXPECT_FALSE(log.contains("SpaceRow: no children"));
  // The vector and the breadth start with values that a real row would replace. After the failed
  // call the vector must be empty, so that a caller does not use positions of an earlier row.
  std::vector<int32_t> positions{1, 2};
  int32_t breadth = -1;
  EXPECT_EQ(SpaceRow(ldat(empty), empty, empty->FirstChild, false, 1, positions, breadth), nullptr);
  EXPECT_TRUE(log.contains("SpaceRow: no children"));
  EXPECT_TRUE(positions.empty());
}

// ---- A whole tree drawn ---------------------------------------------------------------------

TEST_F(Arrangers, PanelOfGridAndLayoutDrawn) {
  // A 160 x 120 Panel in halves; pane 0 holds a 2x2 Grid with lines and
  // three centred 20 x 20 boxes, pane 1 a Layout of four 30 x 10 boxes.
  Slice* p = panel(PanelSliceData{}, kPageW, kPageH);
  Slice* g = NewGridSlice(p, GridSliceData{-1, 2, 2});
  // Without filling, the grid would not take the size of its pane. Filled, it is 80 x 120 with
  // cells of 40 x 60, and a centred 20 x 20 box sits 10 pixels in and 20 down from its cell's
  // corner.
  g->Fill = 1;
  for (int i = 0; i < 3; ++i) CenterSlice(box(g, 20, 20, 51 + i));
  LayoutSliceData ld;
  ld.padding0 = 4;
  ld.padding1 = 2;
  Slice* lay = NewLayoutSlice(p, ld);
  lay->Fill = 1;
  // The second pane starts at 80, so the first box is at (82, 2) and the next at 82 + 30 + 4 =
  // 116. A third would start at 150 and pass the edge at 160, so it opens a row at 2 + 10 + 2 =
  // 14.
  lay->PaddingLeft = lay->PaddingTop = 2;
  for (int i = 0; i < 4; ++i) box(lay, 30, 10, 61 + i);
  DrawSlice(p, page);

  Picture want;
  want.grid_lines({0, 0, 80, 120}, 2, 2);
  want.fill({10, 20, 20, 20}, 51);
  want.fill({50, 20, 20, 20}, 52);
  want.fill({10, 80, 20, 20}, 53);
  want.fill({82, 2, 30, 10}, 61);
  want.fill({116, 2, 30, 10}, 62);
  want.fill({82, 14, 30, 10}, 63);
  want.fill({116, 14, 30, 10}, 64);
  EXPECT_EQ(mismatches(want), "");
}

// ---- Setters -----------------------------------------------------------------------------------

TEST_F(Arrangers, SettersAndTheirKeepValues) {
  struct GridCase {
    const char* what;
    int32_t rows, cols, show;
    GridSliceData want;
  } grid_cases[] = {
      {"all kept", 0, 0, -2, {0, 1, 1}},
      {"rows, cols and show", 3, 4, 7, {-1, 3, 4}},
      {"negative counts are kept", -1, -5, 0, {0, 1, 1}},
  };
  for (const GridCase& c : grid_cases) {
    Slice* g = grid(1, 1, 10, 10);
    // A count of 0 or less keeps the old count, and a show of -2 keeps the old flag. Other nonzero
    // values of show, such as 7, are stored as -1.
    ChangeGridSlice(g, c.rows, c.cols, c.show);
    EXPECT_EQ(gdat(g), c.want) << c.what;
  }

  // The values differ from the defaults of a new panel, so a setter that reset a field instead of
  // keeping it would be noticed. Here -2 keeps vertical, and -1 keeps primary, pixels and padding.
  const PanelSliceData start{-1, 1, 5, 0.75, 6, -1};
  struct PanelCase {
    const char* what;
    std::function<void(Slice*)> change;
    PanelSliceData want;
  } panel_cases[] = {
      {"all kept", [](Slice* s) { ChangePanelSlice(s); }, start},
      {"everything", [](Slice* s) { ChangePanelSlice(s, 0, 0, 0, 0.0, 0, 0); },
       {0, 0, 0, 0.0, 0, 0}},
      {"flags are stored as -1", [](Slice* s) { ChangePanelSlice(s, 0, -1, -1, -1.0, -1, 0); ChangePanelSlice(s, 4, -1, -1, -1.0, -1, 9); },
       start},
      {"primary above 1 is 1", [](Slice* s) { ChangePanelSlice(s, -2, 0); ChangePanelSlice(s, -2, 7); },
       start},
      {"only exactly -1.0 keeps the percent", [](Slice* s) { ChangePanelSlice(s, -2, -1, -1, -0.5); },
       {-1, 1, 5, -0.5, 6, -1}},
  };
  for (const PanelCase& c : panel_cases) {
    Slice* p = panel(start, 10, 10);
    c.change(p);
    EXPECT_EQ(pdat(p), c.want) << c.what << ": " << describe(pdat(p));
  }

  // Wrong types and null slices change nothing.
  Slice* g = grid(2, 2, 10, 10);
  Slice* p = panel(start, 10, 10);
  // The setter is given the wrong kind of slice. It must check the type before touching the
  // record, since a panel's data read as a grid's would be overwritten; the comparisons below show
  // that both records are unchanged.
  ChangeGridSlice(p, 5, 5, -1);
  ChangePanelSlice(g, 0, 0, 0, 0.0, 0, 0);
  EXPECT_EQ(GetLayoutSliceData(g), nullptr);
  EXPECT_TRUE(log.contains(") as a Grid"));
  EXPECT_TRUE(log.contains(") as a Panel"));
  EXPECT_TRUE(log.contains(") as a Layout"));
  EXPECT_EQ(pdat(p), start);
  EXPECT_EQ(gdat(g), (GridSliceData{0, 2, 2}));
  ChangeGridSlice(nullptr, 1, 1);
  ChangePanelSlice(nullptr, 0);
  EXPECT_TRUE(log.contains("ChangeGridSlice null ptr"));
  EXPECT_TRUE(log.contains("ChangePanelSlice null ptr"));
}

// ---- Stored keys -------------------------------------------------------------------------------

TEST_F(Arrangers, KeysWritten) {
  // Sets the stored fields to values other than the defaults, because a layout leaves default
  // values out of the node. The flag skip_hidden is set to 1 on purpose: it is written as -1.
  LayoutSliceData every;
  every.dir0 = 2;
  every.dir1 = 3;
  every.padding0 = 4;
  every.padding1 = 5;
  every.skip_hidden = 1;
  every.min_breadth = 6;
  every.justified = -1;
  every.last_row_justified = -1;
  every.row_align = 2;
  every.cell_align = 1;
  LayoutSliceData lrj_alone;
  lrj_alone.last_row_justified = -1;
  struct Case {
    const char* what;
    std::function<Slice*()> make;
    std::string want;
  } cases[] = {
      {"grid defaults", [] { return NewGridSlice(nullptr, {}); }, "cols=1 rows=1 show=0 "},
      {"grid set", [] { return NewGridSlice(nullptr, {-1, 3, 4}); }, "cols=4 rows=3 show=-1 "},
      {"panel defaults", [] { return NewPanelSlice(nullptr, {}); },
       "vertical=0 primary=0 percent=0.5 size_by_child=0 "},
      {"panel set", [] { return NewPanelSlice(nullptr, {-1, 1, 7, 0.25, 3, -1}); },
       "vertical=-1 primary=1 pixels=7 percent=0.25 padding=3 size_by_child=-1 "},
      {"layout defaults", [] { return NewLayoutSlice(nullptr, {}); }, "dir0=1 dir1=2 "},
      {"last_row_justified needs justified", [&] { return NewLayoutSlice(nullptr, lrj_alone); },
       "dir0=1 dir1=2 "},
      {"layout set", [&] { return NewLayoutSlice(nullptr, every); },
       "dir0=2 dir1=3 padding0=4 padding1=5 skip_hidden=-1 min_breadth=6 justified=-1 "
       "last_row_justified=-1 row_align=2 cell_align=1 "},
  };
  for (const Case& c : cases) {
    Slice* sl = keep(c.make());
    // The node is shared by the cases, so the keys of the previous one have to go before the next
    // save.
    Reload::freechildren(node);
    // Saves through the slice's own operation slot and not by the function's name, so a wrongly
    // connected slot fails here too.
    sl->Save(sl, node);
    EXPECT_EQ(keys_text(node), c.want) << c.what;
  }
}

TEST_F(Arrangers, KeysRead) {
  struct Keys {
    std::vector<std::pair<const char*, int64_t>> ints = {};
    std::vector<std::pair<const char*, double>> doubles = {};
  };
  auto fill_node = [this](const Keys& k) {
    // Clears the shared node first. A key left from an earlier case would hide what the loader
    // does when that key is absent.
    Reload::freechildren(node);
    for (const auto& [key, v] : k.ints) Reload::SetChildInteger(node, key, v);
    for (const auto& [key, v] : k.doubles) Reload::SetChildFloat(node, key, v);
  };

  struct GridCase {
    Keys keys;
    GridSliceData want;
  } grid_cases[] = {
      {{}, {0, 1, 1}},
      {{{{"cols", 0}, {"rows", -4}}}, {0, 1, 1}},
      {{{{"cols", 5}, {"rows", 2}, {"show", 7}}}, {-1, 2, 5}},
  };
  for (const GridCase& c : grid_cases) {
    Slice* g = grid(9, 9, 10, 10);
    // The grid starts with 9 x 9 cells and lines on, none of which a case expects. The loader
    // therefore has to write all three fields, even when the node holds no keys.
    gdat(g).show = -1;
    fill_node(c.keys);
    LoadGridSlice(g, node);
    EXPECT_EQ(gdat(g), c.want) << keys_text(node);
  }

  struct PanelCase {
    Keys keys;
    PanelSliceData want;
  } panel_cases[] = {
      {{}, {0, 0, 0, 0.0, 0, 0}},   // an absent percent is 0, not the record's 0.5
      {{{{"primary", 5}, {"vertical", 3}}, {{"percent", 0.25}}}, {-1, 1, 0, 0.25, 0, 0}},
      {{{{"primary", -2}, {"pixels", 8}, {"padding", 2}, {"size_by_child", 1}}},
       {0, 0, 8, 0.0, 2, -1}},
  };
  for (const PanelCase& c : panel_cases) {
    // The old values must not survive the load either: absent keys give 0. Out-of-range values are
    // brought in range, so a primary of 5 becomes 1 and -2 becomes 0, while nonzero flags become
    // -1.
    Slice* p = panel(PanelSliceData{-1, 1, 3, 0.7, 4, -1}, 10, 10);
    fill_node(c.keys);
    LoadPanelSlice(p, node);
    EXPECT_EQ(pdat(p), c.want) << keys_text(node) << " -> " << describe(pdat(p));
  }

  auto layout_with = [](int32_t dir0, int32_t dir1) {
    LayoutSliceData d;
    d.dir0 = dir0;
    d.dir1 = dir1;
    return d;
  };
  // Serves both as the expected result of the last case and as the starting record for all of
  // them. With no keys present, its nonzero settings must be replaced by zeros.
  LayoutSliceData flags = layout_with(3, 2);
  flags.justified = flags.last_row_justified = flags.skip_hidden = -1;
  flags.row_align = 2;
  flags.cell_align = 1;
  flags.padding0 = 1;
  flags.padding1 = 2;
  flags.min_breadth = 3;
  // A same-axis pair is corrected while loading: (1, 3) becomes (1, 0), and (2, 0) becomes (2, 1).
  // The crossed pair (3, 2) stays. A row_align of 258 is read as 2, the value of its low eight
  // bits.
  struct LayoutCase {
    Keys keys;
    LayoutSliceData want;
  } layout_cases[] = {
      {{}, layout_with(0, 1)},   // both absent: 0 and 0, a same-axis pair
      {{{{"dir0", 1}, {"dir1", 3}}}, layout_with(1, 0)},
      {{{{"dir0", 2}, {"dir1", 0}}}, layout_with(2, 1)},
      {{{{"dir0", 3}, {"dir1", 2}}}, layout_with(3, 2)},
      {{{{"dir0", 3}, {"dir1", 2}, {"padding0", 1}, {"padding1", 2}, {"skip_hidden", 1},
         {"min_breadth", 3}, {"justified", 5}, {"last_row_justified", 1}, {"row_align", 258},
         {"cell_align", 1}}},
       flags},
  };
  for (const LayoutCase& c : layout_cases) {
    Slice* lay = keep(NewLayoutSlice(nullptr, flags));
    ldat(lay).last_gap = 0.0;
    fill_node(c.keys);
    LoadLayoutSlice(lay, node);
    EXPECT_EQ(ldat(lay), c.want) << keys_text(node) << " -> " << describe(ldat(lay));
  }
}

TEST_F(Arrangers, TreeSavedAndReadBack) {
  Slice* top = panel(PanelSliceData{-1, 1, 7, 0.3, 2, -1}, 100, 80);
  NewGridSlice(top, GridSliceData{-1, 3, 2});
  LayoutSliceData ld;
  // The pair 0 and 1 is on crossed axes, so loading has nothing to correct and the record can be
  // compared whole after the round trip.
  ld.dir0 = 0;
  ld.dir1 = 1;
  ld.padding0 = 3;
  ld.justified = -1;
  ld.cell_align = 2;
  NewLayoutSlice(top, ld);
  SliceSaveToNode(top, node);

  Slice* back = keep(NewSlice(nullptr));
  // The target starts as a plain slice and is turned into a panel by the load. Its type is
  // asserted before pdat is used, because that accessor does not check what it casts.
  ASSERT_TRUE(sliceloadfromnode(back, node));
  ASSERT_EQ(back->SliceType, slPanel);
  EXPECT_EQ(pdat(back), pdat(top));
  // The operation slots are not part of the stored keys, so the loader has to connect them again
  // from the type. Without them the panel would place its children like a plain slice.
  EXPECT_EQ(back->ChildRefresh, &PanelChildRefresh);
  EXPECT_EQ(back->ChildDraw, &PanelChildDraw);
  Slice* g = SliceChildByIndex(back, 0);
  Slice* lay = SliceChildByIndex(back, 1);
  ASSERT_EQ(g->SliceType, slGrid);
  ASSERT_EQ(lay->SliceType, slLayout);
  EXPECT_EQ(gdat(g), (GridSliceData{-1, 3, 2}));
  EXPECT_EQ(ldat(lay), ld) << describe(ldat(lay));
  EXPECT_EQ(lay->Draw, nullptr);
  EXPECT_EQ(lay->ChildrenRefresh, &LayoutChildrenRefresh);
}

// ---- Slots, clones and null arguments -------------------------------------------------------------

TEST_F(Arrangers, MadeByTypeWithTheirOperations) {
  struct Case {
    int32_t type;
    SliceDrawOp draw;
    SliceChildRefreshOp child_refresh;
    SliceChildrenRefreshOp children_refresh;
    SliceChildDrawOp child_draw;
  } cases[] = {
      {slGrid, DrawGridSlice, GridChildRefresh, nullptr, GridChildDraw},
      {slPanel, nullptr, PanelChildRefresh, nullptr, PanelChildDraw},
      {slLayout, nullptr, LayoutChildRefresh, LayoutChildrenRefresh, DefaultChildDraw},
  };
  for (const Case& c : cases) {
    // The slices are kept in the order of the table, and the checks after the loop use slices[0],
    // [1] and [2] as grid, panel and layout. A new row or another call to keep before this loop
    // would shift them.
    Slice* sl = keep(NewSliceByType(c.type, nullptr, 12));
    EXPECT_EQ(sl->SliceType, c.type);
    EXPECT_EQ(sl->Lookup, 12);
    EXPECT_EQ(sl->Draw, c.draw) << c.type;
    EXPECT_EQ(sl->ChildRefresh, c.child_refresh) << c.type;
    EXPECT_EQ(sl->ChildrenRefresh, c.children_refresh) << c.type;
    EXPECT_EQ(sl->ChildDraw, c.child_draw) << c.type;
    EXPECT_NE(sl->SliceData, nullptr);
  }
  EXPECT_FALSE(log.contains("not available yet"));
  EXPECT_EQ(gdat(slices[0]), (GridSliceData{0, 1, 1}));
  EXPECT_EQ(pdat(slices[1]), PanelSliceData{});
  EXPECT_EQ(ldat(slices[2]), LayoutSliceData{});
}

TEST_F(Arrangers, ClonesCopyTheWholeRecord) {
  Slice* g = keep(NewGridSlice(nullptr, {-1, 4, 5}));
  Slice* p = keep(NewPanelSlice(nullptr, {-1, 1, 9, 0.125, 4, -1}));
  LayoutSliceData ld;
  ld.dir0 = 3;
  ld.dir1 = 0;
  ld.padding1 = 7;
  ld.row_align = 1;
  ld.last_gap = 2.5;   // a working value, copied with the rest
  Slice* lay = keep(NewLayoutSlice(nullptr, ld));
  for (Slice* sl : {g, p, lay}) {
    Slice* copy = keep(CloneSliceTree(sl));
    ASSERT_EQ(copy->SliceType, sl->SliceType);
    // The copy needs a record of its own. With a shared one, changing the copy would change the
    // original, and TearDown would release the same record twice.
    EXPECT_NE(copy->SliceData, sl->SliceData);
    switch (sl->SliceType) {
      case slGrid: EXPECT_EQ(gdat(copy), gdat(sl)); break;
      case slPanel: EXPECT_EQ(pdat(copy), pdat(sl)); break;
      default: EXPECT_EQ(ldat(copy), ldat(sl)); break;
    }
  }
}

TEST_F(Arrangers, NullArgumentsAreLogged) {
  Slice* g = keep(NewGridSlice(nullptr, {}));
  Slice* p = keep(NewPanelSlice(nullptr, {}));
  Slice* lay = keep(NewLayoutSlice(nullptr, {}));
  Slice* child = keep(NewSlice(nullptr));
  expect_null_node_ops_reported(
      {
          {"LoadGridSlice", LoadGridSlice, g},     {"SaveGridSlice", SaveGridSlice, g},
          {"LoadPanelSlice", LoadPanelSlice, p},   {"SavePanelSlice", SavePanelSlice, p},
          {"LoadLayoutSlice", LoadLayoutSlice, lay}, {"SaveLayoutSlice", SaveLayoutSlice, lay},
      },
      node, log);
  expect_null_clone_ops_reported({{"CloneGridSlice", CloneGridSlice, g},
                                  {"ClonePanelSlice", ClonePanelSlice, p},
                                  {"CloneLayoutSlice", CloneLayoutSlice, lay}},
                                 log);

  GridChildRefresh(nullptr, child, 0, false);
  GridChildRefresh(g, nullptr, 0, false);
  PanelChildRefresh(nullptr, child, 0, false);
  PanelChildRefresh(p, nullptr, 0, false);
  LayoutChildrenRefresh(nullptr);
  // Two messages are expected for the grid and two for the panel, one for the missing parent and
  // one for the missing child. The layout's operation takes the parent alone, so it has one.
  EXPECT_EQ(log.count("GridChildRefresh null ptr"), 2);
  EXPECT_EQ(log.count("PanelChildRefresh null ptr"), 2);
  EXPECT_EQ(log.count("LayoutChildrenRefresh null ptr"), 1);
}

}  // namespace
