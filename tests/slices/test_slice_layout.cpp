// Layout: placing a slice in its support rectangle (alignment, anchoring,
// clamping, fill), covering children, refreshing chains and subtrees from
// the top down, clamping one slice into another, sizes from video pages and
// the checks before a script resizes a slice.
#include "script/script_errors.h"
#include "slices/slice_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_game.h"   // vpage
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "support/log_capture.h"
#include "support/owned_tree.h"
#include "support/script_state_hooks.h"
#include "support/slices_state_hooks.h"

namespace {

using Tree = OwnedTree;

// Builds small slice trees by hand, runs one layout call on them and compares the resulting screen
// positions, sizes or log text with worked numbers. Table-driven cases cover placement, covering
// children, clamping and script resizing, while single tests cover refresh order, null arguments
// and page sizes. The usual path is to create slices with child(), hand each parentless one to a
// Tree, set alignment or fill fields, refresh, then read ScreenX, ScreenY, Width and Height. Tests
// write the globals slice_tree_root, show_templates and vpage, so this fixture resets layout and
// draw state both before and after each test that uses it.
class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
  }
  void TearDown() override {
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
  }
};

// The slice is linked under its parent first and given its geometry afterwards; a null parent
// gives a loose slice. Only parentless slices are wrapped in a Tree by the callers, so a slice
// returned for a real parent must not be wrapped a second time.
Slice* child(Slice* parent, int x, int y, int w, int h) {
  Slice* sl = NewSlice(parent);
  sl->X = x;
  sl->Y = y;
  sl->Width = w;
  sl->Height = h;
  return sl;
}

// ---- PositionSliceInRect ----------------------------------------------------------

struct PlaceCase {
  const char* name;
  // Position relative to the support rectangle, and the size before placement. The screen position
  // is rectangle origin + align offset + x - anchor offset, so right_bottom gives 10 + 101 - 1 -
  // 20 = 90.
  int x, y, w, h;
  // 0 is the near edge, 1 the centre and 2 the far edge. Align picks the point in the support
  // rectangle, anchor the point of the slice that is put there; other codes add no offset.
  uint8_t align_h, align_v, anchor_h, anchor_v;
  // 0 clamps to the near edge, 1 is off, 2 clamps to the far edge and 3 to both. Zero is therefore
  // not the neutral value, which is why cases without clamping spell out 1, 1.
  uint8_t clamp_h, clamp_v;
  // fill switches filling on; fill_mode then picks 0 for both axes, 1 for horizontal and 2 for
  // vertical. A filled axis takes the rectangle's origin and size and ignores position, alignment
  // and clamping, while the other axis is placed as usual.
  uint8_t fill, fill_mode;
  // The wanted size differs from the input size only where an axis is filled; clamping moves a
  // slice but does not shrink it.
  int want_sx, want_sy, want_w, want_h;
};

// Support rectangle of every case: x 10, y 20, 101 wide, 50 high.
const PlaceCase place_cases[] = {
    {"left_top", 5, 3, 20, 10, 0, 0, 0, 0, 1, 1, 0, 0, 15, 23, 20, 10},
    // Both halvings truncate: 101/2 = 50, 21/2 = 10; 50/2 = 25, 11/2 = 5.
    {"centred_in_odd_width", 0, 0, 21, 11, 1, 1, 1, 1, 1, 1, 0, 0, 50, 40, 21, 11},
    {"right_bottom", -1, 0, 20, 10, 2, 2, 2, 2, 1, 1, 0, 0, 90, 60, 20, 10},
    {"unknown_codes_give_no_offset", 4, 4, 20, 10, 9, 9, 7, 7, 1, 1, 0, 0, 14, 24, 20, 10},
    {"no_clamp_leaves_it_outside", -30, -40, 20, 10, 0, 0, 0, 0, 1, 1, 0, 0, -20, -20, 20, 10},
    // Clamping only horizontally off: still clamped vertically.
    {"vertical_clamp_only", -30, -40, 20, 10, 0, 0, 0, 0, 1, 0, 0, 0, -20, 20, 20, 10},
    {"near_clamp_left", -30, 0, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 10, 20, 20, 10},
    {"near_clamp_ignores_far_edge", 200, 0, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 210, 20, 20, 10},
    {"far_clamp_right", 100, 100, 20, 10, 0, 0, 0, 0, 2, 2, 0, 0, 91, 60, 20, 10},
    {"far_clamp_ignores_near_edge", -30, 0, 20, 10, 0, 0, 0, 0, 2, 1, 0, 0, -20, 20, 20, 10},
    {"both_clamp_fitting_left", -30, -30, 20, 10, 0, 0, 0, 0, 3, 3, 0, 0, 10, 20, 20, 10},
    {"both_clamp_fitting_right", 100, 100, 20, 10, 0, 0, 0, 0, 3, 3, 0, 0, 91, 60, 20, 10},
    {"both_clamp_wide_anchor_left", 37, 0, 120, 10, 0, 0, 0, 0, 3, 1, 0, 0, 10, 20, 120, 10},
    // Right edge on the rectangle's right edge: 10 + 101 - 120.
    {"both_clamp_wide_anchor_right", 0, 0, 120, 10, 0, 0, 2, 0, 3, 1, 0, 0, -9, 20, 120, 10},
    // 10 + (101 - 120) / 2, truncated toward zero.
    {"both_clamp_wide_anchor_centre", 13, 0, 120, 10, 1, 0, 1, 0, 3, 1, 0, 0, 1, 20, 120, 10},
    {"both_clamp_wide_other_anchor", 5, 0, 120, 10, 0, 0, 6, 0, 3, 1, 0, 0, 15, 20, 120, 10},
    {"both_clamp_tall_anchor_bottom", 0, 0, 20, 70, 0, 0, 0, 2, 1, 3, 0, 0, 10, 0, 20, 70},
    {"other_clamp_code_does_nothing", -30, 0, 20, 10, 0, 0, 0, 0, 4, 1, 0, 0, -20, 20, 20, 10},
    {"fill_full", 5, 7, 3, 4, 2, 2, 2, 2, 1, 1, 1, 0, 10, 20, 101, 50},
    {"fill_horizontal", 5, 7, 3, 4, 0, 0, 0, 0, 1, 1, 1, 1, 10, 27, 101, 4},
    {"fill_vertical", 5, 7, 3, 4, 0, 0, 0, 0, 1, 1, 1, 2, 15, 20, 3, 50},
    {"fill_unknown_mode", 5, 7, 3, 4, 0, 0, 0, 0, 1, 1, 1, 3, 15, 27, 3, 4},
    {"fill_overrides_clamp", -30, 0, 3, 4, 0, 0, 0, 0, 2, 1, 1, 1, 10, 20, 101, 4},
};

