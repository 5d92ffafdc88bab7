// Slice motion (timed moves, velocities, pausing, templates, animation
// ticks) and the sorting of children.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_motion.h"
#include "storage/reload.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// Gives each test a fresh root slice. Tests hang their slices under root and often leave them
// there, relying on root's deletion in TearDown; one that deletes a slice itself passes the
// address of its own pointer.
class SliceMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template test sets the global show_templates to 1 and does not put it back, so it relies
    // on the resets here and in TearDown.
    reset_slice_draw_for_tests();
    root = NewSlice(nullptr);
  }
  void TearDown() override {
    DeleteSlice(&root);
    reset_slice_draw_for_tests();
  }

  // X after each of `ticks` advances.
  static std::vector<int> x_trace(Slice* s, int ticks) {
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t) {
      // The sample follows the advance, so element 0 is the position after the first tick and the
      // starting X is not in the trace.
      AdvanceSlice(s);
      out.push_back(s->X);
    }
    return out;
  }

  Slice* root = nullptr;
};

// ---- Timed moves ---------------------------------------------------------------

struct TimedCase {
  // ticks must equal positions.size(), because the test collects one position per tick and
  // compares whole vectors.
  int from, to, ticks;
  std::vector<int> positions;   // X after each tick
};

// Each tick moves by the remaining distance over the remaining ticks plus the carried residue,
// rounded. For 0 to 10 in 4 ticks: 10/4 = 2.5 gives 2, carrying 0.5; 8/3 + 0.5 = 3.17 gives 3,
// carrying 0.17; 5/2 + 0.17 = 2.67 gives 3, carrying -0.33; 2/1 - 0.33 = 1.67 gives 2 and lands on
// 10.
TEST_F(SliceMotionTest, TimedMoveRoundsHalvesToEvenCarriesResidueAndLandsOnTarget) {
  const TimedCase cases[] = {
      {0, 10, 3, {3, 7, 10}},        // 3.33 -> 3; 3.5 + 0.33 -> 4; lands
      {0, 10, 4, {2, 5, 8, 10}},     // 2.5 -> 2 carrying 0.5
      {0, -10, 4, {-2, -5, -8, -10}},
      {5, 1005, 1, {1005}},          // one tick: onto the target at once
      {7, 7, 2, {7, 7}},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " over " +
                 std::to_string(c.ticks));
    Slice* s = NewSlice(root);
    s->X = c.from;
    s->Y = c.from;
    // y moves the other way at the same time, on its own residue
    SetSliceTarg(s, c.to, 2 * c.from - c.to, c.ticks);
    std::vector<int> ys;
    std::vector<int> xs;
    for (int t = 0; t < c.ticks; ++t) {
      // Asked before the advance, so the final tick of the move still has to count as moving.
      EXPECT_EQ(SliceIsMoving(s), -1);
      AdvanceSlice(s);
      xs.push_back(s->X);
      // Reflects Y about the start so that one expected list serves both axes. From 5 to 1005 the
      // Y target is -995, and 10 - (-995) is 1005 again.
      ys.push_back(2 * c.from - s->Y);
    }
    EXPECT_EQ(xs, c.positions);
    EXPECT_EQ(ys, c.positions);
    EXPECT_EQ(s->TargTicks, 0);
    EXPECT_EQ(SliceIsMoving(s), 0);
    EXPECT_EQ(x_trace(s, 2), std::vector<int>({c.to, c.to}));   // no further motion
    DeleteSlice(&s);
  }
}

