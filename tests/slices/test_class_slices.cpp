// Class slices: a slice whose drawing and child placement are the methods of
// an object that code puts into the tree; the object's life with the slice;
// why such a slice is never cloned, saved or loaded; the null checks; and
// the menu class of the battles.
#include "slices/types/class_slice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"
#include "storage/reload.h"
#include "support/log_capture.h"
#include "support/owned_tree.h"

namespace {

// Writes one line per call into a journal the test reads.
class Recorder : public ClassSlice {
 public:
  // The journal is held by reference and the destructor writes to it too, so the vector has to
  // outlive the slice tree. That is why the tests declare the journal before the OwnedTree: locals
  // are destroyed in reverse order, so the last "destroyed" line still finds a live vector.
  Recorder(std::vector<std::string>& journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}
  ~Recorder() override { note("destroyed"); }

  void Initialize(Slice* slice) override {
    owner = slice;
    note("initialize");
  }
  void Draw(Slice* slice, int page) override {
    // The page number goes into the line so that a test can see it arrive unchanged. The suffix
    // appears if the slice passed in differs from the one Initialize received; the expected
    // journals have no suffix, so comparing them checks the slice pointer as well.
    note("draw " + std::to_string(page) + (slice == owner ? "" : " (not mine)"));
  }
  void ChildrenRefresh(Slice*) override { note("children refresh"); }

  Slice* owner = nullptr;

 protected:
  void note(const std::string& what) { journal_.push_back(name_ + ": " + what); }