// Stands apart from the Layout fixture and resets nothing: each case passes its rectangle in
// directly, so neither a parent nor slice_tree_root is involved.
class PositionInRect : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PositionInRect, PlacesTheSlice) {
  const PlaceCase& c = GetParam();
  Slice* sl = NewSlice(nullptr);
  Tree hold(sl);
  sl->X = c.x;
  sl->Y = c.y;
  sl->Width = c.w;
  sl->Height = c.h;
  sl->AlignHoriz = c.align_h;
  sl->AlignVert = c.align_v;
  sl->AnchorHoriz = c.anchor_h;
  sl->AnchorVert = c.anchor_v;
  sl->ClampHoriz = c.clamp_h;
  sl->ClampVert = c.clamp_v;
  sl->Fill = c.fill;
  sl->FillMode = c.fill_mode;
  // Odd width and even height on purpose: halving 101 shows the truncation, and the unequal origin
  // and sides reveal any mix-up of the two axes.
  PositionSliceInRect(sl, RectType{10, 20, 101, 50});
  EXPECT_EQ(sl->ScreenX, c.want_sx);
  EXPECT_EQ(sl->ScreenY, c.want_sy);
  EXPECT_EQ(sl->Width, c.want_w);
  EXPECT_EQ(sl->Height, c.want_h);
  EXPECT_EQ(sl->X, c.x) << "placement never changes the relative position";
  EXPECT_EQ(sl->Y, c.y);
}

// The case name becomes part of the test name, so names in the table must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PositionInRect, ::testing::ValuesIn(place_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, ClampToScreenUsesTheTopmostAncestorsPaddedArea) {
  Slice* root = child(nullptr, 0, 0, 100, 80);
  Tree hold(root);
  root->PaddingLeft = root->PaddingRight = 2;
  slice_tree_root = root;
  Slice* parent = child(root, 10, 10, 20, 20);
  Slice* inner = child(parent, 90, 0, 10, 5);
  // Unclamped, inner would start at 12 + 90 = 102, far beyond the parent's right edge at 32, so
  // each of the two refreshes has to move it.
  inner->ClampHoriz = clampFar;

  RefreshSliceScreenPos(inner);
  EXPECT_EQ(inner->ScreenX, 22) << "clamped to the parent: 12 + 20 - 10";

  // Only the rectangle used for clamping changes. Position is still counted from the parent, so
  // inner again starts at 102 before being pulled back to the root's limit.
  inner->ClampToScreen = 1;
  RefreshSliceScreenPos(inner);
  EXPECT_EQ(inner->ScreenX, 88) << "clamped to the root's padded area: 2 + 96 - 10";
}

// ---- ApplyCoverChildren ---------------------------------------------------------

struct CoverChild {
  // Filled by position in the table. Members with defaults can be left off at the end only, so a
  // case that sets visible or fill must write out the four alignment codes first.
  int x, y, w, h;
  uint8_t align_h = 0, align_v = 0, anchor_h = 0, anchor_v = 0;
  bool visible = true;
  uint8_t fill = 0, fill_mode = 0;
};