// A tick count of zero or less starts no move, yet the call still clears velocities, their ticks
// and the residue. The slice therefore stops where it is, at X = 4, instead of jumping to 100.
TEST_F(SliceMotionTest, SetSliceTargStopsVelocityAndIgnoresNonPositiveTicks) {
  for (int ticks : {0, -3}) {
    SCOPED_TRACE(ticks);
    Slice* s = NewSlice(root);
    s->X = 4;
    s->Velocity = XYPair{5, 5};
    s->VelTicks = XYPair{-1, 2};
    // Both residues start away from zero, so the checks below can tell clearing from leaving
    // alone.
    s->TargResidue = FloatXY{0.25f, -0.25f};
    SetSliceTarg(s, 100, 100, ticks);
    EXPECT_EQ(s->Velocity, (XYPair{0, 0}));
    EXPECT_EQ(s->VelTicks, (XYPair{0, 0}));
    EXPECT_EQ(s->TargResidue.x, 0.0f);
    EXPECT_EQ(s->TargResidue.y, 0.0f);
    EXPECT_EQ(SliceIsMoving(s), 0);
    EXPECT_EQ(x_trace(s, 3), std::vector<int>({4, 4, 4}));
    DeleteSlice(&s);
  }

  // A move under way replaces the velocity at once.
  Slice* s = NewSlice(root);
  s->Velocity = XYPair{3, 0};
  s->VelTicks = XYPair{-1, 0};
  // This tick brings X to 3. The move then covers the other 10 pixels in two steps of 5, to 8 and
  // 13, and the third sample would read 16 if the old velocity were still running.
  AdvanceSlice(s);
  SetSliceTarg(s, 13, 0, 2);
  EXPECT_EQ(x_trace(s, 3), std::vector<int>({8, 13, 13}));
}

// ---- Velocities ------------------------------------------------------------------

struct VelocityCase {
  int velocity, vel_ticks, advances;
  // These expectations cover x; the y axis gets the same motion in each row and is checked against
  // constants.
  int x_after, velocity_after, vel_ticks_after;
};

// A positive VelTicks counts down and takes the velocity with it at zero, -1 runs without end, and
// 0 leaves the axis idle. In the first row X goes 2, 4, 6 and then stays at 6 for the last two
// advances.
TEST_F(SliceMotionTest, VelocityRunsForItsTicksOrForever) {
  const VelocityCase cases[] = {
      {2, 3, 5, 6, 0, 0},      // 3 ticks x 2 pixels, then the velocity is zeroed
      {2, -1, 10, 20, 2, -1},  // without end
      {2, 0, 3, 0, 2, 0},      // an idle axis keeps its velocity
      {-4, 1, 2, -4, 0, 0},
  };
  for (const VelocityCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.velocity) + " for " + std::to_string(c.vel_ticks));
    Slice* s = NewSlice(root);
    s->Velocity = XYPair{c.velocity, 1};
    // Each row advances at least twice, so y finishes its two ticks in all of them and ends at 2
    // with no velocity left.
    s->VelTicks = XYPair{c.vel_ticks, 2};   // y runs on its own count
    for (int t = 0; t < c.advances; ++t) AdvanceSlice(s);
    EXPECT_EQ(s->X, c.x_after);
    EXPECT_EQ(s->Velocity.x, c.velocity_after);
    EXPECT_EQ(s->VelTicks.x, c.vel_ticks_after);
    EXPECT_EQ(s->Y, 2);
    EXPECT_EQ(s->Velocity.y, 0);
    DeleteSlice(&s);
  }
}

// The answer depends on Velocity and a positive TargTicks, not on VelTicks, so a slice that will
// not move can still be reported as moving. True is -1, not 1.
TEST_F(SliceMotionTest, SliceIsMovingSeesVelocityEvenWithoutTicks) {
  Slice* s = NewSlice(root);
  EXPECT_EQ(SliceIsMoving(s), 0);
  s->Velocity = XYPair{0, 1};
  EXPECT_EQ(SliceIsMoving(s), -1);   // VelTicks (0, 0): idle but reported
  s->Velocity = XYPair{0, 0};
  s->TargTicks = -1;
  EXPECT_EQ(SliceIsMoving(s), 0);
  EXPECT_EQ(SliceIsMoving(nullptr), 0);
}