 private:
  std::vector<std::string>& journal_;
  std::string name_;
};

// Keeps the base child drawing but lays its children out in a column, 10
// pixels apart, instead of on top of each other.
class Column : public Recorder {
 public:
  using Recorder::Recorder;
  void ChildRefresh(Slice* parent, Slice* child, int index, bool visibleonly) override {
    // The base call has to come first because it sets ScreenY, and the offset is then added to
    // that value. Called the other way round, the base placement would overwrite the offset. The
    // child with index 2 ends 20 pixels below its base position.
    ClassSlice::ChildRefresh(parent, child, index, visibleonly);
    child->ScreenY += 10 * index;
  }
};

// Draws its children in reverse order.
class Backwards : public Recorder {
 public:
  using Recorder::Recorder;
  void ChildDraw(Slice* slice, int page) override {
    // This replaces the base child drawing completely, so the walk over the siblings has to be
    // done here. DrawSliceRecurse takes each child's own subtree along, and the layout pass is not
    // affected by the reversed order.
    for (Slice* ch = slice->LastChild; ch; ch = ch->PrevSibling) DrawSliceRecurse(ch, page);
  }
};

Slice* sized(Slice* sl, int w, int h) {
  sl->Width = w;
  sl->Height = h;
  return sl;
}

TEST(ClassSlices, ANewClassSliceIsASpecialSliceThatOwnsItsObject) {
  LogCapture log;
  std::vector<std::string> journal;
  {
    // The tree lives in an inner scope, so that it is deleted before the checks on "a: destroyed"
    // that follow the block.
    OwnedTree tree(NewSlice());
    // A plain child is put in first. With it in place, the check on LastChild below shows that a
    // class slice is appended after existing children.
    NewSlice(tree.root);
    auto* object = new Recorder(journal, "a");
    Slice* sl = NewClassSlice(tree.root, object);
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(sl->SliceType, slSpecial);
    EXPECT_EQ(sl->Parent, tree.root);
    EXPECT_EQ(tree.root->LastChild, sl);
    EXPECT_EQ(sl->Visible, 1);
    EXPECT_EQ(sl->ClampHoriz, clampNone);
    EXPECT_EQ(sl->ClampVert, clampNone);
    EXPECT_EQ(sl->SliceData, object);
    EXPECT_EQ(object->owner, sl);   // Initialize came last, with the finished slice
    EXPECT_EQ(journal, std::vector<std::string>{"a: initialize"});

    Slice* orphan = NewClassSlice(nullptr, new Recorder(journal, "b"));
    EXPECT_EQ(orphan->Parent, nullptr);
    // The orphan has no parent, so the tree's deletion would not reach it and the test must delete
    // it by itself.
    DeleteSlice(&orphan);
    EXPECT_EQ(journal.back(), "b: destroyed");
  }
  // Deleting the tree destroys the object once.
  EXPECT_EQ(journal.back(), "a: destroyed");
  // Checking the last line alone would miss a second destruction, since that would leave the same
  // text at the end. The count catches it.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a: destroyed"), 1);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(ClassSlices, DrawingGoesThroughTheObjectAndReachesTheChildren) {
  LogCapture log;
  std::vector<std::string> journal;
  OwnedTree tree(sized(NewSlice(), 100, 100));
  Slice* outer = sized(NewClassSlice(tree.root, new Recorder(journal, "outer")), 50, 50);
  NewClassSlice(outer, new Recorder(journal, "first"));
  Slice* hidden = NewClassSlice(outer, new Recorder(journal, "hidden"));
  // The slice is hidden after it was made, so its "initialize" line is already in the journal. The
  // clear below removes those lines and leaves just what DrawSlice causes.
  hidden->Visible = 0;
  NewClassSlice(outer, new Recorder(journal, "last"));
  journal.clear();

  DrawSlice(tree.root, 3);
  // The whole tree is laid out first, then drawn; the hidden one neither.
  EXPECT_EQ(journal, (std::vector<std::string>{"outer: children refresh",
                                               "first: children refresh",
                                               "last: children refresh", "outer: draw 3",
                                               "first: draw 3", "last: draw 3"}));
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(ClassSlices, AClassDecidesWhereAndInWhichOrderItsChildrenGo) {
  LogCapture log;
  std::vector<std::string> journal;
  OwnedTree tree(sized(NewSlice(), 100, 100));
  Slice* column = sized(NewClassSlice(tree.root, new Column(journal, "column")), 60, 60);
  column->X = 5;
  column->PaddingLeft = 2;
  column->PaddingTop = 3;
  Slice* kids[3];
  // The loop variable is a reference to a pointer, so the assignment fills the array itself. These
  // are plain slices, which write no journal lines of their own.
  for (Slice*& kid : kids) kid = sized(NewSlice(column), 4, 4);
  Slice* backwards = sized(NewClassSlice(tree.root, new Backwards(journal, "backwards")), 9, 9);
  NewClassSlice(backwards, new Recorder(journal, "b1"));
  NewClassSlice(backwards, new Recorder(journal, "b2"));
  journal.clear();

  DrawSlice(tree.root, 0);
  // The base placement (the padded area) plus the class's own offset.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The column's X of 5 plus its left padding of 2 gives 7 for the three children. Vertically
    // the column sits at 0 with a top padding of 3, so they land at 3, 13 and 23.
    EXPECT_EQ(kids[i]->ScreenX, 5 + 2);
    EXPECT_EQ(kids[i]->ScreenY, 3 + 10 * i);
  }
  // The override changes drawing and not layout: b1 is refreshed before b2, yet b2 is drawn before
  // b1.
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "column: children refresh", "backwards: children refresh",
                         "b1: children refresh", "b2: children refresh", "column: draw 0",
                         "backwards: draw 0", "b2: draw 0", "b1: draw 0"}));
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(ClassSlices, TheBaseClassPlacesAndDrawsLikeAPlainSlice) {
  LogCapture log;
  OwnedTree tree(sized(NewSlice(), 100, 100));
  Slice* plain = sized(NewSlice(tree.root), 40, 40);
  Slice* classy = sized(NewClassSlice(tree.root, new ClassSlice), 40, 40);
  // Both parents get the same padding and the same kind of child, and the results are compared
  // with each other instead of with fixed numbers. The test thus holds as long as the two kinds of
  // parent agree.
  for (Slice* parent : {plain, classy}) {
    parent->PaddingLeft = 4;
    parent->PaddingTop = 6;
    Slice* child = sized(NewSlice(parent), 10, 10);
    child->AlignHoriz = child->AnchorHoriz = alignRight;
    // The child must keep its own 10 x 10 size. One that filled its parent would leave the right
    // alignment nothing to do.
    child->Fill = 0;
  }
  DrawSlice(tree.root, 0);
  EXPECT_EQ(classy->FirstChild->ScreenX, plain->FirstChild->ScreenX);
  EXPECT_EQ(classy->FirstChild->ScreenY, plain->FirstChild->ScreenY);
  EXPECT_TRUE(log.error_lines().empty());
}