// One parent with its children. The starting size is deliberately unlike any needed size: an axis
// that is not covered must keep 99 or 77, and a covered axis with no need must drop to its
// paddings, 2 + 3 = 5 or 1 + 4 = 5.
struct CoverCase {
  const char* name;
  std::vector<CoverChild> children;
  uint8_t cover;
  // A parent that fills on an axis gets that size from its own support rectangle, so covering is
  // skipped on that axis even when cover asks for it.
  uint8_t parent_fill, parent_fill_mode;
  int want_w, want_h;   // parent starts 99 x 77, paddings L2 R3 T1 B4
};

// Each need is the far extent of a child plus both paddings: left_aligned_child gives 10 + 20 + 5
// = 35 wide and 6 + 5 = 11 high. The axes are judged separately, so in largest_need_wins the
// second child sets the width (40 + 5) and the first the height (6 + 5). For
// centred_child_left_of_centre the left edge lies 30 from the centre, so the need is twice 30,
// plus 5.
const CoverCase cover_cases[] = {
    {"left_aligned_child", {{10, 0, 20, 6}}, coverFull, 0, 0, 35, 11},
    // Centred: left edge 0, so twice the child's right edge.
    {"centred_child", {{10, 0, 20, 6, 1, 0, 1, 0}}, coverHoriz, 0, 0, 45, 77},
    // Right-aligned and anchored: the left edge is 25 left of the far side.
    {"right_aligned_child", {{-5, 0, 20, 6, 2, 0, 2, 0}}, coverHoriz, 0, 0, 30, 77},
    {"centred_child_left_of_centre", {{-30, 0, 20, 6, 1, 0, 0, 0}}, coverHoriz, 0, 0, 65, 77},
    {"largest_need_wins", {{0, 0, 10, 6}, {0, 2, 40, 3}}, coverFull, 0, 0, 45, 11},
    {"only_invisible_children_shrinks_to_paddings", {{10, 10, 20, 6, 0, 0, 0, 0, false}},
     coverFull, 0, 0, 5, 5},
    {"no_children_shrinks_to_paddings", {}, coverFull, 0, 0, 5, 5},
    {"need_never_negative", {{-50, -50, 20, 6}}, coverFull, 0, 0, 5, 5},
    {"horizontally_filling_child_counts_only_vertically",
     {{0, 3, 200, 7, 0, 0, 0, 0, true, 1, sliceFillHoriz}}, coverFull, 0, 0, 5, 15},
    {"fully_filling_child_counts_nowhere", {{0, 3, 200, 7, 0, 0, 0, 0, true, 1, sliceFillFull}},
     coverFull, 0, 0, 5, 5},
    {"vertical_bit_only", {{10, 3, 20, 7}}, coverVert, 0, 0, 99, 15},
    {"parent_filling_vertically_covers_horizontally", {{10, 3, 20, 7}}, coverFull, 1,
     sliceFillVert, 35, 77},
    {"parent_filling_horizontally_covers_vertically", {{10, 3, 20, 7}}, coverFull, 1,
     sliceFillHoriz, 99, 15},
    {"parent_filling_fully_covers_nothing", {{10, 3, 20, 7}}, coverFull, 1, sliceFillFull, 99, 77},
};

class Cover : public ::testing::TestWithParam<CoverCase> {
 protected:
  void SetUp() override { reset_slice_draw_for_tests(); }
};

