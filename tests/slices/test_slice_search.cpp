// Lookup by code, the point and collision searches, the rectangle tests and
// the search for Text slices by their text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backends/input_state.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_search.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// Every refresh a search asks for, as (child's Lookup, index); places a child
// at its parent's screen position plus X, Y, so that the tests lay out
// rectangles directly.
std::vector<std::pair<int, int>> refreshes;
void place_at_offset(Slice* parent, Slice* child, int index, bool) {
  refreshes.emplace_back(child->Lookup, index);
  child->ScreenX = parent->ScreenX + child->X;
  child->ScreenY = parent->ScreenY + child->Y;
}

class SliceSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slice_draw_for_tests();
    refreshes.clear();
    root = NewSlice(nullptr);
    root->ChildRefresh = place_at_offset;
  }
  void TearDown() override {
    DeleteSlice(&root);
    reset_slice_draw_for_tests();
    set_text_slice_text_reader(nullptr);
  }

  // A child at (x, y) of the given size, placed by place_at_offset.
  static Slice* box(Slice* parent, int lookup, int x, int y, int w, int h) {
    Slice* s = NewSlice(parent);
    s->Lookup = lookup;
    s->X = x;
    s->Y = y;
    s->Width = w;
    s->Height = h;
    s->ChildRefresh = place_at_offset;
    return s;
  }
  static Slice* code(Slice* parent, int lookup, int type = slContainer) {
    Slice* s = NewSlice(parent);
    s->Lookup = lookup;
    s->SliceType = type;
    return s;
  }
  // The Lookup codes of the matches count 0, 1, 2 ... until none is left.
  std::vector<int> every_match_at(int x, int y, bool descend = true, bool visible_only = false,
                                  bool include_special = false) {
    std::vector<int> out;
    for (int n = 0;; ++n) {
      int count = n;
      Slice* found = FindSliceAtPoint(root, XYPair{x, y}, count, descend, visible_only, include_special);
      if (!found) break;
      EXPECT_EQ(count, 0);
      out.push_back(found->Lookup);
    }
    return out;
  }

  Slice* root = nullptr;
};

// ---- LookupSlice ----------------------------------------------------------------

TEST_F(SliceSearchTest, LookupWalksPreorderFromRootAndEnumeratesWithStartAfter) {
  root->Lookup = 7;
  Slice* a = code(root, 7);
  Slice* a1 = code(a, 7, slRectangle);
  Slice* b = code(root, 3);
  b->Visible = 0;
  Slice* b1 = code(b, 7);
  b1->Template = 1;   // hidden and template slices are found all the same
  Slice* c = code(root, 7, slRectangle);

  EXPECT_EQ(LookupSlice(7, root), root);
  std::vector<Slice*> all;
  for (Slice* s = LookupSlice(7, root); s; s = LookupSlice(7, root, -1, s)) all.push_back(s);
  EXPECT_EQ(all, (std::vector<Slice*>{root, a, a1, b1, c}));

  // The type filter skips a match of another type.
  EXPECT_EQ(LookupSlice(7, root, slRectangle), a1);
  EXPECT_EQ(LookupSlice(7, root, slRectangle, a1), c);
  EXPECT_EQ(LookupSlice(7, root, slRectangle, c), nullptr);
  EXPECT_EQ(LookupSlice(3, root, slRectangle), nullptr);
  EXPECT_EQ(LookupSlice(3, root), b);

  // Code 0 is "none", although every other slice carries it.
  Slice* plain = NewSlice(root);
  EXPECT_EQ(LookupSlice(0, root), nullptr);
  EXPECT_EQ(LookupSlice(0, root, -1, plain), nullptr);
}

TEST_F(SliceSearchTest, LookupStaysInsideTheSubtreeOfRoot) {
  Slice* sub = code(root, 1);
  Slice* leaf = code(sub, 2);
  code(root, 2);   // after sub: outside its subtree
  EXPECT_EQ(LookupSlice(2, sub), leaf);
  EXPECT_EQ(LookupSlice(2, sub, -1, leaf), nullptr);
  EXPECT_EQ(LookupSlice(1, leaf), nullptr);
  // start_after = a childless root: nothing after it.
  EXPECT_EQ(LookupSlice(2, leaf, -1, leaf), nullptr);
  leaf->Lookup = 9;
  EXPECT_EQ(LookupSlice(9, leaf), leaf);
}

TEST_F(SliceSearchTest, LookupWithNullRootIsLogged) {
  LogCapture log;
  EXPECT_EQ(LookupSlice(5, nullptr), nullptr);
  EXPECT_TRUE(log.contains("! LookupSlice null root slice"));
}

