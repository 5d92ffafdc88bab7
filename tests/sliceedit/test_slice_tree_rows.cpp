// The rows of the slice editor's tree view: which slices get rows, their
// captions and icons, the slices under the mouse and the tool captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/typedarray.h"
#include "core/typetable.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "sliceedit/support_sliceedit.h"
#include "support/log_capture.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_layout.h"
#include "slices/types/sprite_slice.h"

namespace {

// Builds small slice trees and checks the rows the editor derives from them: captions,
// indentation, icons, collapsed branches and the slices under the mouse. Most tests change the
// tree or the state's flags and then call captions(), which refreshes the rows and returns their
// text, so a change shows only after another call. The menu rows come first in that list, which is
// why slice rows start at index 2 in the usual case. The fixture uses the tree's own root as the
// editor root and deletes it at the end. Hover tests need up-to-date screen positions as well as
// refreshed rows.
class TreeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_root();
    state.editor_root = root;
    // The index in this list is the lookup code: 1 means hero_box, and codes from 2 on have no
    // name.
    state.lookup_names = {"", "hero_box"};
  }
  void TearDown() override { DeleteSlice(&root, 0); }

  std::vector<std::string> captions() {
    // The refresh takes the target by reference because it clears it once reached; null means that
    // no slice is to be sought.
    Slice* none = nullptr;
    slice_editor_refresh(state, root, none);
    std::vector<std::string> out;
    for (auto& line : state.lines) out.push_back(line.caption);
    return out;
  }

  LogCapture log_;
  TestScreen screen;
  SliceEditState state;
  Slice* root = nullptr;
};

// Builds the colour tag when called, so it follows the UI colours in force at that moment.
std::string k13() { return "${K" + std::to_string(uilook[13]) + "}"; }

TEST_F(TreeRows, MenuRowsThenOneRowPerSliceIndentedByDepth) {
  Slice* a = add_child(root, slRectangle);
  add_child(a, slText);
  add_child(root, slSprite);
  // A row is indented by its depth plus one blank: the root at depth 0 gets one, the Rectangle two
  // and the Text three.
  EXPECT_EQ(captions(), (std::vector<std::string>{"Exit Editor", "Settings/tools (F8)...",
                                                  " Container [root] ", "  Rectangle ",
                                                  "   Text ", "  Sprite "}));
  state.nested = -1;
  // Only the file name may appear in the caption, so the path is given folders to lose.
  state.collection_file = "dir/../menu.slice";
  EXPECT_EQ(captions()[0], "Previous Editor");
  EXPECT_EQ(captions()[1], "Editing instance of menu.slice");
  state.unchanged = -1;
  EXPECT_EQ(captions()[1], "Editing menu.slice");
}

TEST_F(TreeRows, WithoutTheRootRowItsChildrenAreListedAtDepthZero) {
  Slice* a = add_child(root, slRectangle);
  add_child(a, slText);
  state.show_root = 0;
  EXPECT_EQ(captions(), (std::vector<std::string>{"Exit Editor", "Settings/tools (F8)...",
                                                  " Rectangle ", "  Text "}));
  root->EditorHideChildren = 1;
  EXPECT_EQ(captions().size(), 2u) << "a collapsed hidden root lists nothing";
}

TEST_F(TreeRows, CollapsedMarkerCountsChildrenAndTargetExpandsItsBranch) {
  Slice* a = add_child(root, slContainer);
  Slice* b = add_child(root, slContainer);
  Slice* deep = add_child(a, slText);
  add_child(a, slText);
  add_child(a, slText);
  a->EditorHideChildren = 1;
  b->EditorHideChildren = 1;   // no children: no marker
  // Rows 0 and 1 are the menu and row 2 is the root, so a is row 3 and b row 4. The three children
  // of a are hidden and counted in its marker.
  const auto rows = captions();
  EXPECT_EQ(rows[3], "  " + k13() + "+[3]${K-1}Container ");
  EXPECT_EQ(rows[4], "  Container ");
  Slice* target = deep;
  // Seeking a slice inside a collapsed branch opens that branch, puts the cursor on the slice's
  // row and sets the target to null, so the next refresh does not seek it again.
  slice_editor_refresh(state, root, target);
  EXPECT_EQ(a->EditorHideChildren, 0);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(state.lines[state.state.pt].slice, deep);
}