// The parent is never refreshed first, so covering has to work from the children's relative
// position, size, alignment and anchor, not from their screen positions.
TEST_P(Cover, GrowsOrShrinksAroundTheChildren) {
  const CoverCase& c = GetParam();
  Slice* parent = child(nullptr, 0, 0, 99, 77);
  Tree hold(parent);
  parent->PaddingLeft = 2;
  parent->PaddingRight = 3;
  parent->PaddingTop = 1;
  parent->PaddingBottom = 4;
  parent->CoverChildren = c.cover;
  parent->Fill = c.parent_fill;
  parent->FillMode = c.parent_fill_mode;
  for (const CoverChild& want : c.children) {
    Slice* ch = child(parent, want.x, want.y, want.w, want.h);
    RealignSlice(ch, want.align_h, want.align_v, want.anchor_h, want.anchor_v);
    // Visibility and filling are set after linking; what counts is their value when
    // ApplyCoverChildren runs.
    ch->Visible = want.visible;
    ch->Fill = want.fill;
    ch->FillMode = want.fill_mode;
  }
  ApplyCoverChildren(parent);
  EXPECT_EQ(parent->Width, c.want_w);
  EXPECT_EQ(parent->Height, c.want_h);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cover, ::testing::ValuesIn(cover_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, CoverCountsTemplatesOnlyWhileTheyAreShown) {
  Slice* parent = child(nullptr, 0, 0, 0, 0);
  Tree hold(parent);
  parent->CoverChildren = coverHoriz;
  child(parent, 0, 0, 10, 1);
  // Wider than the ordinary child, so the width alone tells whether the template was counted: 10
  // without it, 50 with it.
  child(parent, 0, 0, 50, 1)->Template = 1;
  ApplyCoverChildren(parent);
  EXPECT_EQ(parent->Width, 10);
  show_templates = 1;
  ApplyCoverChildren(parent);
  EXPECT_EQ(parent->Width, 50);
}

// ---- Refreshing ---------------------------------------------------------------------

TEST_F(Layout, ChainRefreshWorksFromTheTopDownWithoutAFullRefresh) {
  Slice* root = child(nullptr, 0, 0, 200, 100);
  Tree hold(root);
  root->PaddingLeft = 4;
  root->PaddingTop = 6;
  slice_tree_root = root;
  Slice* a = child(root, 10, 2, 20, 30);
  a->PaddingLeft = 5;
  Slice* b = child(a, 1, 0, 4, 4);
  RealignSlice(b, alignRight, alignBottom, alignRight, alignBottom);
  // Impossible values make a skipped slice visible: if a were left stale, b would land near -999
  // instead of at 31.
  a->ScreenX = a->ScreenY = b->ScreenX = b->ScreenY = -999;

  RefreshSliceScreenPos(b);
  // Root padding plus a's own position: 4 + 10 across and 6 + 2 down.
  EXPECT_EQ(a->ScreenX, 14);
  EXPECT_EQ(a->ScreenY, 8);
  // a's padded area starts at 19 and is 15 wide: 19 + 1 + 15 - 4.
  EXPECT_EQ(b->ScreenX, 31);
  EXPECT_EQ(b->ScreenY, 8 + 30 - 4);
}

// Both slices here have no parent, yet they are treated differently: the loose one is placed in
// the padded area of slice_tree_root, giving 3 + 4 = 7 and 1 + 6 = 7, while the slice that is
// slice_tree_root must stay at 0, 0.
TEST_F(Layout, ParentlessSlicesSitInTheGlobalRootAndTheRootStaysPut) {
  Slice* root = child(nullptr, 0, 0, 200, 100);
  Tree hold(root);
  root->PaddingLeft = 4;
  root->PaddingTop = 6;
  Slice* loose = child(nullptr, 3, 1, 10, 10);
  Tree hold_loose(loose);

  RefreshSliceScreenPos(loose);
  EXPECT_EQ(loose->ScreenX, 3) << "without a root: an empty rectangle at the origin";

  slice_tree_root = root;
  RefreshSliceScreenPos(loose);
  EXPECT_EQ(loose->ScreenX, 7);
  EXPECT_EQ(loose->ScreenY, 7);

  // Repeated so that an offset added on every pass would show up as well as one added once.
  for (int i = 0; i < 3; ++i) RefreshSliceTreeScreenPos(root);
  EXPECT_EQ(root->ScreenX, 0) << "the root is not placed inside its own padding";
  EXPECT_EQ(root->ScreenY, 0);
}

// The game's root fills and is kept at the page size; refreshing it must not
// shrink it (and every filling layer under it) to nothing.
TEST_F(Layout, AFillingRootKeepsItsSizeAndItsFillingChildrenFollow) {
  Slice* root = child(nullptr, 0, 0, 320, 200);
  Tree hold(root);
  root->Fill = 1;
  // Starts at 0 x 0, so its width of 320 can come only from filling the root.
  Slice* layer = child(root, 0, 0, 0, 0);
  layer->Fill = 1;
  Slice* centred = child(layer, 0, 4, 312, 20);
  // 127 leaves the vertical codes alone. Horizontally the slice lands at 320 / 2 - 312 / 2 = 4;
  // with a layer shrunk to nothing it would be at -156.
  RealignSlice(centred, alignCenter, 127, alignCenter, 127);
  slice_tree_root = root;
  // The second pass starts from the sizes the first one left, which catches a root that loses its
  // size only once it has been refreshed.
  for (int i = 0; i < 2; ++i) RefreshSliceTreeScreenPos(root);
  EXPECT_EQ(root->Width, 320);
  EXPECT_EQ(root->Height, 200);
  EXPECT_EQ(layer->Width, 320);
  EXPECT_EQ(centred->ScreenX, 4);
  RefreshSliceScreenPos(centred);
  EXPECT_EQ(centred->ScreenX, 4) << "a chain refresh from below as well";
}

TEST_F(Layout, CoveringParentPlacesItsChildrenAgainAfterGrowing) {
  Slice* parent = child(nullptr, 0, 0, 0, 0);
  Tree hold(parent);
  parent->CoverChildren = coverHoriz;
  child(parent, 0, 0, 30, 5);
  Slice* right = child(parent, 0, 0, 10, 5);
  // This child's place depends on a width that its sibling determines. Against the initial width
  // of 0 it would be at 0 - 10 = -10; against the covered width it is at 30 - 10 = 20, so
  // placement has to follow covering.
  RealignSlice(right, alignRight, 127, alignRight, 127);

  // Only the subtree: a chain refresh would already cover before placing.
  RefreshDescendantsScreenPos(parent);
  EXPECT_EQ(parent->Width, 30);
  EXPECT_EQ(right->ScreenX, 20) << "placed against the grown width, not the old 0";
}

// The second argument of RefreshDescendantsScreenPos asks for re-sorting and the third limits the
// refresh to visible slices.
TEST_F(Layout, VisibleOnlyRefreshLeavesHiddenSubtreesAlone) {
  Slice* root = child(nullptr, 0, 0, 100, 100);
  Tree hold(root);
  Slice* hidden = child(root, 10, 10, 20, 20);
  hidden->Visible = 0;
  // This slice is itself visible; it is skipped because the walk does not go below a hidden
  // parent. A later full refresh puts it at 10 + 5 = 15.
  Slice* inside = child(hidden, 5, 5, 1, 1);
  hidden->ScreenX = inside->ScreenX = -999;

  RefreshDescendantsScreenPos(root, true, true);
  EXPECT_EQ(hidden->ScreenX, -999);
  EXPECT_EQ(inside->ScreenX, -999);

  RefreshDescendantsScreenPos(root, true, false);
  EXPECT_EQ(hidden->ScreenX, 10);
  EXPECT_EQ(inside->ScreenX, 15);
}

TEST_F(Layout, TemplatesAreNotRefreshedUnlessShown) {
  Slice* root = child(nullptr, 0, 0, 100, 100);
  Tree hold(root);
  Slice* tmpl = child(root, 10, 0, 1, 1);
  tmpl->Template = 1;
  // Not a template itself, but it is reached only through one, so it stays stale until templates
  // are shown and then lands at 10 + 3 = 13.
  Slice* under = child(tmpl, 3, 0, 1, 1);
  tmpl->ScreenX = under->ScreenX = -999;

  RefreshDescendantsScreenPos(root);
  EXPECT_EQ(tmpl->ScreenX, -999);
  EXPECT_EQ(under->ScreenX, -999);
  show_templates = 1;
  RefreshDescendantsScreenPos(root);
  EXPECT_EQ(tmpl->ScreenX, 10);
  EXPECT_EQ(under->ScreenX, 13);
}

// What the operations of a parent were called with, in order.
std::vector<std::string> op_calls;

// Records the call and then hands over to the default operation, so the child is still placed.
// Lookup serves only as a label that tells the children apart.
void recording_child_refresh(Slice* parent, Slice* ch, int index, bool visible_only) {
  op_calls.push_back("child " + std::to_string(ch->Lookup) + " @" + std::to_string(index));
  DefaultChildRefresh(parent, ch, index, visible_only);
}
// Records that the parent's own operation ran; the expected lists require it once, ahead of the
// child calls.
void recording_children_refresh(Slice*) { op_calls.push_back("children"); }

// The index passed to ChildRefresh counts only the children the walk visits. The template with
// Lookup 2 is left out and uses up no index, so child 3 gets 1, not 2. The hidden child 4 is still
// visited, because visible_only is false, and gets 2.
TEST_F(Layout, ParentOperationsSeeTheChildIndexOfVisitedChildren) {
  Slice* parent = child(nullptr, 0, 0, 50, 50);
  Tree hold(parent);
  parent->ChildRefresh = recording_child_refresh;
  parent->ChildrenRefresh = recording_children_refresh;
  for (int code = 1; code <= 4; ++code) child(parent, 0, 0, 1, 1)->Lookup = code;
  // SliceChildByIndex counts from zero through all children, templates included: after this line
  // index 3 is still the child with Lookup 4. These indexes therefore differ from those
  // ChildRefresh receives.
  SliceChildByIndex(parent, 1)->Template = 1;
  SliceChildByIndex(parent, 3)->Visible = 0;

  op_calls.clear();
  RefreshDescendantsScreenPos(parent, false, false);
  EXPECT_EQ(op_calls, (std::vector<std::string>{"children", "child 1 @0", "child 3 @1",
                                                "child 4 @2"}));

  op_calls.clear();
  RefreshSliceScreenPos(SliceChildByIndex(parent, 2));
  EXPECT_EQ(op_calls, (std::vector<std::string>{"children", "child 3 @-1"}))
      << "a chain refresh does not know the index";
}

TEST_F(Layout, AutoSortingParentsResortOnlyWhenAsked) {
  Slice* parent = child(nullptr, 0, 0, 50, 50);
  Tree hold(parent);
  // Setting the mode does not reorder anything by itself; children keep their order of creation
  // until a refresh that is allowed to sort.
  parent->AutoSort = 1;   // by Sort
  for (int key : {3, 1, 2}) child(parent, 0, 0, 1, 1)->Sort = key;
  // Walks the sibling links, so it reports the actual order of the list rather than any stored
  // index.
  auto order = [&] {
    std::vector<int> keys;
    for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) keys.push_back(ch->Sort);
    return keys;
  };

  // Neither the unsorted chain refresh nor a subtree refresh with sorting off may touch the order,
  // so both run before the single check.
  RefreshSliceScreenPosUnsorted(parent->FirstChild);
  RefreshDescendantsScreenPos(parent, false);
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
  // Sorting relinks the siblings: the slice passed here has key 3 and ends up last, so FirstChild
  // must be read again afterwards.
  RefreshSliceScreenPos(parent->FirstChild, true);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
}