TEST_F(SliceMotionTest, TimedMoveIsAppliedBeforeVelocityInTheSameTick) {
  Slice* s = NewSlice(root);
  SetSliceTarg(s, 10, 0, 2);
  // The velocity has to be set after SetSliceTarg, which would otherwise zero it along with its
  // ticks.
  s->Velocity = XYPair{1, 0};
  s->VelTicks = XYPair{1, 0};
  // 0 + 5 (move) + 1 (velocity); then (10 - 6) / 1 lands on 10.
  EXPECT_EQ(x_trace(s, 2), std::vector<int>({6, 10}));
}

// ---- Subtrees: pausing, templates, animations -----------------------------------

TEST_F(SliceMotionTest, PausedSlicesAndHiddenTemplatesFreezeTheirSubtrees) {
  // An endless velocity of one pixel a tick makes X count the ticks in which the slice took part.
  auto moving = [](Slice* parent) {
    Slice* s = NewSlice(parent);
    s->Velocity = XYPair{1, 0};
    s->VelTicks = XYPair{-1, 0};
    return s;
  };
  Slice* paused = moving(root);
  paused->Paused = 1;
  Slice* paused_child = moving(paused);
  Slice* templ = moving(root);
  // show_templates is still 0 here, so the template and its child must stand still until it is set
  // below.
  templ->Template = 1;
  Slice* templ_child = moving(templ);
  Slice* free_child = moving(root);
  Slice* grandchild = moving(free_child);

  AdvanceSlice(root);
  EXPECT_EQ(paused->X, 0);
  EXPECT_EQ(paused_child->X, 0);
  EXPECT_EQ(templ->X, 0);
  EXPECT_EQ(templ_child->X, 0);
  EXPECT_EQ(free_child->X, 1);
  EXPECT_EQ(grandchild->X, 1);

  paused->Paused = 0;   // nothing was lost while paused
  show_templates = 1;
  AdvanceSlice(root);
  EXPECT_EQ(paused->X, 1);
  EXPECT_EQ(paused_child->X, 1);
  EXPECT_EQ(templ->X, 1);
  EXPECT_EQ(templ_child->X, 1);
  EXPECT_EQ(grandchild->X, 2);

  // A paused slice does not even move itself.
  free_child->Paused = 1;
  // Here the paused slice is the argument itself and not a child met on the way down, and X must
  // still stay at 2.
  AdvanceSlice(free_child);
  EXPECT_EQ(free_child->X, 2);
}

TEST_F(SliceMotionTest, AdvanceTicksThePlayingAnimationUnlessPaused) {
  Slice* s = NewSlice(root);
  s->AnimSet = animationset_new("test");
  Animation* anim = s->AnimSet->new_animation("idle", "");
  // The wait is far longer than the few ticks below, so the animation cannot end by itself during
  // the test.
  Reload::appendchildnode(anim->append(animOpWait), "ms", 100000);
  s->AnimState = new AnimationState(s);
  s->AnimState->start(anim, 0);

  AdvanceSlice(root);
  // The count after the first tick is taken as the base, so the test does not depend on where the
  // player starts counting.
  const int after_one = s->AnimState->ticks;
  AdvanceSlice(root);
  EXPECT_EQ(s->AnimState->ticks, after_one + 1);

  // Pausing root, not s, shows that the pause of a parent also stops a child's animation.
  root->Paused = 1;
  AdvanceSlice(root);
  EXPECT_EQ(s->AnimState->ticks, after_one + 1);

  // A player with nothing playing is left alone.
  root->Paused = 0;
  s->AnimState->stop();
  AdvanceSlice(root);
  EXPECT_EQ(s->AnimState->anim, nullptr);
}