// ---- Never copied, saved or loaded ---------------------------------------------------

TEST(ClassSlices, ACloneIsRefusedAndLeavesAPlainSpecialSlice) {
  LogCapture log;
  std::vector<std::string> journal;
  OwnedTree tree(NewSlice());
  Slice* sl = NewClassSlice(tree.root, new Recorder(journal, "a"));
  NewSlice(sl)->Lookup = 4;
  // The copy is a separate tree with its own owner. Were the object shared, deleting both trees
  // would destroy it twice, which is why SliceData must be null below.
  OwnedTree copy(CloneSliceTree(sl, true, true, nullptr, false));
  ASSERT_NE(copy.root, nullptr);
  EXPECT_TRUE(log.contains("This ClassSlice can't be cloned"));
  EXPECT_EQ(copy.root->SliceType, slSpecial);
  EXPECT_EQ(copy.root->SliceData, nullptr);   // the object is not shared
  // The class drawing operation reports a null pointer for a slice without an object, so the copy
  // must not carry that operation.
  EXPECT_NE(copy.root->Draw, DrawClassSlice);
  EXPECT_EQ(copy.root->FirstChild->Lookup, 4);
}

TEST(ClassSlices, SavingWritesASpecialSliceAndReportsItOnce) {
  LogCapture log;
  OwnedTree tree(NewSlice());
  NewSlice(tree.root)->Lookup = 1;
  Slice* sl = NewClassSlice(tree.root, new ClassSlice);
  sl->Lookup = 2;
  NewSlice(sl)->Lookup = 3;
  NewSlice(tree.root)->Lookup = 4;

  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* top = Reload::createnode(doc, "");
  Reload::setrootnode(doc, top);
  SliceSaveToNode(tree.root, top);
  // The class slice stands between two plain siblings and has a child. One message for the whole
  // save shows that it is reported once, not again for its neighbours or descendants.
  EXPECT_EQ(log.count("This ClassSlice can't be saved"), 1);

  Reload::Node* children = Reload::GetChildByName(top, "children");
  ASSERT_NE(children, nullptr);
  ASSERT_EQ(Reload::NumChildren(children), 3);
  // The three saved children keep their tree order, so the node after the first is the class slice
  // with Lookup 2, and the one after that must be the sibling with Lookup 4.
  Reload::Node* saved = Reload::NextSibling(Reload::FirstChild(children));
  EXPECT_EQ(Reload::GetChildString(saved, "type", ""), "Special");
  EXPECT_EQ(Reload::GetChildInteger(saved, "lookup", 0), 2);
  EXPECT_NE(Reload::GetChildByName(saved, "children"), nullptr);   // its children too
  EXPECT_EQ(Reload::GetChildInteger(Reload::NextSibling(saved), "lookup", 0), 4);

  // Reading the node back into the class slice is refused the same way.
  LoadClassSlice(sl, saved);
  EXPECT_TRUE(log.contains("This ClassSlice can't be loaded"));
  Reload::FreeDocument(doc);
}

// ---- Missing slice or object ---------------------------------------------------------------