TEST_F(SliceSearchTest, LookupSliceSafeCreatesTheMissingSliceOnce) {
  {
    LogCapture log;
    Slice* made = LookupSliceSafe(77, root);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(log.contains("! Builtin slice collection missing any slice with lookup code 77"));
    EXPECT_EQ(made->Parent, root);
    EXPECT_EQ(made->SliceType, slContainer);
    EXPECT_EQ(made->Lookup, 77);
    EXPECT_EQ(LookupSliceSafe(77, root), made);
    EXPECT_EQ(root->NumChildren, 1);
    EXPECT_EQ(log.count("Builtin slice collection missing"), 1);
  }
  {
    LogCapture log;
    Slice* made = LookupSliceSafe(-102008, root, slContainer);
    EXPECT_TRUE(
        log.contains("! Builtin slice collection missing Container slice with lookup code -102008"));
    EXPECT_EQ(made->Lookup, -102008);
    EXPECT_EQ(root->LastChild, made);
  }
}

TEST_F(SliceSearchTest, LookupSliceOrErrorReportsAMissAndOpensTheEditorOnF6) {
  Slice* found = code(root, -102008);
  EXPECT_EQ(LookupSliceOrError(-102008, root, -1, "plankmenu list parent", 5), found);

  reset_input_state();
  {
    LogCapture log;
    EXPECT_EQ(LookupSliceOrError(-100018, root, -1, "choice box", 5), nullptr);
    EXPECT_TRUE(log.contains("Error: Couldn't find choice box with lookup 'textbox choice box'"))
        << log.text();
    EXPECT_FALSE(log.contains("edit_slice_tree"));
  }
  {
    // The type filter counts: a slice with the code but another type misses.
    LogCapture log;
    EXPECT_EQ(LookupSliceOrError(-102008, root, slRectangle, "holder", 3), nullptr);
    EXPECT_TRUE(log.contains("! Couldn't find holder with lookup 'plank holder'"));
  }
  // With F6 held the slice editor opens on the tree: that needs a screen
  // and keys to leave it by, so it is shown with the editor's own tests
  // (tests/sliceedit/test_editor_entry.cpp).
}

// ---- The rectangle tests ------------------------------------------------------------

struct Rect {
  int x, y, w, h;
};
Slice* at(Slice* s, Rect r) {
  s->ScreenX = r.x;
  s->ScreenY = r.y;
  s->Width = r.w;
  s->Height = r.h;
  return s;
}

TEST_F(SliceSearchTest, CollideNeedsAStrictOverlapOnBothAxes) {
  const struct {
    Rect a, b;
    int expected;
    const char* what;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, -1, "overlap"},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, 0, "share the right edge"},
      {{0, 0, 10, 10}, {0, 10, 10, 10}, 0, "share the bottom edge"},
      {{0, 0, 10, 10}, {9, 9, 10, 10}, -1, "one pixel in common"},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, -1, "inside"},
      {{0, 0, 10, 10}, {10, 2, 0, 3}, 0, "width 0 against the right edge"},
      {{0, 0, 10, 10}, {-5, 0, 5, 10}, 0, "touching the left edge"},
      {{0, 0, 10, 10}, {20, 0, 5, 10}, 0, "apart"},
  };
  Slice* a = NewSlice(root);
  Slice* b = NewSlice(root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SliceCollide(at(a, c.a), at(b, c.b)), c.expected);
    EXPECT_EQ(SliceCollide(b, a), c.expected);
  }
  EXPECT_EQ(SliceCollide(a, nullptr), 0);
  EXPECT_EQ(SliceCollide(nullptr, a), 0);
}