TEST_F(TreeRows, PositionsSizesAndTypeNames) {
  Slice* s = add_child(root, slRectangle, 5, 6, 30, 40);
  s->Lookup = 1;
  RefreshSliceTreeScreenPos(root);
  struct Case {
    bool positions, sizes, typenames;
    std::string caption;
  };
  for (const Case& c : {Case{false, false, false, "hero_box "},
                        Case{true, false, false, "5,6 hero_box "},
                        Case{false, true, false, "30\x01" "40 hero_box "},
                        Case{true, true, false, "5,6(30\x01" "40)hero_box "},
                        Case{false, false, true, "Rectangle " + k13() + " hero_box "}}) {
    state.show_positions = c.positions ? -1 : 0;
    state.show_sizes = c.sizes ? -1 : 0;
    state.show_typenames = c.typenames ? -1 : 0;
    EXPECT_EQ(slice_caption(state, root, s), c.caption);
  }
}

TEST_F(TreeRows, RootCodesContextsAndTemplates) {
  // This code gives the bare name without brackets. With the code cleared, the root is recognised
  // by its place in the tree and shown in brackets.
  root->Lookup = SL_ROOT;
  EXPECT_EQ(slice_caption(state, root, root), "root ");
  root->Lookup = 0;
  auto* ctx = new SliceCollectionContext;
  ctx->collection_name = "menu";
  root->Context = ctx;
  EXPECT_EQ(slice_caption(state, root, root), "[root] ") << "the name row shows the collection";
  Slice* tmpl = add_child(root, slText);
  tmpl->Template = 1;
  EXPECT_NE(slice_caption(state, root, tmpl).find("TEMPLATE"), std::string::npos);
  // With a named collection an extra row appears directly after the exit row.
  EXPECT_EQ(captions()[1], "Name: menu");
  Slice* unnamed = add_child(root, slText);
  // Code 5 lies beyond the two names known to the state, so the number itself has to be shown.
  unnamed->Lookup = 5;
  EXPECT_EQ(slice_caption(state, root, unnamed), "Lookup5 ");
}

TEST_F(TreeRows, IconsAndTheirTooltips) {
  Slice* s = add_child(root, slContainer);
  s->Fill = 1;
  s->FillMode = sliceFillVert;
  // Cover is set for both axes, but the vertical one is already filled, so the tooltip may name
  // only the horizontal one.
  s->CoverChildren = coverFull;
  s->Clip = 1;
  s->AutoSort = 2;
  s->Protect = 1;
  // Seven values go past the five that the tooltip lists; the rest are shortened to dots.
  array_new(&s->Extra, 7, 0, &type_table_integer);
  for (int i = 0; i < 7; ++i) static_cast<int32_t*>(s->Extra)[i] = i + 1;
  std::vector<std::string> tips;
  for (auto& icon : slice_row_icons(s)) tips.push_back(icon.tooltip);
  EXPECT_EQ(tips, (std::vector<std::string>{"Container", "Fill Vertical", "Cover Horizontal",
                                            "Clip children", "Autosort by Y", "Protected",
                                            "Extra=[1 2 3 4 5 ...]"}));
  array_resize(&s->Extra, 2);
  EXPECT_EQ(slice_row_icons(s).back().tooltip, "Extra=[1 2]");
  // Blanks are kept after the caption for the detail icons (fill, clip,
  // sort and extra data here).
  captions();
  // Five blanks follow the name: the usual one, and one for each of the four icons named above.
  EXPECT_EQ(state.lines.back().caption, "  Container     ");
}

