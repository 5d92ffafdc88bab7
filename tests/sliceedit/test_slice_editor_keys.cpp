// The slice editor's loop, one tick at a time: leaving, tools, moving and
// resizing, adding, deleting, reordering, walking, copying and pasting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/support_sliceedit.h"
#include "support/log_capture.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/select_slice.h"

namespace {

// Runs the slice editor's tick function against a small real slice tree and checks what key
// presses and clicks do to the tree, the cursor and the editor state. The fixture builds a root
// with children a and b, and c inside b, then hangs the root beneath an editor root before the
// editor begins. Tests put the cursor on a slice with select(), feed input through tick(), and
// read the result from the slices and from the shared state. Dialogs are answered in advance
// through the prompt script, which also records the questions, notifications and overlays shown.
constexpr int kEsc = 1, kShift = 97, kCtrl = 29, kAlt = 119, kUp = 72, kDown = 80, kLeft = 75,
              kRight = 77, kDelete = 83, kEquals = 13, kF4 = 62, kF5 = 63, kF6 = 64;
constexpr int kM = 50, kP = 25, kR = 19, kN = 49, kZ = 44, kV = 47, kC = 46, kH = 35;

class EditorKeys : public ::testing::Test {
 protected:
  // The root has to hang under the editor root before the editor begins. The coordinates are x, y,
  // width and height: a is 20 by 10 at 5,0, b lies 30 lower, and c sits 1,1 inside b. The closing
  // empty tick gets the first pass over before a test sends input.
  void SetUp() override {
    debug_screen_keymap();
    root = make_root();
    a = add_child(root, slRectangle, 5, 0, 20, 10);
    b = add_child(root, slText, 0, 30, 20, 10);
    c = add_child(b, slContainer, 1, 1, 5, 5);
    state.editor_root = create_editor_root_slice(true, false);
    SetSliceParent(root, state.editor_root);
    slice_editor_begin(state, root, nullptr);
    tick({});
  }
  // The editor ends while its slices still exist. The root is then detached from the editor root,
  // so that the two trees can be deleted one by one and neither deletion reaches the other. The
  // clipboard is not part of the state and needs freeing on its own.
  void TearDown() override {
    slice_editor_end(state);
    OrphanSlice(root);
    DeleteSlice(&root, 0);
    DeleteSlice(&state.editor_root, 0);
    free_slice_clipboard();
  }
  // Keys in the first list are newly pressed for this tick; those in the second are only held
  // down, as a modifier would be. The empty input tick afterwards keeps a press from being seen
  // again. The result is false once the editor wants to close.
  bool tick(std::initializer_list<int> keys, std::initializer_list<int> held = {}) {
    input_tick(keys);
    input_hold(held);
    const bool going_on = slice_editor_tick(state, root);
    input_tick({});
    return going_on;
  }
  // Moves the cursor by way of the editor's own target and a forced update, so the rows are
  // rebuilt as part of the move. The assertion leaves only this helper when it fails; the calling
  // test runs on.
  void select(Slice* s) {
    state.cursor_target = s;
    state.state.need_update = -1;
    tick({});
    ASSERT_EQ(slice_editor_cursor_slice(state), s);
  }
  std::vector<Slice*> children(Slice* parent) {
    std::vector<Slice*> out;
    for (Slice* s = parent->FirstChild; s; s = s->NextSibling) out.push_back(s);
    return out;
  }