TEST_F(SliceSearchTest, CollidePointIncludesTheLeftAndTopEdgesOnly) {
  Slice* s = at(NewSlice(root), {10, 20, 5, 4});
  const struct {
    int x, y, expected;
  } cases[] = {
      {10, 20, -1}, {14, 23, -1},   // first and last pixels
      {15, 20, 0},                  // x = ScreenX + Width: outside
      {10, 24, 0}, {9, 21, 0}, {12, 19, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SliceCollidePoint(s, c.x, c.y), c.expected) << c.x << "," << c.y;
  at(s, {10, 20, 0, 4});
  EXPECT_EQ(SliceCollidePoint(s, 10, 21), 0);
  EXPECT_EQ(SliceCollidePoint(nullptr, 0, 0), 0);
}

TEST_F(SliceSearchTest, ContainsRefreshesBothAndNeedsTheLastPixelsInside) {
  // Real layout: orphans sit at their X, Y (no global root in tests).
  Slice* outer = NewSlice(nullptr);
  outer->X = 10;
  outer->Y = 10;
  outer->Width = 20;
  outer->Height = 20;
  const struct {
    Rect inner;
    int expected;
    const char* what;
  } cases[] = {
      {{10, 10, 20, 20}, -1, "the same rectangle"},
      {{15, 15, 5, 5}, -1, "inside"},
      {{15, 15, 16, 5}, 0, "one pixel past the right edge"},
      {{15, 15, 5, 16}, 0, "one pixel past the bottom edge"},
      {{9, 15, 5, 5}, 0, "left of the left edge"},
      {{10, 15, 0, 5}, 0, "width 0 on the left edge"},
      {{12, 15, 0, 5}, -1, "width 0 inside"},
  };
  Slice* inner = NewSlice(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    inner->X = c.inner.x;
    inner->Y = c.inner.y;
    inner->Width = c.inner.w;
    inner->Height = c.inner.h;
    inner->ScreenX = inner->ScreenY = outer->ScreenX = outer->ScreenY = -999;   // stale
    EXPECT_EQ(SliceContains(outer, inner), c.expected);
    EXPECT_EQ(outer->ScreenX, 10);
    EXPECT_EQ(inner->ScreenX, c.inner.x);
  }
  EXPECT_EQ(SliceContains(outer, nullptr), 0);
  EXPECT_EQ(SliceContains(nullptr, inner), 0);
  DeleteSlice(&outer);
  DeleteSlice(&inner);
}

// ---- FindSliceAtPoint --------------------------------------------------------------------

TEST_F(SliceSearchTest, PointSearchCountsMatchesInPreorder) {
  Slice* a = box(root, 1, 0, 0, 50, 50);
  box(a, 2, 10, 10, 10, 10);   // at 10..19 on screen
  box(root, 3, 5, 5, 20, 20);
  box(root, 4, 60, 0, 10, 10);

  EXPECT_EQ(every_match_at(12, 12), std::vector<int>({1, 2, 3}));
  // count 1 skips the parent met first and gives its child.
  int count = 1;
  EXPECT_EQ(FindSliceAtPoint(root, XYPair{12, 12}, count, true, false)->Lookup, 2);
  // After a miss the caller's count tells how many matches were passed.
  count = 5;
  EXPECT_EQ(FindSliceAtPoint(root, XYPair{12, 12}, count, true, false), nullptr);
  EXPECT_EQ(count, 2);
  // Without descending only the children are tried.
  EXPECT_EQ(every_match_at(12, 12, false), std::vector<int>({1, 3}));
  // The right edge is outside.
  EXPECT_EQ(every_match_at(70, 5), std::vector<int>());
  EXPECT_EQ(every_match_at(69, 5), std::vector<int>({4}));
}

TEST_F(SliceSearchTest, PointOutsideAClippingSliceDoesNotReachItsChildren) {
  Slice* clip = box(root, 1, 0, 0, 10, 10);
  box(clip, 2, 20, 0, 10, 10);   // sticks out of its parent
  EXPECT_EQ(every_match_at(25, 5), std::vector<int>({2}));
  clip->Clip = 1;
  EXPECT_EQ(every_match_at(25, 5), std::vector<int>());
  // Inside the clipping slice its children are still searched.
  box(clip, 3, 0, 0, 5, 5);
  EXPECT_EQ(every_match_at(2, 2), std::vector<int>({1, 3}));
}

TEST_F(SliceSearchTest, PointSearchSkipsInvisibleTemplatesAndSpecialSlices) {
  Slice* hidden = box(root, 1, 0, 0, 10, 10);
  hidden->Visible = 0;
  box(hidden, 2, 0, 0, 10, 10);
  Slice* templ = box(root, 3, 0, 0, 10, 10);
  templ->Template = 1;
  Slice* special = box(root, 4, 0, 0, 10, 10);
  special->SliceType = slSpecial;
  Slice* deep_special = box(special, 5, 0, 0, 10, 10);
  deep_special->SliceType = slSpecial;
  box(deep_special, 6, 0, 0, 10, 10);

  // Special slices are passed over but their subtrees are searched.
  EXPECT_EQ(every_match_at(5, 5), std::vector<int>({1, 2, 6}));
  EXPECT_EQ(every_match_at(5, 5, true, true), std::vector<int>({6}));
  // include_special counts for the parent's own children only.
  EXPECT_EQ(every_match_at(5, 5, true, true, true), std::vector<int>({4, 6}));
  show_templates = 1;
  EXPECT_EQ(every_match_at(5, 5, true, true), std::vector<int>({3, 6}));
}

TEST_F(SliceSearchTest, PointSearchRefreshesEachVisitedChildWithItsIndex) {
  Slice* first = box(root, 1, 0, 0, 10, 10);
  first->Visible = 0;   // refreshed, then skipped
  Slice* templ = box(root, 2, 0, 0, 10, 10);
  templ->Template = 1;   // neither refreshed nor counted
  box(root, 3, 50, 0, 10, 10);
  box(root, 4, 0, 50, 10, 10);
  int count = 0;
  EXPECT_EQ(FindSliceAtPoint(root, XYPair{100, 100}, count, true, true), nullptr);
  EXPECT_EQ(refreshes, (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {4, 2}}));
}

