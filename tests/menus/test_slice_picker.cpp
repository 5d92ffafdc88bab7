// The slice picker pop-up: the slices under the pointer as an indented list,
// invisible ones disabled, the preselected one under the cursor, and the
// keys that move through it or close it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "menus/slice_picker.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_search.h"

namespace {

// Key numbers as input_tick takes them.
constexpr int kEsc = 1;
constexpr int kDown = 80;

// Stands in for the editor's own hit test. Screen positions are refreshed first because the
// collision test relies on them. The walk starts after root, so root itself is not listed, and
// parents come before their children, the order the picker's rows keep. Invisible slices are not
// filtered out here.
std::vector<Slice*> at_point(Slice* root, XYPair p) {
  std::vector<Slice*> out;
  RefreshSliceTreeScreenPos(root);
  for (Slice* s = NextSliceInTree(root, root); s; s = NextSliceInTree(s, root))
    if (SliceCollidePoint(s, p.x, p.y)) out.push_back(s);
  return out;
}
// Gives the bare caption; the leading spaces the tests expect are put on by the picker.
std::string describe(Slice*, Slice* s) { return "S" + std::to_string(s->Lookup); }

// X and Y are relative to the parent. The new slice belongs to the parent's tree, so deleting root
// frees it.
Slice* box(Slice* parent, int lookup, int x, int y, int w, int h) {
  Slice* s = NewSlice(parent);
  s->Lookup = lookup;
  s->X = x;
  s->Y = y;
  s->Width = w;
  s->Height = h;
  return s;
}

class Picker : public ::testing::Test {
 protected:
  // At (20, 20) the pointer is inside a, b, c and d, each nested in the one before, and inside g,
  // whose -190 offset from f at 200 puts its left edge at 10.
  void SetUp() override {
    input_reset();
    root = NewSlice(nullptr);
    root->Width = 320;
    root->Height = 200;
    slice_tree_root = root;
    a = box(root, 1, 0, 0, 100, 100);
    b = box(a, 2, 10, 10, 80, 80);
    c = box(b, 3, 0, 0, 60, 60);
    d = box(c, 4, 0, 0, 40, 40);
    c->Visible = 0;
    f = box(root, 5, 200, 0, 10, 10);
    g = box(f, 6, -190, 10, 30, 30);   // under the point, its parent is not
    // The picker writes the editor's mode through this pointer: 2 while it is open, 0 once closed.
    editor.mode = &mode;
    editor.slices_at_point = at_point;
    editor.describe = describe;
  }
  // The global is cleared before the tree is deleted, so it does not point at freed slices.
  void TearDown() override {
    slice_tree_root = nullptr;
    DeleteSlice(&root, 0);
  }
  // Moves the pointer only; buttons and drag distance stay as they were.
  void mouse_at(int x, int y) {
    test_mouse().x = x;
    test_mouse().y = y;
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const MenuDefItem* item : picker.menu.items) out.push_back(item->caption);
    return out;
  }
  Slice *root, *a, *b, *c, *d, *f, *g;
  int32_t mode = 0;
  SlicePickerEditor editor;
  SlicePickerMenu picker;
};

TEST_F(Picker, IndentedByNestingInTheList) {
  mouse_at(20, 20);
  open_slice_picker(picker, editor, root, c);
  // Indentation counts only listed ancestors: S4 has three, while S6 has none because its parent
  // S5 is not under the pointer.
  EXPECT_EQ(captions(), (std::vector<std::string>{"S1", " S2", "  S3", "   S4", "S6"}));
  EXPECT_TRUE(picker.state.active);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(picker.state.pt, 2) << "the preselected slice";
  EXPECT_TRUE(picker.menu.items[2]->disabled) << "an invisible slice";
  EXPECT_FALSE(picker.menu.items[1]->disabled);
  EXPECT_EQ(picker.menu.items[3]->subtype, 3);
}

// The box comes beside the pointer: right of and below it, or, where it
// would not fit on the screen, left of and above it.
TEST_F(Picker, TheBoxSitsBesideThePointerAndFlipsAtTheScreenEdge) {
  mouse_at(20, 20);
  open_slice_picker(picker, editor, root, nullptr);
  const RectType near_top = picker.menu.rect;
  EXPECT_GT(near_top.x, 20);
  EXPECT_GT(near_top.y, 20);
  close_slice_picker(picker, editor);
  EXPECT_EQ(mode, 0);

  // Puts a slice under the corner point; with nothing there the picker would stay closed and there
  // would be no box to measure.
  box(root, 7, 290, 170, 30, 30);
  mouse_at(315, 195);
  open_slice_picker(picker, editor, root, nullptr);
  ASSERT_TRUE(picker.state.active);
  const RectType corner = picker.menu.rect;
  EXPECT_LE(corner.x + corner.wide, 315);
  EXPECT_LE(corner.y + corner.high, 195);
  EXPECT_GE(corner.x, 0);
  EXPECT_GE(corner.y, 0);
}

// At (300, 150) even f, which ends at x 210, is out of reach. The keys can still be polled on a
// closed picker and give null.
TEST_F(Picker, NothingUnderThePointerLeavesItClosed) {
  mouse_at(300, 150);
  open_slice_picker(picker, editor, root, nullptr);
  EXPECT_FALSE(picker.state.active);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(slice_picker_keys(picker, editor), nullptr);
}

TEST_F(Picker, KeysMoveAndClose) {
  mouse_at(20, 20);
  open_slice_picker(picker, editor, root, b);
  input_tick({kDown});
  EXPECT_EQ(slice_picker_keys(picker, editor), b) << "no keys in the tick it opened";
  input_tick({kDown});
  // The cursor moves onto c although its row is disabled, and a tick without keys keeps returning
  // the current slice.
  EXPECT_EQ(slice_picker_keys(picker, editor), c);
  input_tick({});
  EXPECT_EQ(slice_picker_keys(picker, editor), c);
  input_tick({kEsc});
  EXPECT_EQ(slice_picker_keys(picker, editor), nullptr);
  EXPECT_FALSE(picker.state.active);
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(picker.menu.items.empty());
}

TEST_F(Picker, ReleasingAfterADragDoesNotClose) {
  mouse_at(20, 20);
  open_slice_picker(picker, editor, root, nullptr);
  input_tick({});
  // Uses up the opening tick, in which the picker ignores input.
  slice_picker_keys(picker, editor);
  // The right button comes up 5 pixels from where it went down, outside.
  mouse_at(300, 150);
  test_mouse().release = 2;
  test_mouse().drag_dist = 5;
  input_tick({});
  // Set again after the tick, so the call below sees this release whatever the tick left in the
  // mouse state.
  test_mouse().release = 2;
  test_mouse().drag_dist = 5;
  slice_picker_keys(picker, editor);
  EXPECT_TRUE(picker.state.active);
  // Same place and same release; only the drag distance changes, so it alone decides whether the
  // picker closes.
  test_mouse().drag_dist = 0;
  slice_picker_keys(picker, editor);
  EXPECT_FALSE(picker.state.active) << "a plain click outside closes it";
}

}  // namespace