// ---- Settings and queries ------------------------------------------------------------

TEST_F(Layout, RealignKeepsWhatIsGiven127AndCenterSetsAll) {
  Slice* sl = NewSlice(nullptr);
  Tree hold(sl);
  RealignSlice(sl, 2, 127, 127, 1);
  EXPECT_EQ(sl->AlignHoriz, 2);
  EXPECT_EQ(sl->AlignVert, 0);
  EXPECT_EQ(sl->AnchorHoriz, 0);
  EXPECT_EQ(sl->AnchorVert, 1);
  CenterSlice(sl);
  EXPECT_EQ(sl->AlignHoriz + sl->AlignVert + sl->AnchorHoriz + sl->AnchorVert, 4);
}

// Edge codes map to 0, half the size and the full size, with halves truncated: 21 / 2 = 10 and 9 /
// 2 = 4. Codes outside 0 to 2, here 3 and -1, give 0.
TEST_F(Layout, EdgesAnchorsAndAlignOffsets) {
  Slice* sl = child(nullptr, 0, 0, 21, 9);
  Tree hold(sl);
  EXPECT_EQ(SliceEdgeX(sl, 0), 0);
  EXPECT_EQ(SliceEdgeX(sl, 1), 10);
  EXPECT_EQ(SliceEdgeX(sl, 2), 21);
  EXPECT_EQ(SliceEdgeX(sl, 3), 0);
  EXPECT_EQ(SliceEdgeY(sl, 1), 4);
  EXPECT_EQ(SliceEdgeY(sl, -1), 0);
  sl->AnchorHoriz = 2;
  sl->AnchorVert = 1;
  EXPECT_EQ(SliceXAnchor(sl), 21);
  EXPECT_EQ(SliceYAnchor(sl), 4);
  sl->AlignHoriz = 1;
  // The align offset is taken from the width passed in, not from the slice's own: 7 / 2 = 3, where
  // the slice would give 10.
  EXPECT_EQ(SliceXAlign(sl, 7), 3);
}