TEST_F(SliceSearchTest, PointSearchWithTheDefaultRefreshUsesFreshPositions) {
  Slice* parent = NewSlice(root);
  parent->ChildRefresh = DefaultChildRefresh;
  parent->ScreenX = 100;
  parent->PaddingLeft = 4;
  Slice* child = NewSlice(parent);
  child->X = 6;
  child->Width = 5;
  child->Height = 5;
  child->ScreenX = -50;   // stale
  int count = 0;
  EXPECT_EQ(FindSliceAtPoint(parent, XYPair{110, 0}, count, false, false), child);
  EXPECT_EQ(child->ScreenX, 110);
}

// ---- FindSliceCollision -----------------------------------------------------------------

TEST_F(SliceSearchTest, CollisionSearchSkipsTheSliceItselfButCountsItsPlace) {
  box(root, 1, 0, 0, 10, 10);
  Slice* probe = box(root, 2, 5, 5, 10, 10);
  box(root, 3, 15, 5, 10, 10);   // touches the probe's right edge only
  box(root, 4, 14, 14, 10, 10);
  box(probe, 5, 0, 0, 3, 3);     // inside the probe: skipped with it

  probe->ScreenX = 5;            // the probe's position is not refreshed
  probe->ScreenY = 5;
  std::vector<int> found;
  for (int n = 0;; ++n) {
    int count = n;
    Slice* s = FindSliceCollision(root, probe, count, true, false);
    if (!s) break;
    found.push_back(s->Lookup);
  }
  EXPECT_EQ(found, std::vector<int>({1, 4}));
  refreshes.clear();
  int count = 9;
  FindSliceCollision(root, probe, count, false, false);
  EXPECT_EQ(refreshes, (std::vector<std::pair<int, int>>{{1, 0}, {3, 2}, {4, 3}}));
}

TEST_F(SliceSearchTest, SearchesWithNullArgumentsAreLogged) {
  int count = 0;
  {
    LogCapture log;
    EXPECT_EQ(FindSliceAtPoint(nullptr, XYPair{0, 0}, count, true, false), nullptr);
    EXPECT_TRUE(log.contains("! FindSliceAtPoint null ptr"));
  }
  {
    LogCapture log;
    EXPECT_EQ(FindSliceCollision(nullptr, root, count, true, false), nullptr);
    EXPECT_EQ(FindSliceCollision(root, nullptr, count, true, false), nullptr);
    EXPECT_EQ(log.count("! FindSliceCollision null ptr"), 2);
  }
}

// ---- FindTextSliceByText ---------------------------------------------------------------

std::map<Slice*, std::string> texts;
const std::string* text_of(Slice* s) {
  auto it = texts.find(s);
  return it == texts.end() ? nullptr : &it->second;
}

TEST_F(SliceSearchTest, TextSearchIgnoresCaseAndTakesTheFirstInTreeOrder) {
  texts.clear();
  set_text_slice_text_reader(text_of);
  Slice* label = code(root, 1, slText);
  texts[label] = "Name";
  Slice* holder = code(root, 2);
  Slice* deep = code(holder, 3, slText);
  texts[deep] = "hp: 10";
  deep->Visible = 0;
  deep->Template = 1;   // neither visibility nor templates matter
  Slice* later = code(root, 4, slText);
  texts[later] = "MAX HP";
  Slice* not_text = code(root, 5);
  texts[not_text] = "hp";   // only Text slices have a text

  EXPECT_EQ(FindTextSliceByText(root, "HP"), deep);
  EXPECT_EQ(FindTextSliceByText(root, "max hp"), later);
  EXPECT_EQ(FindTextSliceByText(root, "aMe"), label);
  EXPECT_EQ(FindTextSliceByText(label, "Name"), label);   // the slice itself first
  EXPECT_EQ(FindTextSliceByText(root, "hp: 10 "), nullptr);
  EXPECT_EQ(FindTextSliceByText(root, ""), nullptr);
  EXPECT_EQ(FindTextSliceByText(nullptr, "hp"), nullptr);

  // Until the Text type gives a reader, no slice has a text.
  set_text_slice_text_reader(nullptr);
  EXPECT_EQ(FindTextSliceByText(root, "HP"), nullptr);
  texts.clear();
}

}  // namespace