// Each function must log its own message and return when given null; a crash would end the run
// before the check.
TEST_F(SliceMotionTest, NullArgumentsAreLogged) {
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"AdvanceSlice null ptr", [] { AdvanceSlice(nullptr); }},
      {"SetSliceTarg null ptr", [] { SetSliceTarg(nullptr, 1, 1, 1); }},
      {"AutoSortChildren: null ptr", [] { AutoSortChildren(nullptr); }},
      {"KeySortChildSlices: null ptr", [] { KeySortChildSlices(nullptr, true); }},
      {"YSortChildSlices: null ptr", [] { YSortChildSlices(nullptr, false); }},
      {"EdgeYSortChildSlices: null ptr", [] { EdgeYSortChildSlices(nullptr, 2); }},
  };
  for (const auto& [message, call] : calls) {
    // A new capture for each call keeps an earlier message from satisfying a later check.
    LogCapture log;
    call();
    EXPECT_TRUE(log.contains("! " + message)) << log.text();
  }
}

// ---- Sorting --------------------------------------------------------------------------

class ChildSortTest : public SliceMotionTest {
 protected:
  // The first four fields are given in each list; an omitted anchor_v is 0 and an omitted templ
  // makes an ordinary child.
  struct Kid {
    char name;
    int sort, y, height;
    int anchor_v = 0;
    bool templ = false;
  };
  // Children of a new parent, in this order; each child's Lookup is its name.
  Slice* parent_of(const std::vector<Kid>& kids) {
    Slice* parent = NewSlice(root);
    for (const Kid& k : kids) {
      Slice* s = NewSlice(parent);
      // The name is stored as its character code, which order() casts back to build the string.
      s->Lookup = k.name;
      s->Sort = k.sort;
      s->Y = k.y;
      s->Height = k.height;
      s->AnchorVert = static_cast<uint8_t>(k.anchor_v);
      s->Template = k.templ ? 1 : 0;
    }
    return parent;
  }
  // The names in child order, checking the links on the way.
  static std::string order(Slice* parent) {
    std::string out;
    // prev trails one child behind, which checks each back link during the walk. At the end it is
    // the last child, or null for an empty parent, and so must match LastChild.
    Slice* prev = nullptr;
    for (Slice* s = parent->FirstChild; s; s = s->NextSibling) {
      EXPECT_EQ(s->Parent, parent);
      EXPECT_EQ(s->PrevSibling, prev);
      out += static_cast<char>(s->Lookup);
      prev = s;
    }
    EXPECT_EQ(parent->LastChild, prev);
    EXPECT_EQ(parent->NumChildren, static_cast<int>(out.size()));
    return out;
  }
};

