// Creating, linking, reordering, querying, cloning, re-typing and deleting
// slices.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/array_convert.h"
#include "core/errors.h"
#include "core/typedarray.h"
#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_handles.h"
#include "slices/slice_layout.h"
#include "slices/slice_motion.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// Every broken invariant of the subtree, "" when it is sound.
std::string tree_faults(Slice* slice) {
  // A null holder counts as sound, because the fixture's orphan pointer becomes null once another
  // tree has adopted that slice.
  if (!slice) return "";
  std::string faults;
  const std::string me = "slice " + std::to_string(slice->Sort) + ": ";
  if (!slice->Parent && (slice->NextSibling || slice->PrevSibling)) faults += me + "root with siblings; ";
  // Negating both pointers turns them into flags: either both ends are set or neither is.
  if (!slice->FirstChild != !slice->LastChild) faults += me + "FirstChild/LastChild disagree; ";
  int length = 0;
  Slice* prev = nullptr;
  for (Slice* child = slice->FirstChild; child; child = child->NextSibling) {
    ++length;
    if (child->Parent != slice) faults += me + "child with wrong Parent; ";
    if (child->PrevSibling != prev) faults += me + "PrevSibling wrong; ";
    // This returns at once, before the recursive call: a slice listed as its own child would
    // recurse for ever, and a looped sibling list would never reach its end. The limit of 10000 is
    // far above the size of the trees built here.
    if (child == slice || length > 10000) return faults + me + "cycle; ";
    faults += tree_faults(child);
    prev = child;
  }
  // After the loop prev is the last child reached, or null for an empty list, so one comparison
  // covers both cases.
  if (slice->LastChild != prev) faults += me + "LastChild is not the end of the list; ";
  if (slice->NumChildren != length) faults += me + "NumChildren differs from the list; ";
  return faults;
}

// "1(2(21 22) 3)": slices are labelled by Sort, which clones copy too.
std::string shape(Slice* slice) {
  // The text follows FirstChild and NextSibling alone. A wrong Parent, PrevSibling, LastChild or
  // NumChildren does not show in it, which is why tests check tree_faults as well.
  if (!slice) return "null";
  std::string text = std::to_string(slice->Sort);
  if (slice->FirstChild) {
    text += "(";
    for (Slice* child = slice->FirstChild; child; child = child->NextSibling)
      text += (child == slice->FirstChild ? "" : " ") + shape(child);
    text += ")";
  }
  return text;
}

// The new slice is put at the end of the parent's children, so the order of calls is the order in
// the tree. A null parent gives a root that the caller has to delete.
Slice* labelled(Slice* parent, int label, int type = slContainer) {
  Slice* slice = NewSliceByType(type, parent);
  slice->Sort = label;
  return slice;
}

// A standing tree 1(2(21 22(221)) 3 4) and the orphan 9, reachable by label.
class SliceTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handle table is global, so it is cleared before the tree is built; entries from an
    // earlier test would otherwise still be in it.
    reset_plotslices_for_tests();
    root = labelled(nullptr, 1);
    Slice* a = labelled(root, 2);
    labelled(a, 21);
    // The inner call returns slice 22, which becomes the parent of 221.
    labelled(labelled(a, 22), 221);
    labelled(root, 3);
    labelled(root, 4);
    orphan = labelled(nullptr, 9);
  }
  // Whatever a test leaves linked under root or orphan is freed here, and a null pointer is
  // accepted. A test has to delete just the roots it made itself. The table is reset last, because
  // deleting a slice clears its table entry.
  void TearDown() override {
    DeleteSlice(&root);
    DeleteSlice(&orphan);
    reset_plotslices_for_tests();
  }
  // The search goes through the tree in pre-order and returns the first match. Once a copy with
  // the same label is in the tree, the copy may be found instead of the original, so such tests
  // keep pointers. Of the orphan, just the slice itself is looked at, not its children.
  Slice* node(int label) {
    for (Slice* s = root; s; s = NextSliceInTree(s, root)) if (s->Sort == label) return s;
    return orphan && orphan->Sort == label ? orphan : nullptr;
  }
  std::string forest() { return shape(root) + " " + shape(orphan); }
  std::string faults() { return tree_faults(root) + tree_faults(orphan); }

  // The capture belongs to the fixture and so covers the whole test; a test that expects no errors
  // is also checking its own setup calls.
  LogCapture log;
  Slice* root = nullptr;
  Slice* orphan = nullptr;
};

// This must match what SetUp builds. Tests compare forest() with it to show that a call changed
// nothing.
constexpr const char* kStanding = "1(2(21 22(221)) 3 4) 9";

// ---- Creation ---------------------------------------------------------------

TEST_F(SliceTreeTest, NewSliceHasTheDocumentedDefaults) {
  // The new slice goes to the end of root's children and is freed with the tree.
  Slice* s = NewSlice(root);
  EXPECT_EQ(root->LastChild, s);
  EXPECT_EQ(s->Parent, root);
  EXPECT_EQ(s->SliceType, slContainer);
  EXPECT_EQ(s->Visible, 1);
  EXPECT_EQ(s->ClampHoriz, clampNone);
  EXPECT_EQ(s->ClampVert, clampNone);
  EXPECT_EQ(s->Draw, nullptr);
  // Even a plain container has its dispose, clone, save and load operations set, so code that
  // handles slices of mixed types can call them. It has no Draw, since it shows nothing of its
  // own; its children are handled through ChildRefresh and ChildDraw.
  EXPECT_NE(s->Dispose, nullptr);
  EXPECT_NE(s->Clone, nullptr);
  EXPECT_NE(s->Save, nullptr);
  EXPECT_NE(s->Load, nullptr);
  EXPECT_EQ(s->ChildRefresh, &DefaultChildRefresh);
  EXPECT_EQ(s->ChildrenRefresh, nullptr);
  EXPECT_EQ(s->ChildDraw, &DefaultChildDraw);
  EXPECT_EQ(s->Protect, 0);
  EXPECT_EQ(s->Template, 0);
  EXPECT_EQ(s->Extra, nullptr);
  EXPECT_EQ(s->SliceData, nullptr);

  // The orphan has the same defaults but hangs in no tree, so TearDown would not reach it and the
  // test deletes it.
  Slice* lone = NewOrphanSlice();
  EXPECT_EQ(lone->Parent, nullptr);
  EXPECT_EQ(lone->SliceType, slContainer);
  EXPECT_EQ(lone->Visible, 1);
  DeleteSlice(&lone);
  EXPECT_EQ(faults(), "");
}