TEST_F(TreeRows, EffectiveCoverDropsTheFilledAxes) {
  Slice* s = add_child(root, slContainer);
  s->CoverChildren = coverFull;
  EXPECT_EQ(slice_editor_flag_bits(s), coverFull);
  s->Fill = 1;
  s->FillMode = sliceFillFull;
  // Filling both axes leaves nothing to cover. Filling one leaves the cover of the other, so a
  // horizontal fill still gives the vertical bit.
  EXPECT_EQ(slice_editor_flag_bits(s), 0);
  s->FillMode = sliceFillHoriz;
  EXPECT_EQ(slice_editor_flag_bits(s), coverVert);
  s->FillMode = sliceFillVert;
  EXPECT_EQ(slice_editor_flag_bits(s), coverHoriz);
}

TEST_F(TreeRows, SlicesUnderAPointAndTheHoveredOne) {
  Slice* box = add_child(root, slRectangle, 10, 10, 50, 50);
  Slice* inner = add_child(box, slContainer, 5, 5, 10, 10);
  Slice* hidden = add_child(box, slRectangle, 5, 5, 10, 10);
  hidden->Visible = 0;
  RefreshSliceTreeScreenPos(root);
  // The point lies in the box and also in inner, which covers 15 to 24 on both axes. Parents come
  // before their children, and the last argument leaves out invisible slices such as hidden, which
  // has the same place as inner.
  EXPECT_EQ(slices_at_point(root, XYPair{17, 17}, true), (std::vector<Slice*>{root, box, inner}));
  EXPECT_EQ(slices_at_point(root, XYPair{17, 17}, false),
            (std::vector<Slice*>{root, box, inner, hidden}));
  // Hovering works on the refreshed rows, so they are built first.
  captions();
  state.mouse_zone = 1;
  input_tick({});
  test_mouse().x = 17;
  test_mouse().y = 17;
  // The hovered slice gets one highlight colour and the others under the pointer another. The
  // Container inner lies on top but is passed over in favour of the Rectangle around it.
  EXPECT_EQ(slice_editor_mouse_hover(state, root), box) << "a Container is never picked without Ctrl";
  EXPECT_EQ(box->EditorHighlight, uilook[15]);
  EXPECT_EQ(inner->EditorHighlight, uilook[13]);
  // Key 29 is Ctrl. It lifts the limits on Containers and invisible slices, so the last slice
  // found at the point is taken.
  input_tick({29});
  EXPECT_EQ(slice_editor_mouse_hover(state, root), hidden) << "with Ctrl the last one wins";
  // Leaving the zone must clear the old highlights too, or slices would stay marked with no
  // pointer over them.
  state.mouse_zone = 0;
  EXPECT_EQ(slice_editor_mouse_hover(state, root), nullptr);
  EXPECT_EQ(box->EditorHighlight, 0);
}

TEST_F(TreeRows, TenThousandSlicesDeepAndWideGetTheirRows) {
  Slice* s = root;
  // Each new slice becomes the parent of the next, giving a chain 10000 levels deep. A walk that
  // recursed once per level could run out of stack here.
  for (int i = 0; i < 10000; ++i) s = add_child(s, slContainer);
  for (int i = 0; i < 10000; ++i) add_child(root, slContainer);
  // Two menu rows, the root, 10000 slices in the chain and 10000 beside it. The last row belongs
  // to a direct child of the root, hence depth 1.
  EXPECT_EQ(captions().size(), 2u + 20001u);
  EXPECT_EQ(state.lines.back().depth, 1);
}

TEST(ToolButtonCaption, ActiveCaptionsTakeTheTextColourThroughout) {
  TestScreen screen;
  const std::string plain = tool_button_caption("`P`ick", false);
  EXPECT_EQ(plain.substr(plain.size() - 2), "  ");
  const std::string active = tool_button_caption("`P`ick", true);
  EXPECT_EQ(active.rfind(k13(), 0), 0u);
  // The closing tag is six characters long.
  EXPECT_EQ(active.substr(active.size() - 6), "${K-1}");
  // The search runs from the start, so finding the tag only at the very end shows that there is no
  // earlier one after the marked letter.
  EXPECT_EQ(active.find("${K-1}"), active.size() - 6) << "every inner close reopens the colour";
}

}  // namespace