TEST(ClassSlices, EachOperationNamesItselfWhenTheSliceOrObjectIsMissing) {
  LogCapture log;
  OwnedTree tree(NewSlice());
  Slice* empty = NewClassSlice(tree.root, nullptr);
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* node = Reload::createnode(doc, "");
  Reload::setrootnode(doc, node);
  Slice* copy = NewSlice();

  // The operations differ in their parameters, so lambdas without captures bring them to one
  // function pointer type. A new operation needs one more row here, with the exact text it logs.
  const struct {
    const char* message;
    void (*call)(Slice* sl, Slice* copy, Reload::Node* node);
  } cases[] = {
      {"DrawClassSlice null ptr", [](Slice* sl, Slice*, Reload::Node*) { DrawClassSlice(sl, 0); }},
      {"CloneClassSlice null ptr",
       [](Slice* sl, Slice* c, Reload::Node*) { CloneClassSlice(sl, c); }},
      {"SaveClassSlice null ptr",
       [](Slice* sl, Slice*, Reload::Node* n) { SaveClassSlice(sl, n); }},
      {"LoadClassSlice null ptr",
       [](Slice* sl, Slice*, Reload::Node* n) { LoadClassSlice(sl, n); }},
      {"ClassSliceChildRefresh null ptr",
       [](Slice* sl, Slice* c, Reload::Node*) { ClassSliceChildRefresh(sl, c, 0, false); }},
      {"ClassSliceChildrenRefresh null ptr",
       [](Slice* sl, Slice*, Reload::Node*) { ClassSliceChildrenRefresh(sl); }},
      {"ClassSliceChildDraw null ptr",
       [](Slice* sl, Slice*, Reload::Node*) { ClassSliceChildDraw(sl, 0); }},
  };
  for (const auto& c : cases) {
    // Each operation is tried with no slice and then with a slice that has no object. The cast
    // gives both list elements the same type, which the braced list needs.
    for (Slice* sl : {static_cast<Slice*>(nullptr), empty}) {
      // A fresh capture per call keeps messages of earlier rounds out of the count, so exactly one
      // message must come from this call.
      LogCapture own;
      c.call(sl, copy, node);
      EXPECT_EQ(own.count(c.message), 1) << c.message << (sl ? " (no object)" : " (no slice)");
    }
  }
  // A missing node is named the same way.
  {
    LogCapture own;
    Slice* real = NewClassSlice(tree.root, new ClassSlice);
    SaveClassSlice(real, nullptr);
    LoadClassSlice(real, nullptr);
    EXPECT_EQ(own.count("SaveClassSlice null ptr"), 1);
    EXPECT_EQ(own.count("LoadClassSlice null ptr"), 1);
    // The null check has to come before the refusal: with a missing node, the "can't be saved" and
    // "can't be loaded" messages must not appear.
    EXPECT_FALSE(own.contains("can't be"));
  }
  // The base child placement names a missing child.
  {
    LogCapture own;
    Slice* real = NewClassSlice(tree.root, new ClassSlice);
    ClassSliceChildRefresh(real, nullptr, 0, false);
    EXPECT_TRUE(own.contains("DefaultChildRefresh null ptr"));
  }
  // Drawing a tree that holds an empty class slice goes on past it.
  {
    LogCapture own;
    DrawSlice(tree.root, 0);
    EXPECT_TRUE(own.contains("DrawClassSlice null ptr"));
  }
  // This slice was made without a parent, so it is not part of the tree and is deleted here.
  DeleteSlice(&copy);
  Reload::FreeDocument(doc);
}

// ---- Menus ---------------------------------------------------------------------------

TEST(MenuDefSlices, WithoutItsMenuNothingIsDrawnAndNothingReported) {
  LogCapture log;
  OwnedTree tree(sized(NewSlice(), 320, 200));
  auto* menu = new MenuDefSlice;
  Slice* sl = NewClassSlice(tree.root, menu);
  // The menu object learns its slice while NewClassSlice runs, whereas the menu and state pointers
  // stay null until some caller sets them. Drawing in that condition must be silent.
  EXPECT_EQ(menu->slice, sl);
  EXPECT_EQ(menu->menu, nullptr);
  EXPECT_EQ(menu->state, nullptr);
  DrawSlice(tree.root, 0);
  EXPECT_TRUE(log.error_lines().empty());
  EXPECT_FALSE(log.contains("draw_menu"));
}

}  // namespace