TEST_F(Layout, NullSlicesAreLoggedAndGiveZero) {
  LogCapture log;
  Slice* parent = NewSlice(nullptr);
  Tree hold(parent);
  RealignSlice(nullptr, 1, 1, 1, 1);
  CenterSlice(nullptr);
  EXPECT_EQ(SliceXAnchor(nullptr), 0);
  EXPECT_EQ(SliceYAnchor(nullptr), 0);
  EXPECT_EQ(SliceEdgeX(nullptr, 2), 0);
  EXPECT_EQ(SliceEdgeY(nullptr, 2), 0);
  // Only the child is null here, with a valid parent, so the child has to be checked separately.
  DefaultChildRefresh(parent, nullptr, 0, false);
  RefreshSliceTreeScreenPos(nullptr);
  ApplyCoverChildren(nullptr);
  EXPECT_EQ(SliceResizable(nullptr), 0);
  EXPECT_EQ(SliceLegalCoverModes(nullptr), 0);
  SliceClamp(nullptr, parent);
  // One entry comes from RealignSlice and one from CenterSlice, which reports under the same name.
  EXPECT_EQ(log.count("SliceRealign null ptr"), 2);
  for (const char* msg : {"SliceXAnchor null ptr", "SliceYAnchor null ptr", "SliceEdgeX null ptr",
                          "SliceEdgeY null ptr", "DefaultChildRefresh null ptr"})
    EXPECT_TRUE(log.contains(msg)) << msg;
}

// resizable is -1 for yes and 0 for no, and the test compares the exact number. cover_modes is a
// bit mask: 3 permits covering on both axes, 0 on neither. The two are independent, as a grid,
// panel or layout can be resized but may not cover its children.
struct TypeRule {
  int type;
  int resizable;
  int cover_modes;
};

TEST_F(Layout, ResizableAndCoverModesByType) {
  // Text and Sprite are resizable only while wrapping / scaled, which their
  // default records are not.
  const TypeRule rules[] = {
      {slSpecial, -1, 3}, {slContainer, -1, 3}, {slRectangle, -1, 3}, {slSprite, 0, 0},
      {slText, 0, 0},     {slMap, 0, 0},        {slGrid, -1, 0},      {slEllipse, -1, 3},
      {slScroll, -1, 3},  {slSelect, -1, 3},    {slPanel, -1, 0},     {slLayout, -1, 0},
      {slLine, -1, 3},
  };
  for (const TypeRule& r : rules) {
    Slice* sl = NewSliceByType(r.type);
    Tree hold(sl);
    EXPECT_EQ(SliceResizable(sl), r.resizable) << "type " << r.type;
    EXPECT_EQ(SliceLegalCoverModes(sl), r.cover_modes) << "type " << r.type;
  }

  LogCapture log;
  Slice* odd = NewSlice(nullptr);
  Tree hold(odd);
  // Writing the type directly gives a value no rule knows. Such a slice counts as not resizable,
  // and the log names the type so that a newly added one is noticed.
  odd->SliceType = 42;
  EXPECT_EQ(SliceResizable(odd), 0);
  EXPECT_TRUE(log.contains("SliceResizable needs to be updated for type 42"));
}