TEST_F(SliceTreeTest, NewSliceByTypeMakesEachTypeWithItsFlags) {
  struct Case {
    int type;
    int made_type;
    bool protect, clip, has_data;
  };
  // Special and Map are protected from the start, Scroll alone clips, and Special and Container
  // alone carry no type data.
  const Case cases[] = {
      {slSpecial, slSpecial, true, false, false}, {slContainer, slContainer, false, false, false},
      {slRectangle, slRectangle, false, false, true}, {slSprite, slSprite, false, false, true},
      {slText, slText, false, false, true},      {slMap, slMap, true, false, true},
      {slGrid, slGrid, false, false, true},      {slEllipse, slEllipse, false, false, true},
      {slScroll, slScroll, false, true, true},   {slSelect, slSelect, false, false, true},
      {slPanel, slPanel, false, false, true},    {slLayout, slLayout, false, false, true},
      {slLine, slLine, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // The same root collects a child for each row, so each new slice must be the last child at its
    // turn. The 77 shows that the lookup code is stored for all of the types.
    Slice* s = NewSliceByType(c.type, root, 77);
    EXPECT_EQ(s->Parent, root);
    EXPECT_EQ(root->LastChild, s);
    EXPECT_EQ(s->SliceType, c.made_type);
    EXPECT_EQ(s->Lookup, 77);
    EXPECT_EQ(s->Protect, c.protect ? 1 : 0);
    EXPECT_EQ(s->Clip, c.clip ? 1 : 0);
    EXPECT_EQ(s->SliceData != nullptr, c.has_data);
    if (c.has_data) {
      // Window types draw only through their children.
      EXPECT_TRUE(s->Draw || s->ChildDraw || s->ChildRefresh);
    }
  }
  EXPECT_EQ(tree_faults(root), "");
}

TEST_F(SliceTreeTest, AnInvalidTypeIsABugAndGivesAContainer) {
  // The caller still gets a usable slice, linked to its parent and with its lookup code set, so
  // the result needs no null check. The error in the log is the one sign that the type was wrong.
  for (int type : {0, 14, -3}) {
    Slice* s = NewSliceByType(type, root, 5);
    EXPECT_EQ(s->SliceType, slContainer);
    EXPECT_EQ(s->Lookup, 5);
    EXPECT_EQ(s->Parent, root);
    EXPECT_TRUE(log.contains("NewSliceByType: type " + std::to_string(type) + " is invalid"));
  }
}

// ---- Null arguments ---------------------------------------------------------

TEST_F(SliceTreeTest, NullArgumentsAreLoggedAndChangeNothing) {
  Slice* some = node(3);
  // A holder that contains null is a different case from a null pointer to a holder.
  // ReplaceSliceType has to catch both, and gives the same message.
  Slice* none = nullptr;
  // The lambdas capture by reference and run in the loop below, so the locals they use have to
  // live until then. Functions with a result check it inside the lambda.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"SetSliceParent null ptr", [&] { SetSliceParent(nullptr, some); }},
      {"OrphanSlice null ptr", [&] { OrphanSlice(nullptr); }},
      {"InsertSliceBefore: null sl", [&] { InsertSliceBefore(nullptr, some); }},
      {"InsertSliceBefore: null newsl", [&] { InsertSliceBefore(some, nullptr); }},
      {"InsertSliceAfter: null sl", [&] { InsertSliceAfter(nullptr, some); }},
      {"InsertSliceAfter: null newsl", [&] { InsertSliceAfter(some, nullptr); }},
      {"UnlinkChildren: null ptr", [&] { UnlinkChildren(nullptr, nullptr); }},
      {"SliceChildByIndex null ptr", [&] { EXPECT_EQ(SliceChildByIndex(nullptr, 0), nullptr); }},
      {"IsAncestor null slice", [&] { EXPECT_EQ(IsAncestor(nullptr, root), 0); }},
      {"DeleteSliceChildren null ptr", [&] { DeleteSliceChildren(nullptr); }},
      {"ReplaceSliceType null ptr", [&] { ReplaceSliceType(nullptr, &orphan); }},
      {"ReplaceSliceType newsl null ptr", [&] { ReplaceSliceType(some, &none); }},
      {"ReplaceSliceType newsl null ptr", [&] { ReplaceSliceType(some, nullptr); }},
  };
  for (const auto& [message, call] : cases) {
    SCOPED_TRACE(message);
    // The log keeps growing and one message occurs in two cases, so the count is compared with its
    // value before the call. The leading "! " and the line end make the match cover the whole
    // line.
    const int before = log.count("! " + message + "\r\n");
    call();
    EXPECT_EQ(log.count("! " + message + "\r\n"), before + 1);
    EXPECT_EQ(forest(), kStanding);
  }
  EXPECT_EQ(faults(), "");
  // Quiet ones.
  Slice* null_holder = nullptr;
  // Both forms are accepted without harm. TearDown relies on the first one whenever a test has set
  // orphan to null.
  DeleteSlice(&null_holder);
  DeleteSlice(nullptr);
  EXPECT_EQ(NextSliceInTree(nullptr), nullptr);
  EXPECT_EQ(FindRootSlice(nullptr), nullptr);
  EXPECT_EQ(SliceIndexAmongSiblings(nullptr), 0);
  SwapSiblingSlices(nullptr, some);
  EXPECT_EQ(CloneSliceTree(nullptr), nullptr);
  EXPECT_EQ(forest(), kStanding);
}

// ---- Refused moves ------------------------------------------------------------