// The four children give a different order for each sorting mode. C has a stored Y of 60 but a top
// edge of 20, which separates mode 2 (C last) from mode 3 (C second). Modes 0 and 7 keep the order
// of creation.
TEST_F(ChildSortTest, AutoSortModesPickTheirKeys) {
  // top / middle / bottom edges: A 0/50/100, B 30/35/40, C 20/40/60
  // (anchored at its bottom, Y 60), D 45/46/47.
  const std::vector<Kid> kids = {
      {'C', 1, 60, 40, 2}, {'A', 2, 0, 100}, {'D', 0, 45, 2}, {'B', 1, 30, 10}};
  const struct {
    int mode;
    const char* expected;
  } cases[] = {
      {0, "CADB"}, {1, "DCBA"},   // by Sort; C stays before B
      {2, "ABDC"},                // by Y as stored
      {3, "ACBD"}, {4, "BCDA"}, {5, "BDCA"},
      {6, "DBCA"},                // Sort, then Y
      {7, "CADB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each mode starts from a new parent, since the order left by one mode would decide the ties
    // of the next.
    Slice* parent = parent_of(kids);
    parent->AutoSort = static_cast<uint8_t>(c.mode);
    AutoSortChildren(parent);
    EXPECT_EQ(order(parent), c.expected);
    DeleteSlice(&parent);
  }
}

// Equal keys keep their earlier order: by Y, d is 0, b and e are 1, and a, c and f are 5. The
// template c is sorted like the others.
TEST_F(ChildSortTest, SortsAreStableAndTemplatesTakePart) {
  Slice* parent = parent_of({{'a', 0, 5, 0}, {'b', 0, 1, 0}, {'c', 0, 5, 0, 0, true},
                             {'d', 0, 0, 0}, {'e', 0, 1, 0}, {'f', 0, 5, 0}});
  YSortChildSlices(parent, false);
  EXPECT_EQ(order(parent), "dbeacf");
  YSortChildSlices(parent, false);   // already sorted: unchanged
  EXPECT_EQ(order(parent), "dbeacf");
  DeleteSlice(&parent);

  parent = parent_of({{'x', 2, 10, 0}, {'y', 1, 50, 0}, {'z', 1, 20, 0}});
  // With true, Sort is compared before Y: z (1, 20), y (1, 50), x (2, 10). With false only Y
  // counts, which puts x first.
  YSortChildSlices(parent, true);
  EXPECT_EQ(order(parent), "zyx");
  YSortChildSlices(parent, false);
  EXPECT_EQ(order(parent), "xzy");
}

TEST_F(ChildSortTest, KeySortResetsKeysOnlyWhenAsked) {
  Slice* parent = parent_of({{'a', 3, 0, 0}, {'b', -1, 0, 0}, {'c', 3, 0, 0}, {'d', 0, 0, 0}});
  KeySortChildSlices(parent, false);
  EXPECT_EQ(order(parent), "bdac");
  std::vector<int> keys;
  for (Slice* s = parent->FirstChild; s; s = s->NextSibling) keys.push_back(s->Sort);
  EXPECT_EQ(keys, std::vector<int>({-1, 0, 3, 3}));

  // Negating gives b 1, d 0 and a and c -3, so the second sort has to reorder the list before it
  // zeroes the keys.
  for (Slice* s = parent->FirstChild; s; s = s->NextSibling) s->Sort = -s->Sort;
  KeySortChildSlices(parent, true);
  EXPECT_EQ(order(parent), "acdb");
  for (Slice* s = parent->FirstChild; s; s = s->NextSibling) EXPECT_EQ(s->Sort, 0);
}

// T spans 0 to 100 and S spans 50 to 60, so S comes first by bottom edge (code 2) and T by top
// edge (code 0).
TEST_F(ChildSortTest, BottomEdgeSortPutsATallSliceStartingHigherAfterAShortOne) {
  Slice* parent = parent_of({{'T', 0, 0, 100}, {'S', 0, 50, 10}});
  EdgeYSortChildSlices(parent, 2);
  EXPECT_EQ(order(parent), "ST");
  EdgeYSortChildSlices(parent, 0);
  EXPECT_EQ(order(parent), "TS");
  // Odd heights halve toward zero: middles 2 (height 5) and 2 (height 4).
  Slice* halves = parent_of({{'p', 0, 0, 5}, {'q', 0, 0, 4}, {'r', 0, 1, 1}});
  EdgeYSortChildSlices(halves, 1);
  EXPECT_EQ(order(halves), "rpq");   // r: 1 + 0 = 1
  // An unknown edge code counts 0, like the top edge.
  EdgeYSortChildSlices(parent, 9);
  EXPECT_EQ(order(parent), "TS");
}

// Neither the modes that sort nor mode 0 may touch the null links or the count of an empty parent.
TEST_F(ChildSortTest, ParentWithoutChildrenIsLeftAlone) {
  Slice* parent = NewSlice(root);
  for (int mode = 0; mode <= 6; ++mode) {
    parent->AutoSort = static_cast<uint8_t>(mode);
    AutoSortChildren(parent);
  }
  KeySortChildSlices(parent, true);
  EXPECT_EQ(parent->NumChildren, 0);
  EXPECT_EQ(parent->FirstChild, nullptr);
  EXPECT_EQ(parent->LastChild, nullptr);
}

}  // namespace