// ---- SliceClamp -------------------------------------------------------------------------

struct ClampCase {
  const char* name;
  // Relative to the holder at (5, 5), so the screen position is 5 more on each axis; the wanted
  // values are relative too.
  int x, y, w, h;
  int want_x, want_y;
};

// The far edge is corrected first and the near edge has the last word. off_right_and_bottom ends
// at screen x 110 + 5 + 20 = 135, 15 past the outer edge at 120, so X becomes 95.
// wider_inside_left_edge would be pulled left to screen 0, which is outside again, so it is set to
// the outer left edge 20 and X becomes 15.
TEST_F(Layout, SliceClampMovesIntoTheOuterSliceLeftTopWinning) {
  // Outer: 100 x 50 at (20, 10) on screen; the slice is a child of another
  // slice at (5, 5), so X/Y and screen positions differ.
  const ClampCase cases[] = {
      {"inside", 30, 10, 20, 10, 30, 10},
      {"off_left_and_top", -10, -8, 20, 10, 15, 5},
      {"off_right_and_bottom", 110, 60, 20, 10, 95, 45},
      {"wider_off_left", -10, 10, 120, 10, 15, 10},
      {"wider_inside_left_edge", 30, 10, 120, 10, 15, 10},
      {"taller_off_bottom", 30, 40, 20, 70, 30, 5},
  };
  for (const ClampCase& c : cases) {
    Slice* root = child(nullptr, 0, 0, 300, 300);
    Tree hold(root);
    slice_tree_root = root;
    Slice* outer = child(root, 20, 10, 100, 50);
    Slice* holder = child(root, 5, 5, 0, 0);
    Slice* sl = child(holder, c.x, c.y, c.w, c.h);
    // No refresh comes before this call, so SliceClamp may not rely on screen positions already
    // being current.
    SliceClamp(sl, outer);
    EXPECT_EQ(sl->X, c.want_x) << c.name;
    EXPECT_EQ(sl->Y, c.want_y) << c.name;
    // X and Y hold the result of the clamp; this refresh brings the screen position in line with
    // them before the edges are compared.
    RefreshSliceScreenPos(sl);
    // A slice wider than the outer one cannot have both edges inside, so only fitting widths are
    // checked for containment.
    if (c.w <= 100) {
      EXPECT_GE(sl->ScreenX, outer->ScreenX) << c.name;
      EXPECT_LE(sl->ScreenX + sl->Width, outer->ScreenX + outer->Width) << c.name;
    }
    // Clears the global before this round's root goes out of scope, so that it does not keep
    // pointing at the old tree.
    slice_tree_root = nullptr;
  }
}

TEST_F(Layout, SliceClampRefusesAFillingSlice) {
  LogCapture log;
  Slice* outer = child(nullptr, 0, 0, 10, 10);
  Tree hold(outer);
  Slice* sl = child(nullptr, -50, 0, 5, 5);
  Tree hold_sl(sl);
  sl->Fill = 1;
  // Filling is vertical only while the slice sticks out horizontally, yet the clamp is refused as
  // a whole and X keeps its -50.
  sl->FillMode = sliceFillVert;
  SliceClamp(sl, outer);
  EXPECT_EQ(sl->X, -50);
  EXPECT_TRUE(log.contains("Cannot clamp/move slices set to Fill Parent"));
}

// ---- Sizes from pages ------------------------------------------------------------------

class PageSizes : public Layout {
 protected:
  // Makes a 40 x 30 page and selects it as vpage, the page the root size is taken from. The local
  // frame reference is dropped once the page is registered; the page itself stays usable.
  void SetUp() override {
    Layout::SetUp();
    saved_vpage = vpage;
    Frame* fr = frame_new(40, 30, 1, true);
    page = register_page(fr);
    frame_unload(&fr);
    vpage = page;
  }
  // vpage is put back before the page is freed, so the global never names a freed page.
  void TearDown() override {
    vpage = saved_vpage;
    free_page(page);
    Layout::TearDown();
  }
  // Puts a new frame behind the same page number. vpage does not change, so a size change can be
  // noticed only by looking at the page's dimensions.
  void resize_page(int w, int h) {
    Frame* fr = frame_new(w, h, 1, true);
    frame_assign(&vpages[page], fr);
  }
  int page = -1;
  int saved_vpage = 0;
};