  LogCapture log_;
  TestScreen screen;
  // Answers are zero-based choices. With none queued, a menu counts as cancelled and a delete
  // question as No.
  PromptScript prompts;
  SliceEditState state;
  // Only root is deleted by the fixture; a, b and c point into its tree. Once a test has deleted
  // one of them through the editor, its pointer must not be followed.
  Slice *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(EditorKeys, CancelBacksOutOfTheHideModeThenTheToolThenLeaves) {
  select(a);
  // Two layers are set up so that each Cancel can be seen to undo one: the first clears the hide
  // mode and leaves the Move tool, the second returns to Pick, and the third ends the loop.
  state.hide_mode = 2;
  state.tool = toolMove;
  EXPECT_TRUE(tick({kEsc}));
  EXPECT_EQ(state.hide_mode, 0);
  EXPECT_EQ(state.tool, toolMove);
  EXPECT_TRUE(tick({kEsc}));
  EXPECT_EQ(state.tool, toolPick);
  EXPECT_FALSE(tick({kEsc}));
  EXPECT_TRUE(prompts->questions.empty()) << "no file: nothing to ask";
}

// A left click in the Pick tool opens the popup of the slices under it,
// the Text slice (the hovered one) under its cursor and picked; Down picks
// its child (the arrows move the popup's cursor), and Cancel closes only
// the popup.
TEST_F(EditorKeys, TheClickPopupPicksTheSlicesUnderThePointer) {
  // The click below is aimed with ScreenX and ScreenY, which are worked out by this layout pass.
  RefreshSliceTreeScreenPos(state.editor_root);
  // The button release lasts for a single tick. Left set, it would count as another click in the
  // later ticks.
  auto click = [&](int x, int y) {
    test_mouse().x = x;
    test_mouse().y = y;
    test_mouse().release = 1;
    tick({});
    test_mouse().release = 0;
  };
  // Two pixels into b is also inside c, which starts at 1,1 and is 5 by 5. The slice a ends well
  // above b, so the popup should list root, b and c without it.
  click(b->ScreenX + 2, b->ScreenY + 2);
  ASSERT_EQ(state.popup, 2);
  std::vector<Slice*> rows;
  std::vector<int32_t> depths;
  for (const MenuDefItem* item : state.picker.menu.items) {
    // A menu item carries its slice as a plain number in data and the slice's depth in subtype,
    // hence the cast back to a pointer.
    rows.push_back(reinterpret_cast<Slice*>(item->data));
    depths.push_back(item->subtype);
  }
  EXPECT_EQ(rows, (std::vector<Slice*>{root, b, c}));
  EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(slice_editor_cursor_slice(state), b) << "the hovered slice preselected";
  EXPECT_TRUE(tick({kDown}));
  EXPECT_EQ(slice_editor_cursor_slice(state), c);
  EXPECT_TRUE(tick({kEsc})) << "Cancel closes the popup, not the editor";
  EXPECT_EQ(state.popup, 0);
  EXPECT_TRUE(state.picker.menu.items.empty());
  EXPECT_EQ(slice_editor_cursor_slice(state), c) << "the last pick stays";
}

TEST_F(EditorKeys, ToolKeysChooseAndToggleBack) {
  select(a);
  struct Case {
    std::initializer_list<int> keys;
    int expected;
  };
  tick({kM});
  EXPECT_EQ(state.tool, toolMove);
  tick({kM});
  EXPECT_EQ(state.tool, toolPick) << "the current tool's key returns to Pick";
  // Two tool keys in the same tick still give one tool: M with P gives Move, and N with R gives
  // Pan, although R alone gives Resize further down.
  tick({kM, kP});
  EXPECT_EQ(state.tool, toolMove);
  tick({kN, kR});
  EXPECT_EQ(state.tool, toolPan);
  tick({kF6});
  EXPECT_EQ(state.tool, toolPick);
  tick({kR});
  EXPECT_EQ(state.tool, toolResize);
}

TEST_F(EditorKeys, MoveToolArrowsMoveTheSliceNotTheCursor) {
  select(a);
  tick({kM});
  for (int i = 0; i < 5; ++i) tick({kRight});
  // A plain arrow moves by 1 and Shift makes it 10, so X goes from 5 through five single steps to
  // 10 and then to 20, which the toolbar must show as well.
  tick({kRight, kShift});
  EXPECT_EQ(a->X, 5 + 5 + 10);
  EXPECT_NE(slice_editor_toolbar_text(state).find("Pos=20,0"), std::string::npos);
  tick({kDown});
  EXPECT_EQ(a->Y, 1);
  EXPECT_EQ(slice_editor_cursor_slice(state), a) << "arrows belong to the tool";
  tick({kDown, kAlt});
  EXPECT_EQ(slice_editor_cursor_slice(state), b) << "Alt moves the cursor";
  EXPECT_EQ(a->Y, 1);
}

TEST_F(EditorKeys, ResizeStopsAtZeroWidth) {
  select(a);
  tick({kR});
  // The width starts at 20 and each press takes off 10: 20, 10, 0. The third press would give -10
  // and has to stay at 0.
  tick({kLeft, kShift});
  tick({kLeft, kShift});
  tick({kLeft, kShift});
  EXPECT_EQ(a->Width, 0);
  EXPECT_NE(slice_editor_toolbar_text(state).find("Size=0,10"), std::string::npos);
}

TEST_F(EditorKeys, ShiftArrowsReorderAndReparentKeepingTheScreenPlace) {
  select(b);
  tick({kUp}, {kShift});
  EXPECT_EQ(children(root), (std::vector<Slice*>{b, a}));
  EXPECT_EQ(slice_editor_cursor_slice(state), b);
  tick({kUp}, {kShift});
  EXPECT_EQ(children(root), (std::vector<Slice*>{b, a})) << "nothing above the first";
  tick({kRight}, {kShift});
  EXPECT_EQ(b->Parent, root) << "a first child has no previous sibling";
  tick({kLeft}, {kShift});
  EXPECT_EQ(b->Parent, root) << "a child of the root stays";
  select(a);
  // Screen positions are stored values, so they are refreshed before being noted and again after
  // the move. Since b lies 30 lower than root, a needs a Y that is 30 smaller once it belongs to
  // b, or it would jump on screen.
  RefreshSliceTreeScreenPos(root);
  const XYPair before{a->ScreenX, a->ScreenY};
  tick({kRight}, {kShift});
  EXPECT_EQ(a->Parent, b);
  RefreshSliceTreeScreenPos(root);
  EXPECT_EQ(a->ScreenX, before.x);
  EXPECT_EQ(a->ScreenY, before.y);
  // Moving out puts the slice directly after its former parent, so root lists b and then a.
  tick({kLeft}, {kShift});
  EXPECT_EQ(a->Parent, root);
  EXPECT_EQ(b->NextSibling, a);
}

TEST_F(EditorKeys, CtrlArrowsWalkTheTree) {
  select(b);
  // With Ctrl held the arrows follow the tree links: Right to the first child, Left to the parent,
  // Up and Down to the siblings.
  tick({kRight}, {kCtrl});
  EXPECT_EQ(slice_editor_cursor_slice(state), c);
  tick({kDown}, {kCtrl});
  EXPECT_EQ(slice_editor_cursor_slice(state), c) << "no next sibling: the cursor stays";
  tick({kLeft}, {kCtrl});
  EXPECT_EQ(slice_editor_cursor_slice(state), b);
  tick({kUp}, {kCtrl});
  EXPECT_EQ(slice_editor_cursor_slice(state), a);
}

TEST_F(EditorKeys, AddingGoesBeforeTheCursorSliceOrAtTheEndOfTheRoot) {
  select(b);
  prompts->answers = {3};   // Container, Sprite, Text, Rectangle
  tick({kEquals});
  ASSERT_EQ(prompts->questions, std::vector<std::string>{"What type of slice?"});
  EXPECT_EQ(prompts->choice_lists[0].back(), "Copy of a slice collection...");
  // Before the key, a stood directly in front of b. Finding another slice there proves that the
  // new one went in between.
  Slice* made = b->PrevSibling;
  ASSERT_NE(made, a);
  EXPECT_EQ(made->SliceType, slRectangle);
  EXPECT_EQ(slice_editor_cursor_slice(state), made);
  // The root can have no new sibling inside the edited tree, so here the new slice becomes its
  // last child.
  select(root);
  prompts->answers = {0};
  tick({kEquals});
  EXPECT_EQ(root->LastChild->SliceType, slContainer);
  const int count = root->NumChildren;
  tick({kEquals});   // cancelled
  EXPECT_EQ(root->NumChildren, count);
}

TEST_F(EditorKeys, DeletingAsksAndRefusesProtectedSlicesAndTheRoot) {
  // The protected slice is a child of the one being deleted: protection below the cursor is enough
  // to refuse the whole branch.
  c->Protect = 1;
  select(b);
  tick({kDelete});
  EXPECT_EQ(prompts->notifications, std::vector<std::string>{"Can't delete special/protected slices!"});
  select(root);
  tick({kDelete});
  EXPECT_EQ(prompts->notifications.back(), "Can't delete special/protected slices!")
      << "a broken rule anywhere in the tree wins over the root message";
  c->Protect = 0;
  tick({kDelete});
  EXPECT_EQ(prompts->notifications.back(), "Can't delete the slice tree! Exists outside the editor.");
  select(a);
  tick({kDelete});   // No
  EXPECT_EQ(prompts->questions.back(), "Delete this Rectangle slice?");
  EXPECT_EQ(root->FirstChild, a);
  // Answer 0 is Yes. From the next tick on a is gone, so the checks look only at root and b.
  prompts->answers = {0};
  tick({kDelete});
  EXPECT_EQ(root->FirstChild, b);
  EXPECT_EQ(root->NumChildren, 1);
}

TEST_F(EditorKeys, CopyPasteAndShiftDeleteMoves) {
  select(b);
  tick({kC}, {kCtrl});
  EXPECT_EQ(prompts->overlays.back(), "Copied slice tree");
  select(a);
  // The paste lands in front of the cursor slice, giving root three children: the copied Text with
  // its own child, then a, then b.
  tick({kV}, {kCtrl});
  ASSERT_EQ(root->NumChildren, 3);
  EXPECT_EQ(root->FirstChild->SliceType, slText);
  EXPECT_EQ(root->FirstChild->NumChildren, 1);
  EXPECT_EQ(root->FirstChild->NextSibling, a);
  // Shift+Delete copies, then asks; a paste puts the slice back elsewhere.
  select(a);
  prompts->answers = {0};
  tick({kDelete}, {kShift});
  EXPECT_EQ(prompts->overlays.back(), "Copied slice");
  EXPECT_EQ(root->NumChildren, 2);
  // The cursor moves to c inside b, so the paste shows that a cut slice can land under another
  // parent.
  select(c);
  tick({kV}, {kCtrl});
  EXPECT_EQ(c->PrevSibling ? c->PrevSibling->SliceType : 0, slRectangle);
}

TEST_F(EditorKeys, ResetVisibilityAndHideModes) {
  select(a);
  a->Fill = 1;
  a->AlignHoriz = 2;
  tick({kZ});
  EXPECT_EQ(a->X, 0);
  EXPECT_EQ(a->Fill, 0);
  EXPECT_EQ(a->AlignHoriz, 0);
  // V without Ctrl switches visibility; with Ctrl the same key pastes.
  tick({kV});
  EXPECT_EQ(a->Visible, 0);
  for (int expected : {1, 2, 3, 0}) {
    tick({kF4});
    EXPECT_EQ(state.hide_mode, expected);
  }
  // Hiding the root row shifts the other rows up, yet the cursor has to stay on its slice and not
  // on its row number.
  tick({kF5});
  EXPECT_EQ(state.show_root, 0);
  EXPECT_EQ(slice_editor_cursor_slice(state), a);
}

TEST_F(EditorKeys, CollapsingWithHAndTheArrows) {
  select(b);
  tick({kH});
  EXPECT_EQ(b->EditorHideChildren, 1);
  // On a collapsed slice Right opens it and leaves the cursor where it is.
  tick({kRight});
  EXPECT_EQ(b->EditorHideChildren, 0);
  select(c);
  // c has nothing to collapse, so Left closes its parent. That hides c's row, and the cursor
  // therefore moves up to b.
  tick({kLeft});
  EXPECT_EQ(b->EditorHideChildren, 1);
  EXPECT_EQ(slice_editor_cursor_slice(state), b);
  select(a);
  tick({kH});
  EXPECT_EQ(a->EditorHideChildren, 0) << "a slice without children never collapses";
}

TEST_F(EditorKeys, TheCursorShowsItsBranchOfASelectSlice) {
  Slice* sel = add_child(root, slSelect);
  add_child(sel, slContainer);
  Slice* second = add_child(sel, slContainer);
  // These slices were added directly to the tree, not by the editor, so an update is forced before
  // one of them is selected.
  state.state.need_update = -1;
  tick({});
  select(second);
  tick({});
  // The override is the zero-based index of the child to show: second is child 1.
  EXPECT_EQ(GetSelectSliceData(sel)->override, 1);
}

}  // namespace