TEST_F(SliceTreeTest, IllegalMovesAreRefusedWithTheirMessageAndChangeNothing) {
  // Relinking needs an array to be passed, but these calls are refused before it matters; the
  // count given is 0.
  std::vector<Slice*> scratch(4);
  struct Case {
    std::string message;
    std::function<void()> call;
  };
  // SetSliceParent moves its first argument, while the insert functions move their second one next
  // to the first. Putting slice 1 under 221 would close a loop, and inserting 2 before 22 would
  // make 2 its own child, since 22's parent is 2.
  const std::vector<Case> cases = {
      {"Attempted to parent a slice to itself or descendents!",
       [&] { SetSliceParent(node(2), node(2)); }},
      {"Attempted to parent a slice to itself or descendents!",
       [&] { SetSliceParent(node(2), node(221)); }},
      {"Attempted to parent a slice to itself or descendents!",
       [&] { SetSliceParent(root, node(221)); }},
      {"InsertSliceBefore: Root shouldn't have siblings", [&] { InsertSliceBefore(root, orphan); }},
      {"InsertSliceBefore: Root shouldn't have siblings", [&] { InsertSliceBefore(orphan, node(3)); }},
      {"InsertSliceAfter: Root shouldn't have siblings", [&] { InsertSliceAfter(root, node(3)); }},
      {"InsertSliceBefore: attempted to parent a slice to itself or descendents",
       [&] { InsertSliceBefore(node(22), node(2)); }},
      {"InsertSliceBefore: attempted to parent a slice to itself or descendents",
       [&] { InsertSliceBefore(node(221), root); }},
      {"SwapSiblingSlices: slices are not siblings", [&] { SwapSiblingSlices(node(21), node(3)); }},
      {"SwapSiblingSlices: slices are not siblings", [&] { SwapSiblingSlices(root, orphan); }},
      {"RELINKCHILDREN: Already has children",
       [&] { relinkchildren(root, scratch.data(), 0); }},
      {"RELINKCHILDREN: null ptr", [&] { relinkchildren(nullptr, scratch.data(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Several cases share a message, so each must add exactly one to the count instead of merely
    // finding the text.
    const int before = log.count(c.message + "\r\n");
    c.call();
    EXPECT_EQ(log.count(c.message + "\r\n"), before + 1);
    // Because a refused move leaves the tree as it was, one tree serves all the cases. This check
    // after each call keeps a failure from spoiling the cases that follow.
    EXPECT_EQ(forest(), kStanding);
    EXPECT_EQ(faults(), "");
  }
}

TEST_F(SliceTreeTest, MovesOntoTheSamePlaceDoNothingAndSayNothing) {
  InsertSliceBefore(node(3), node(2));   // 2 is already before 3
  InsertSliceAfter(node(3), node(4));    // 4 is already after 3
  // Inserting a slice next to itself or swapping it with itself counts as done already, not as an
  // error, so callers need no test of their own.
  InsertSliceBefore(node(3), node(3));
  InsertSliceAfter(node(3), node(3));
  SwapSiblingSlices(node(3), node(3));
  EXPECT_EQ(forest(), kStanding);
  EXPECT_EQ(faults(), "");
  EXPECT_TRUE(log.error_lines().empty());
}

// ---- Legal moves ----------------------------------------------------------------

TEST_F(SliceTreeTest, MovesRelinkAsDocumented) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* expected;
  };
  // The expected strings show both ends of a move. When 221 goes in front of 3, slice 22 loses its
  // parentheses because it has no children left, and 221 appears between 2 and 3.
  const std::vector<Case> cases = {
      {"parent to the end of another", [&] { SetSliceParent(node(21), node(4)); },
       "1(2(22(221)) 3 4(21)) 9"},
      {"parent an orphan", [&] { SetSliceParent(orphan, node(221)); },
       "1(2(21 22(221(9))) 3 4) null"},
      {"parent to null orphans", [&] { SetSliceParent(node(22), nullptr); },
       "1(2(21) 3 4) 9"},
      {"re-parent to the same parent moves to the end", [&] { SetSliceParent(node(2), root); },
       "1(3 4 2(21 22(221))) 9"},
      {"orphan a middle child", [&] { OrphanSlice(node(3)); }, "1(2(21 22(221)) 4) 9"},
      {"before the first child", [&] { InsertSliceBefore(node(2), node(4)); },
       "1(4 2(21 22(221)) 3) 9"},
      {"before, from another subtree", [&] { InsertSliceBefore(node(3), node(221)); },
       "1(2(21 22) 221 3 4) 9"},
      {"before, an orphan", [&] { InsertSliceBefore(node(22), orphan); },
       "1(2(21 9 22(221)) 3 4) null"},
      {"before the previous sibling", [&] { InsertSliceBefore(node(3), node(4)); },
       "1(2(21 22(221)) 4 3) 9"},
      {"after the last child", [&] { InsertSliceAfter(node(4), node(21)); },
       "1(2(22(221)) 3 4 21) 9"},
      {"after a middle child", [&] { InsertSliceAfter(node(2), node(4)); },
       "1(2(21 22(221)) 4 3) 9"},
      {"after, moving a subtree down", [&] { InsertSliceAfter(node(21), node(3)); },
       "1(2(21 3 22(221)) 4) 9"},
      {"swap the ends", [&] { SwapSiblingSlices(node(2), node(4)); }, "1(4 3 2(21 22(221))) 9"},
      {"swap neighbours", [&] { SwapSiblingSlices(node(4), node(3)); },
       "1(2(21 22(221)) 4 3) 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each move changes the tree, so a new one is built for each case. googletest has already run
    // SetUp once, hence TearDown comes first; it leaves both pointers null for SetUp to fill.
    TearDown();
    SetUp();
    // The slices are listed before the move, because one that leaves the tree can't be reached
    // from root afterwards.
    std::vector<Slice*> everyone;
    for (Slice* s = root; s; s = NextSliceInTree(s, root)) everyone.push_back(s);
    c.call();
    // With the pointer cleared, forest() prints "null" for the orphan and TearDown does not delete
    // the same slice twice, once with the tree and once alone.
    if (orphan->Parent) orphan = nullptr;   // now inside the tree
    EXPECT_EQ(forest(), c.expected);
    EXPECT_EQ(faults(), "");
    // A slice taken out of the tree is a root of its own now.
    std::vector<Slice*> detached;
    // The roots are gathered before any is deleted. If 22 was detached, 221 is in the list too and
    // is freed together with 22, so reading its Parent after that would touch freed memory.
    for (Slice* s : everyone)
      if (!s->Parent && s != root) detached.push_back(s);
    for (Slice* s : detached) DeleteSlice(&s);
  }
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(SliceTreeTest, UnlinkedChildrenRelinkInArrayOrder) {
  // UnlinkChildren writes one pointer per child, so the array needs NumChildren entries. The
  // number has to be read before the call, while the children are still linked.
  std::vector<Slice*> kids(static_cast<size_t>(root->NumChildren));
  UnlinkChildren(root, kids.data());
  EXPECT_EQ(shape(root), "1");
  ASSERT_EQ(kids.size(), 3u);
  // Each child is now a root with no siblings, but it keeps its own subtree: slice 2 comes back
  // below with 21 and 22 in place.
  for (Slice* kid : kids) {
    EXPECT_EQ(kid->Parent, nullptr);
    EXPECT_EQ(kid->NextSibling, nullptr);
    EXPECT_EQ(kid->PrevSibling, nullptr);
  }
  EXPECT_EQ(kids[0]->Sort, 2);
  EXPECT_EQ(kids[2]->Sort, 4);
  std::vector<Slice*> reversed(kids.rbegin(), kids.rend());
  // The parent has to be empty at this point, as relinking onto existing children is refused. The
  // new sibling order is the array's order: 4, 3, 2.
  relinkchildren(root, reversed.data(), 3);
  EXPECT_EQ(shape(root), "1(4 3 2(21 22(221)))");
  EXPECT_EQ(faults(), "");
}

// ---- Queries ----------------------------------------------------------------------

TEST_F(SliceTreeTest, ChildByIndexCountsFromZeroWithTemplates) {
  // Marking the middle child shows that templates take up an index like other children; were they
  // skipped, index 1 would give slice 4.
  node(3)->Template = 1;
  EXPECT_EQ(SliceChildByIndex(root, 0), node(2));
  EXPECT_EQ(SliceChildByIndex(root, 1), node(3));
  EXPECT_EQ(SliceChildByIndex(root, 2), node(4));
  EXPECT_EQ(SliceChildByIndex(root, 3), nullptr);
  // An index out of range on either side gives null and does not count from the end.
  EXPECT_EQ(SliceChildByIndex(root, -1), nullptr);
  EXPECT_EQ(SliceChildByIndex(node(3), 0), nullptr);
  EXPECT_EQ(SliceGetNumChildren(root), 3);
  EXPECT_EQ(SliceGetNumChildren(node(221)), 0);
}

TEST_F(SliceTreeTest, IndexAmongSiblingsCanSkipPrecedingTemplates) {
  Slice* t2 = labelled(root, 5);
  Slice* last = labelled(root, 6);
  node(2)->Template = 1;
  t2->Template = 1;
  // Children are now 2(template) 3 4 5(template) 6.
  EXPECT_EQ(SliceIndexAmongSiblings(last, true), 4);
  // Slice 6 has four siblings before it. Leaving out the templates 2 and 5 leaves 3 and 4, so its
  // index is 2.
  EXPECT_EQ(SliceIndexAmongSiblings(last, false), 2);
  EXPECT_EQ(SliceIndexAmongSiblings(node(3), false), 0);
  // What is counted is the siblings in front. Slice 2 has none, so being a template itself makes
  // no difference.
  EXPECT_EQ(SliceIndexAmongSiblings(node(2), false), 0);   // a template itself
  EXPECT_EQ(SliceIndexAmongSiblings(node(2), true), 0);
  EXPECT_EQ(SliceIndexAmongSiblings(root), 0);
  EXPECT_EQ(SliceIndexAmongSiblings(orphan), 0);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(SliceTreeTest, ASliceMissingFromItsParentsListIsABug) {
  // The slice lives on the stack and is never linked into root's list, so TearDown does not try to
  // free it.
  Slice stray{};
  stray.Parent = root;   // claims a parent that does not list it
  // The answer 0 is also that of a first child, so the log message is what tells the two apart.
  EXPECT_EQ(SliceIndexAmongSiblings(&stray), 0);
  EXPECT_TRUE(log.contains("slice not a child of its parent"));
}

TEST_F(SliceTreeTest, AncestryAndRoot) {
  // The slice comes first and the supposed ancestor second. Yes is -1 and no is 0, so a comparison
  // with 1 would fail.
  EXPECT_EQ(IsAncestor(node(221), root), -1);
  EXPECT_EQ(IsAncestor(node(221), node(2)), -1);
  EXPECT_EQ(IsAncestor(node(221), node(221)), 0);   // strict
  EXPECT_EQ(IsAncestor(node(2), node(221)), 0);
  EXPECT_EQ(IsAncestor(node(21), node(22)), 0);
  EXPECT_EQ(IsAncestor(node(21), orphan), 0);
  EXPECT_EQ(FindRootSlice(node(221)), root);
  EXPECT_EQ(FindRootSlice(root), root);
  EXPECT_EQ(FindRootSlice(orphan), orphan);
}

TEST_F(SliceTreeTest, NextSliceInTreeWalksPreOrderInsideTheRoot) {
  // The loop feeds each result back as the next start, and the walk ends when NextSliceInTree
  // returns null. The second argument sets the limit that the climb must not leave.
  auto walk = [](Slice* start, Slice* within, bool descend = true) {
    std::string seen;
    for (Slice* s = start; s; s = NextSliceInTree(s, within, descend))
      seen += std::to_string(s->Sort) + " ";
    return seen;
  };
  EXPECT_EQ(walk(root, root), "1 2 21 22 221 3 4 ");
  // A subtree's walk stops at its end although the tree goes on.
  EXPECT_EQ(walk(node(2), node(2)), "2 21 22 221 ");
  EXPECT_EQ(walk(node(22), node(22)), "22 221 ");
  // Without descending, each step goes to the next sibling or climbs.
  EXPECT_EQ(NextSliceInTree(node(2), root, false), node(3));
  // Slice 221 has no next sibling, nor has its parent 22, so the climb goes on to 2, whose next
  // sibling is 3. In the following check the limit is 22, and the climb ends there with null.
  EXPECT_EQ(NextSliceInTree(node(221), root, false), node(3));
  EXPECT_EQ(NextSliceInTree(node(221), node(22), false), nullptr);
  EXPECT_EQ(NextSliceInTree(node(4), root), nullptr);
  // A null root walks to the end of the whole tree.
  EXPECT_EQ(NextSliceInTree(node(221), nullptr), node(3));
  EXPECT_EQ(NextSliceInTree(orphan, orphan, true), nullptr);
  // The root has no siblings to go to, so when the walk may not descend either, it is over at
  // once.
  EXPECT_EQ(NextSliceInTree(root, root, false), nullptr);
}

TEST_F(SliceTreeTest, SetVisibleStoresAFlag) {
  SliceSetVisible(node(3), false);
  EXPECT_EQ(node(3)->Visible, 0);
  SliceSetVisible(node(3), true);
  EXPECT_EQ(node(3)->Visible, 1);
}

// ---- Deletion -------------------------------------------------------------------------

TEST_F(SliceTreeTest, DeleteSliceUnlinksTheSubtreeAndClearsTheHolder) {
  // DeleteSlice clears just the pointer it is given. Any other copy of the address is left
  // pointing at freed memory, so later lookups go through node() again.
  Slice* a = node(2);
  DeleteSlice(&a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(forest(), "1(3 4) 9");
  EXPECT_EQ(faults(), "");
  // The root itself stays, along with the fixture's pointer to it; just the slices below it are
  // freed.
  DeleteSliceChildren(root);
  EXPECT_EQ(forest(), "1 9");
  EXPECT_EQ(faults(), "");
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(SliceTreeTest, DeleteSliceWithADebugIndentLogsAnOutline) {
  struct Case {
    int indent;
    std::vector<std::string> lines;
  };
  // An indent of 0 logs nothing. A positive indent n puts n - 1 blanks before the top slice and
  // one more for each level, so 3 starts with two blanks; -1 gives the same lines as 1.
  const Case cases[] = {
      {0, {}},
      {1, {"Container slice", " Container slice", " Rectangle slice", "  Container slice"}},
      {3, {"  Container slice", "   Container slice", "   Rectangle slice", "    Container slice"}},
      {-1, {"Container slice", " Container slice", " Rectangle slice", "  Container slice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("indent " + std::to_string(c.indent));
    // A capture made inside the loop starts empty for each case, so the lines can be compared as a
    // whole.
    LogCapture own_log;
    Slice* top = NewSlice(root);
    NewSlice(top);
    NewSlice(NewSliceByType(slRectangle, top));
    DeleteSlice(&top, c.indent);
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(own_log.error_lines(), c.lines);
  }
  EXPECT_EQ(forest(), kStanding);
}

TEST_F(SliceTreeTest, DeleteSliceFreesTheHandleAndEverythingTheSliceOwns) {
  Slice* s = node(22);
  const int handle = create_plotslice_handle(s);
  // The slot number is copied now, since the slice that holds it is gone by the time the table is
  // checked. Slot 0 stands for no handle, hence the check for a value above 0.
  const int slot = s->TableSlot;
  ASSERT_GT(slot, 0);

  AnimationSet* set = animationset_new("shared");
  // The set starts with one reference, held by the test, and the slice's makes two. Deleting the
  // slice must give back exactly one, after which the test drops its own.
  s->AnimSet = animationset_reference(set);
  // The player, the extra array, the context and the dynamic properties belong to the slice from
  // here on. The test frees none of them, so DeleteSlice has to.
  s->AnimState = new AnimationState(s);
  set_int_array_elem(&s->Extra, 0, 7);
  getorcreate_contextvar(s, "counter")->int_value = 3;
  array_new(&s->DynamicProps, 1, 0, &type_table_SliceDynamicProp);
  ASSERT_EQ(set->refcount, 2);

  DeleteSlice(&s);
  EXPECT_EQ(plotslices[static_cast<size_t>(slot)].slice, nullptr);
  EXPECT_EQ(plotslice_handle_of_slot(slot), handle);   // kept to recognise stale handles
  EXPECT_EQ(set->refcount, 1);
  animationset_unref(set);
  // The sanitizer's leak check covers the context, arrays and player.
}

namespace {
struct DisposeSeen {
  int calls = 0;
  bool had_parent = false;
  // Starting at -1 keeps "was not called" apart from "was called with no children".
  int children = -1;
};
// The callback receives nothing but the slice, so what it sees is kept in a global. A test has to
// reset it before use.
DisposeSeen dispose_seen;
void recording_dispose(Slice* slice) {
  dispose_seen.calls++;
  dispose_seen.had_parent = slice->Parent != nullptr;
  dispose_seen.children = slice->NumChildren;
}
}  // namespace

TEST_F(SliceTreeTest, DisposeRunsOnceBeforeTheSliceIsUnlinked) {
  dispose_seen = {};
  Slice* a = node(2);
  a->Dispose = recording_dispose;
  DeleteSlice(&a);
  EXPECT_EQ(dispose_seen.calls, 1);
  EXPECT_TRUE(dispose_seen.had_parent);
  // Both children, 21 and 22, are still linked when Dispose runs, and so is the parent. A dispose
  // operation may therefore look at its surroundings.
  EXPECT_EQ(dispose_seen.children, 2);
}

// ---- Cloning ------------------------------------------------------------------------------

TEST_F(SliceTreeTest, CloneCopiesTheGenericFieldsButNotLinksHandlesOrBindings) {
  Slice* s = node(2);
  // The values differ from those of a new slice, Visible being 0 for instance, so a field that was
  // not copied shows up. A field added to the clone needs a value here and a check below.
  s->X = 3, s->Y = -4, s->Width = 50, s->Height = 60;
  // The screen position is set to something other than 0 so that the zeros expected in the clone
  // prove it was not carried over.
  s->ScreenX = 99, s->ScreenY = 98;
  s->Visible = 0, s->Template = 1, s->Paused = 1, s->EditorHideChildren = 1, s->Clip = 1;
  s->Velocity = {1, 2}, s->VelTicks = {3, -1}, s->Targ = {40, 50};
  // 0.25 and 0.5 are exact in a float, so the checks below can compare with plain equality.
  s->TargResidue = {0.25f, 0.5f}, s->TargTicks = 6;
  s->AlignHoriz = alignRight, s->AlignVert = alignCenter;
  s->AnchorHoriz = alignCenter, s->AnchorVert = alignBottom;
  s->PaddingTop = 1, s->PaddingLeft = 2, s->PaddingRight = 3, s->PaddingBottom = 4;
  s->CoverChildren = coverFull, s->ClampHoriz = clampFar, s->ClampVert = clampBoth;
  s->ClampToScreen = 1, s->Fill = 1, s->FillMode = sliceFillVert, s->AutoSort = 4;
  s->Lookup = 12;
  // Setting element 1 is enough to create the array, which then has three elements; the clone must
  // have the same length.
  set_int_array_elem(&s->Extra, 1, 42);
  array_new(&s->DynamicProps, 1, 0, &type_table_SliceDynamicProp);
  create_plotslice_handle(s);

  Slice* c = CloneSliceTree(s);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Parent, nullptr);
  EXPECT_EQ(c->NextSibling, nullptr);
  EXPECT_EQ(c->PrevSibling, nullptr);
  EXPECT_EQ(shape(c), "2(21 22(221))");
  EXPECT_EQ(tree_faults(c), "");
  // A clone starts without a handle. If it took over the slot number, two slices would claim one
  // table entry, and deleting either would clear it for both.
  EXPECT_EQ(c->TableSlot, 0);
  EXPECT_EQ(c->DynamicProps, nullptr);
  EXPECT_EQ(c->ScreenX, 0);
  EXPECT_EQ(c->ScreenY, 0);
  EXPECT_EQ(c->Lookup, 12);
  EXPECT_EQ(std::vector<int>({c->X, c->Y, c->Width, c->Height}), std::vector<int>({3, -4, 50, 60}));
  EXPECT_EQ(std::vector<int>({c->Visible, c->Template, c->Paused, c->EditorHideChildren, c->Clip}),
            std::vector<int>({0, 1, 1, 1, 1}));
  EXPECT_EQ(c->Velocity, (XYPair{1, 2}));
  EXPECT_EQ(c->VelTicks, (XYPair{3, -1}));
  EXPECT_EQ(c->Targ, (XYPair{40, 50}));
  EXPECT_EQ(c->TargResidue.x, 0.25f);
  EXPECT_EQ(c->TargResidue.y, 0.5f);
  EXPECT_EQ(c->TargTicks, 6);
  EXPECT_EQ(std::vector<int>({c->AlignHoriz, c->AlignVert, c->AnchorHoriz, c->AnchorVert}),
            std::vector<int>({alignRight, alignCenter, alignCenter, alignBottom}));
  EXPECT_EQ(std::vector<int>({c->PaddingTop, c->PaddingLeft, c->PaddingRight, c->PaddingBottom}),
            std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(std::vector<int>({c->CoverChildren, c->ClampHoriz, c->ClampVert, c->ClampToScreen,
                              c->Fill, c->FillMode, c->AutoSort, c->Sort}),
            std::vector<int>({coverFull, clampFar, clampBoth, 1, 1, sliceFillVert, 4, 2}));
  ASSERT_NE(c->Extra, nullptr);
  // Each slice frees its own extras, so a shared array would be freed twice: here with the clone
  // and again in TearDown.
  EXPECT_NE(c->Extra, s->Extra);   // its own array
  EXPECT_EQ(array_length(c->Extra), 3);
  EXPECT_EQ(static_cast<int32_t*>(c->Extra)[1], 42);
  DeleteSlice(&c);
}

TEST_F(SliceTreeTest, CloneKeepsOrDropsSpecialness) {
  struct Case {
    int type, lookup, protect;
    bool keep_special;
    int want_type, want_lookup, want_protect;
  };
  // When specialness is dropped, a Special becomes a Container, protection is cleared, and the
  // negative lookup codes become 0, also on a slice that is not protected. The positive codes 8
  // and 3 are kept, as is the Rectangle type.
  const Case cases[] = {
      {slSpecial, -100005, 1, true, slSpecial, -100005, 1},
      {slSpecial, -100005, 1, false, slContainer, 0, 0},
      {slSpecial, 8, 1, false, slContainer, 8, 0},
      {slContainer, -100013, 1, true, slContainer, -100013, 1},
      {slContainer, -100013, 0, false, slContainer, 0, 0},
      {slRectangle, 3, 1, false, slRectangle, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("type " + std::to_string(k.type) + " lookup " + std::to_string(k.lookup) +
                 (k.keep_special ? " kept" : " dropped"));
    Slice* s = NewSliceByType(k.type, nullptr, k.lookup);
    s->Protect = static_cast<uint8_t>(k.protect);
    Slice* c = CloneSliceTree(s, true, k.keep_special);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SliceType, k.want_type);
    EXPECT_EQ(c->Lookup, k.want_lookup);
    EXPECT_EQ(c->Protect, k.want_protect);
    // The sources were made without a parent, so copy and source are both deleted here.
    DeleteSlice(&c);
    DeleteSlice(&s);
  }
}

TEST_F(SliceTreeTest, MapsAreNotClonedAndTheirChildrenAreLeftOut) {
  Slice* map = NewSliceByType(slMap, node(3));
  labelled(map, 31);
  // A map as the top of the cloned tree gives null, so a caller that may hold a map has to check
  // the result.
  EXPECT_EQ(CloneSliceTree(map), nullptr);
  Slice* c = CloneSliceTree(root);
  // The map is left out together with its child 31, so slice 3 appears without parentheses, while
  // its siblings are copied as usual.
  EXPECT_EQ(shape(c), "1(2(21 22(221)) 3 4)");
  DeleteSlice(&c);
}

TEST_F(SliceTreeTest, CloneWithoutRecursionCopiesOneSlice) {
  Slice* c = CloneSliceTree(node(2), false);
  EXPECT_EQ(shape(c), "2");
  DeleteSlice(&c);
}

TEST_F(SliceTreeTest, CloneFollowsTheTrackedSlice) {
  Slice* tracked = node(22);
  // The last argument works in both directions: it goes in naming a slice of the source tree and
  // comes out naming that slice's copy. This lets a caller keep its place across the cloning.
  Slice* c = CloneSliceTree(root, true, true, &tracked);
  ASSERT_NE(tracked, node(22));
  EXPECT_EQ(FindRootSlice(tracked), c);
  EXPECT_EQ(tracked->Sort, 22);

  Slice* outside = orphan;
  Slice* c2 = CloneSliceTree(node(2), true, true, &outside);
  EXPECT_EQ(outside, orphan);   // not in the cloned subtree: unchanged
  DeleteSlice(&c);
  DeleteSlice(&c2);
}

TEST_F(SliceTreeTest, CloneCopiesContextVariablesIntoAPlainContext) {
  Slice* s = node(3);
  // The context belongs to the slice once assigned and is freed with it, so the test does not
  // delete it.
  s->Context = new NPCSliceContext(4);
  getorcreate_contextvar(s, "hp")->int_value = 9;
  Slice* c = CloneSliceTree(s);
  ASSERT_NE(c->Context, nullptr);
  EXPECT_NE(c->Context, s->Context);
  // The copy is not of the source's derived type: just the variables come across, and the NPC part
  // stays with the original.
  EXPECT_EQ(dynamic_cast<NPCSliceContext*>(c->Context), nullptr);
  ASSERT_EQ(c->Context->num_vars(), 1);
  EXPECT_EQ(static_cast<SliceContextVar*>(c->Context->vars)[0].name, "hp");
  EXPECT_EQ(static_cast<SliceContextVar*>(c->Context->vars)[0].int_value, 9);
  DeleteSlice(&c);

  // A context without variables is not copied at all.
  Slice* bare = node(4);
  bare->Context = new NPCSliceContext(1);
  c = CloneSliceTree(bare);
  // Callers must therefore expect a null Context on a clone even where the source has one.
  EXPECT_EQ(c->Context, nullptr);
  DeleteSlice(&c);
}

TEST_F(SliceTreeTest, CloneSharesOrDuplicatesTheAnimationSet) {
  Slice* s = node(3);
  AnimationSet* shared = animationset_new("sprite set's");
  s->AnimSet = animationset_reference(shared);
  s->AnimState = new AnimationState(s);

  Slice* c = CloneSliceTree(s, true, true, nullptr, true);   // not the slice's own: shared
  EXPECT_EQ(c->AnimSet, shared);
  // The three references are the test's, the source's and the clone's. Deleting the clone brings
  // the count back to 2.
  EXPECT_EQ(shared->refcount, 3);
  ASSERT_NE(c->AnimState, nullptr);
  EXPECT_NE(c->AnimState, s->AnimState);
  // The clone's player has to point at the clone; with the old owner it would work on the source
  // slice, which may be deleted first.
  EXPECT_EQ(c->AnimState->owner, c);
  DeleteSlice(&c);
  EXPECT_EQ(shared->refcount, 2);

  AnimationSet* own = animationset_new("Animations for this specific slice");
  own->slice_specific = true;
  own->new_animation("wave", "");
  animationset_unref(s->AnimSet);
  // The slice takes over the first reference of the new set, so no animationset_reference call is
  // made and the set goes when the slice is deleted. The slice's reference to the shared set is
  // given up just before.
  s->AnimSet = own;
  c = CloneSliceTree(s, true, true, nullptr, true);
  ASSERT_NE(c->AnimSet, nullptr);
  // A set marked slice_specific is duplicated when the last argument is true, so edits to the
  // clone's animations leave the source alone. The source's set keeps its count of 1, since no
  // reference to it was added.
  EXPECT_NE(c->AnimSet, own);
  EXPECT_TRUE(c->AnimSet->slice_specific);
  EXPECT_EQ(c->AnimSet->num_animations(), 1);
  EXPECT_EQ(own->refcount, 1);
  DeleteSlice(&c);

  c = CloneSliceTree(s, true, true, nullptr, false);   // own set, but sharing asked
  EXPECT_EQ(c->AnimSet, own);
  DeleteSlice(&c);
  // The slice gave up its reference above and the first clone is gone, so this drops the last one
  // and frees the shared set.
  animationset_unref(shared);
}

namespace {
// As with the dispose record, the callback has no parameter for extra state, so the calls are kept
// in a global list that must be cleared before use.
std::vector<std::pair<Slice*, Slice*>> clone_calls;
void recording_clone(Slice* source, Slice* copy) { clone_calls.push_back({source, copy}); }
}  // namespace

TEST_F(SliceTreeTest, CloneHandsTheTypeDataToTheSourcesCloneOperation) {
  clone_calls.clear();
  Slice* s = node(4);
  // Slice 4 is a plain container without type data, so replacing its operation leaves nothing
  // uncopied.
  s->Clone = recording_clone;
  Slice* c = CloneSliceTree(s);
  ASSERT_EQ(clone_calls.size(), 1u);
  EXPECT_EQ(clone_calls[0].first, s);
  EXPECT_EQ(clone_calls[0].second, c);
  DeleteSlice(&c);

  // A real type's data is copied, not shared.
  Slice* rect = NewSliceByType(slRectangle, nullptr);
  Slice* rc = CloneSliceTree(rect);
  EXPECT_EQ(rc->SliceType, slRectangle);
  EXPECT_NE(rc->SliceData, nullptr);
  // Source and copy are both deleted below, and each disposes of its data, so the two must not
  // point at the same block.
  EXPECT_NE(rc->SliceData, rect->SliceData);
  DeleteSlice(&rc);
  DeleteSlice(&rect);
}

TEST_F(SliceTreeTest, ACloneMadeMidMoveFinishesTheMoveInStep) {
  Slice* s = node(3);
  s->X = 5;
  s->Y = 100;
  // Y has to go from 100 to 91 in 7 ticks, which is not a whole number of pixels per tick. The
  // part left over is carried from tick to tick, and a clone that lost it would drift away from
  // the source.
  SetSliceTarg(s, 12, 91, 7);   // fractional steps on both axes
  AdvanceSlice(s);
  AdvanceSlice(s);
  Slice* c = CloneSliceTree(s);
  // Two ticks have passed before the copy is made and eight follow, ten in all for a move of
  // seven, so the end of the move and some ticks at rest are compared as well.
  for (int tick = 0; tick < 8; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    AdvanceSlice(s);
    AdvanceSlice(c);
    EXPECT_EQ(c->X, s->X);
    EXPECT_EQ(c->Y, s->Y);
    EXPECT_EQ(SliceIsMoving(c), SliceIsMoving(s));
  }
  EXPECT_EQ(s->X, 12);
  EXPECT_EQ(s->Y, 91);
  DeleteSlice(&c);
}

// ---- Templates ------------------------------------------------------------------------------

TEST_F(SliceTreeTest, CloneTemplateInsertsInFrontOfTheTemplateRun) {
  // Children: 2 3(t) 4(t) 5(t) 6
  Slice* t5 = labelled(root, 5);
  labelled(root, 6);
  node(3)->Template = 1;
  node(4)->Template = 1;
  t5->Template = 1;

  // The original is held by pointer because the copy will have the same label and stand before it,
  // so node(4) would then find the copy.
  Slice* t4 = node(4);
  Slice* copy = clonetemplate(t4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Template, 0);
  EXPECT_EQ(t4->Template, 1);
  // The templates 3, 4 and 5 form an unbroken run. The copy goes in front of the whole run,
  // between 2 and 3, not beside its own template, so copies do not split the run.
  EXPECT_EQ(shape(root), "1(2(21 22(221)) 4 3 4 5 6)");
  EXPECT_EQ(copy->NextSibling, node(3));
  EXPECT_EQ(faults(), "");

  // A run that starts the list.
  node(2)->Template = 1;
  Slice* first = clonetemplate(node(2));
  // Here nothing stands before the run, so the copy has to become the new head of the parent's
  // list.
  EXPECT_EQ(root->FirstChild, first);
  EXPECT_EQ(shape(first), "2(21 22(221))");

  // Without a parent the copy stays an orphan.
  orphan->Template = 1;
  // With no parent there is no list to insert into, so the caller owns the copy and has to link or
  // delete it.
  Slice* lone = clonetemplate(orphan);
  EXPECT_EQ(lone->Parent, nullptr);
  EXPECT_EQ(lone->Template, 0);
  DeleteSlice(&lone);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(SliceTreeTest, AnUnclonableTemplateIsReported) {
  Slice* map = NewSliceByType(slMap, root);
  map->Template = 1;
  EXPECT_EQ(clonetemplate(map), nullptr);
  EXPECT_TRUE(log.contains("CLONETEMPLATE: unclonable"));
  // The four are 2, 3, 4 and the map itself: a failed copy leaves nothing behind in the parent's
  // list.
  EXPECT_EQ(root->NumChildren, 4);
}

// ---- Re-typing ------------------------------------------------------------------------------

TEST_F(SliceTreeTest, ReplaceSliceTypeTakesTypeOperationsAndDataAndKeepsTheRest) {
  Slice* s = node(2);
  s->X = 11;
  s->Lookup = 4;
  Slice* fresh = NewSliceByType(slEllipse, nullptr);
  // The data pointer and the draw operation are noted first, because the call uses up the new
  // slice and clears its holder.
  void* data = fresh->SliceData;
  const auto draw = fresh->Draw;
  ReplaceSliceType(s, &fresh);
  EXPECT_EQ(fresh, nullptr);
  EXPECT_EQ(s->SliceType, slEllipse);
  // The same block is expected, not a copy: the data changes owner, and the emptied new slice must
  // not dispose of it.
  EXPECT_EQ(s->SliceData, data);
  EXPECT_EQ(s->Draw, draw);
  EXPECT_EQ(s->X, 11);
  EXPECT_EQ(s->Lookup, 4);
  // Position in the tree, children and label stay with the old slice, so pointers to it remain
  // good through a change of type.
  EXPECT_EQ(forest(), kStanding);

  // Once more, over data that must be disposed of first.
  Slice* line = NewSliceByType(slLine, nullptr);
  ReplaceSliceType(s, &line);
  EXPECT_EQ(s->SliceType, slLine);
  EXPECT_EQ(faults(), "");
}

TEST_F(SliceTreeTest, ReplaceSliceTypeRefusesAParentedSlice) {
  Slice* s = node(3);
  Slice* parented = NewSliceByType(slRectangle, node(4));
  // A second pointer is passed so that parented still names the slice if the holder were changed.
  Slice* holder = parented;
  ReplaceSliceType(s, &holder);
  EXPECT_TRUE(log.contains("REPLACESLICETYPE: Only works with orphaned slices"));
  // The refusal comes before anything is taken over: the holder is not cleared, the target stays a
  // container without data, and the parented slice keeps its type, data and place, so each is
  // still freed once with the tree.
  EXPECT_EQ(holder, parented);
  EXPECT_EQ(s->SliceType, slContainer);
  EXPECT_EQ(s->SliceData, nullptr);
  EXPECT_EQ(parented->SliceType, slRectangle);
  EXPECT_NE(parented->SliceData, nullptr);
  EXPECT_EQ(parented->Parent, node(4));
  EXPECT_EQ(faults(), "");
}

}  // namespace