// The size is updated on every call, but the report is sticky: a change yields -1 until a call
// with true has returned it once, and 0 after that. Passing false only looks and leaves the report
// pending.
TEST_F(PageSizes, RootSizeChangeIsReportedUntilCleared) {
  EXPECT_EQ(UpdateSliceTreeRootSize(false), 0) << "no root, nothing to report";
  Slice* root = NewSlice(nullptr);
  Tree hold(root);
  slice_tree_root = root;

  EXPECT_EQ(UpdateSliceTreeRootSize(false), -1);
  EXPECT_EQ(root->Width, 40);
  EXPECT_EQ(root->Height, 30);
  EXPECT_EQ(UpdateSliceTreeRootSize(false), -1) << "still not reported to a screen";
  EXPECT_EQ(UpdateSliceTreeRootSize(true), -1);
  EXPECT_EQ(UpdateSliceTreeRootSize(true), 0);
  EXPECT_EQ(UpdateSliceTreeRootSize(false), 0);

  resize_page(64, 48);
  EXPECT_EQ(UpdateSliceTreeRootSize(true), -1);
  EXPECT_EQ(root->Width, 64);
  EXPECT_EQ(UpdateSliceTreeRootSize(true), 0);
}

TEST_F(PageSizes, SliceTakesThePageSize) {
  LogCapture log;
  Slice* sl = NewSlice(nullptr);
  Tree hold(sl);
  EXPECT_EQ(UpdateSliceSizeFromPage(sl, page), -1);
  EXPECT_EQ(sl->Width, 40);
  EXPECT_EQ(sl->Height, 30);
  // Here -1 means the size changed, so a second call with the same page gives 0. A null slice or
  // an invalid page number also gives 0, and the latter leaves the size as it was.
  EXPECT_EQ(UpdateSliceSizeFromPage(sl, page), 0);
  EXPECT_EQ(UpdateSliceSizeFromPage(nullptr, page), 0);
  EXPECT_EQ(UpdateSliceSizeFromPage(sl, 9999), 0);
  EXPECT_EQ(sl->Width, 40);
}

// ---- Resizing by scripts ----------------------------------------------------------------

struct ResizeCase {
  const char* name;
  int type;
  uint8_t cover, fill, fill_mode;
  // True when the script's request leaves that dimension as it is. Cover and fill rules are
  // checked only for a dimension that changes.
  bool width_stays, height_stays;
  const char* refusal;   // null: allowed
};

// Cases come in pairs around each rule: a container covering horizontally refuses a new width but
// accepts a new height, and one filling horizontally does the same. Filling on both axes is
// accepted only when nothing changes. The text case changes just its height and is still refused,
// because that rule comes from the type and not from the axis.
const ResizeCase resize_cases[] = {
    {"container_width", slContainer, 0, 0, 0, false, true, nullptr},
    {"map_not_resizable", slMap, 0, 0, 0, false, true, "can't be resized, due to its type"},
    {"text_without_wrap", slText, 0, 0, 0, true, false, "can't be resized, unless wrap is enabled"},
    {"covering_width_changes", slContainer, coverHoriz, 0, 0, false, true,
     "can't be resized while Covering Children"},
    {"covering_width_height_changes", slContainer, coverHoriz, 0, 0, true, false, nullptr},
    {"covering_vertically_height_changes", slRectangle, coverVert, 0, 0, true, false,
     "can't be resized while Covering Children"},
    {"filling_horizontally_width_changes", slContainer, 0, 1, sliceFillHoriz, false, true,
     "can't be resized while Filling Parent"},
    {"filling_horizontally_height_changes", slContainer, 0, 1, sliceFillHoriz, true, false, nullptr},
    {"filling_vertically_height_changes", slContainer, 0, 1, sliceFillVert, true, false,
     "can't be resized while Filling Parent"},
    {"filling_fully_width_changes", slContainer, 0, 1, sliceFillFull, false, true,
     "can't be resized while Filling Parent"},
    {"filling_fully_nothing_changes", slContainer, 0, 1, sliceFillFull, true, true, nullptr},
};

TEST_F(Layout, ScriptResizeChecks) {
  for (const ResizeCase& c : resize_cases) {
    // A fresh capture per case keeps an earlier case's refusal from satisfying or spoiling this
    // one's log checks.
    LogCapture log;
    // Each case's refusal must be logged in full, not as a repeat of the last.
    reset_script_error_state();
    Slice* sl = NewSliceByType(c.type);
    Tree hold(sl);
    sl->CoverChildren = c.cover;
    sl->Fill = c.fill;
    sl->FillMode = c.fill_mode;
    // Returns the slice itself when the resize may go ahead and null after logging a refusal, so
    // callers must test the result before using it.
    Slice* got = resizable_slice_or_refusal(sl, c.width_stays, c.height_stays);
    if (c.refusal) {
      EXPECT_EQ(got, nullptr) << c.name;
      EXPECT_TRUE(log.contains(c.refusal)) << c.name << ": " << log.text();
    } else {
      EXPECT_EQ(got, sl) << c.name;
      EXPECT_FALSE(log.contains("can't be resized")) << c.name;
    }
  }
}

}  // namespace
