// The thing browser's loop on the headless back end with a fake editor:
// picking, editing and adding, the limit of ids, entering to add, the
// filter, the delete chord and a typed Space.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "sliceedit/support_sliceedit.h"
#include "sliceedit/thing_browser.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/text_slice.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kSpace = 57, kRight = 77, kCtrl = 29, kLShift = 42;
constexpr int kE = 18, kN = 49, kF = 33, kBackspace = 14;

void press_with(int modifier, int key) {
  headless_queue_step({{modifier, true}, {key, true}});
  headless_queue_step({{key, false}, {modifier, false}});
}

// Ids 0..top; records what each tick showed.
class Browser : public ThingBrowser {
 public:
  int32_t top = 4;
  int32_t highest_id() override { return top; }
  void each_tick_selected_plank(Slice*) override {
    int things = 0;
    for (Slice* p : planks())
      if (p->Parent == thinglist && p->Lookup == SL_PLANK_HOLDER) ++things;
    shown_things.push_back(things);
    Slice* f = LookupSlice(SL_EDITOR_THINGBROWSER_FILTER_TEXT, root);
    filter_lines.push_back(f ? GetTextSliceData(f)->s : "?");
  }
  std::vector<int> shown_things;
  std::vector<std::string> filter_lines;
};

class ThingBrowserLoop : public ::testing::Test {
 protected:
  void SetUp() override { debug_screen_keymap(); }
  LogCapture log;
  TestScreen screen{300};
  PromptScript prompts;
  Browser browser;
  std::vector<int32_t> edited;
  ThingEditor editor_returning(int32_t answer) {
    return [this, answer](int32_t id) {
      edited.push_back(id);
      return answer;
    };
  }
};

TEST_F(ThingBrowserLoop, PicksTheStartThingOrTheOneMovedTo) {
  int32_t start = 2;
  headless_queue_idle(1);
  headless_queue_press(kEnter);
  EXPECT_EQ(browser.browse(start, false, ThingEditor{}, 0, false), 2);
  headless_queue_idle(1);
  headless_queue_press(kRight);
  headless_queue_press(kEnter);
  EXPECT_EQ(browser.browse(start, false, ThingEditor{}, 0, false), 3);
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  EXPECT_EQ(browser.browse(start, false, ThingEditor{}, 0, false), 2) << "backing out";
  EXPECT_EQ(browser.root, nullptr) << "the tree is deleted on leaving";
}

TEST_F(ThingBrowserLoop, CtrlEEditsTheCursorThingAndCtrlNTheNextNewId) {
  int32_t start = 1;
  headless_queue_idle(1);
  press_with(kCtrl, kE);
  press_with(kCtrl, kN);
  headless_queue_press(kEsc);
  EXPECT_EQ(browser.browse(start, false, editor_returning(-2), 0, false), 1);
  EXPECT_EQ(edited, (std::vector<int32_t>{1, 5}));
}

TEST_F(ThingBrowserLoop, AnAdditionKeptInPickModeIsReturnedAtOnce) {
  int32_t start = 0;
  headless_queue_idle(1);
  press_with(kCtrl, kN);
  EXPECT_EQ(browser.browse(start, false, editor_returning(5), 0, false), 5);
}

TEST_F(ThingBrowserLoop, AddingAtTheLimitWarnsInsteadOfEditing) {
  browser.top = 32767;
  int32_t start = 0;
  headless_queue_idle(1);
  press_with(kCtrl, kN);
  headless_queue_press(kEsc);
  browser.browse(start, false, editor_returning(-2), 0, false);
  EXPECT_TRUE(edited.empty());
  ASSERT_EQ(prompts->warnings.size(), 1u);
  EXPECT_EQ(prompts->warnings[0],
            "There are already 32767 Things, which is the most Things you can have.");
}

TEST_F(ThingBrowserLoop, EnteringAboveTheHighestIdAddsAndACancelledEditorCloses) {
  int32_t start = 9;
  headless_queue_idle(2);
  EXPECT_EQ(browser.browse(start, false, editor_returning(-1), 0, false), -1);
  EXPECT_EQ(edited, (std::vector<int32_t>{5}));
  // Without an editor the start id is clamped and logged.
  start = 9;
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  EXPECT_EQ(browser.browse(start, false, ThingEditor{}, 0, false), 4);
  EXPECT_TRUE(log.contains("Things thingbrowser entered with out-of-range start_id=9"));
}

TEST_F(ThingBrowserLoop, TheFilterShowsMatchingPlanksAndAnEmptyOneRestoresAll) {
  browser.top = 12;
  int32_t start = 0;
  prompts->string_answers = {"1", ""};
  headless_queue_idle(2);
  press_with(kCtrl, kF);
  headless_queue_idle(1);
  press_with(kCtrl, kF);
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  browser.browse(start, false, ThingEditor{}, 0, false);
  ASSERT_EQ(prompts->string_prompts.size(), 2u);
  EXPECT_EQ(prompts->string_prompts[0], "Find/Filter Things");
  ASSERT_GE(browser.shown_things.size(), 4u);
  EXPECT_EQ(browser.shown_things.front(), 13);
  EXPECT_EQ(browser.filter_lines.front(), "");
  // "1", "10", "11", "12".
  const auto filtered = std::find(browser.filter_lines.begin(), browser.filter_lines.end(),
                                  "Showing Only: *1*");
  ASSERT_NE(filtered, browser.filter_lines.end());
  EXPECT_EQ(browser.shown_things[filtered - browser.filter_lines.begin()], 4);
  EXPECT_EQ(browser.shown_things.back(), 13);
  EXPECT_EQ(browser.filter_lines.back(), "");
}

TEST_F(ThingBrowserLoop, ShiftBackspaceAsksTheBrowserToDeleteAndTheBaseOnlySaysSo) {
  int32_t start = 1;
  headless_queue_idle(1);
  press_with(kLShift, kBackspace);
  headless_queue_press(kEsc);
  browser.browse(start, false, ThingEditor{}, 0, false);
  ASSERT_EQ(prompts->warnings.size(), 1u);
  EXPECT_EQ(prompts->warnings[0], "No support for deleting Things after the selected one.");
}

// A Space press types " " (and is a use key): when it starts a typed query
// it is text, not activation.
TEST_F(ThingBrowserLoop, ASpaceThatStartsATypedQueryDoesNotActivate) {
  int32_t start = 1;
  headless_queue_idle(2);
  headless_queue_press(kSpace);
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  EXPECT_EQ(browser.browse(start, false, ThingEditor{}, 0, false), 1) << "left with Esc, not picked";
  EXPECT_GE(browser.shown_things.size(), 3u) << "the Space tick went on";
  // Enter still picks.
  headless_queue_idle(1);
  headless_queue_press(kRight);
  headless_queue_press(kEnter);
  EXPECT_EQ(browser.browse(start, false, ThingEditor{}, 0, false), 2);
}

// Records where the cursor went (thing ids, or the fixed planks' captions)
// and the looks the plank menu gave the cursor and the start plank.
class TrailBrowser : public Browser {
 public:
  void each_tick_selected_plank(Slice* plank) override {
    const std::string at = plank->Parent == thinglist ? std::to_string(thing_plank_id(plank))
                                                      : thing_plank_text(plank);
    if (trail.empty() || trail.back() != at) trail.push_back(at);
    cursor_colour = text_colour(plank);
    start_colour = text_colour(thinglist ? thinglist->FirstChild : nullptr);
  }
  static int text_colour(Slice* plank) {
    Slice* t = plank ? LookupSlice(SL_PLANK_MENU_SELECTABLE, plank, slText) : nullptr;
    return t ? GetTextSliceData(t)->col : 0;
  }
  std::vector<std::string> trail;
  int cursor_colour = 0, start_colour = 0;
};

// The list's edges lead out of it and back: Left on the first thing to the
// last plank, Right past the last thing to the first, Up to the fixed
// planks; from those, Up or Left at their edge to the last plank, Page Down
// into the list; Home goes to the list's first plank, then the menu's.
TEST_F(ThingBrowserLoop, TheCursorMovesOverThePlankMenuAndLeavesTheListAtItsEdges) {
  constexpr int kUp = 72, kDown = 80, kLeft = 75, kHome = 71, kPgDn = 81;
  TrailBrowser trail_browser;
  int32_t start = 0;
  headless_queue_idle(2);
  for (int key : {kLeft, kRight, kUp, kRight, kUp, kHome, kHome, kLeft, kHome, kHome, kPgDn, kDown,
                  kRight})
    headless_queue_press(key);
  headless_queue_press(kEnter);
  EXPECT_EQ(trail_browser.browse(start, false, ThingEditor{}, 0, false), 1);
  EXPECT_EQ(trail_browser.trail,
            (std::vector<std::string>{"0", "4", "0", "Back", "Find/Filter", "4", "0", "Back", "4",
                                      "0", "Back", "0", "1"}));
  // The plank menu's looks: the cursor (state 1) and the start plank, the
  // current one (state 4).
  EXPECT_EQ(trail_browser.cursor_colour, -5);
  EXPECT_EQ(trail_browser.start_colour, -19);
}

TEST(ThingBrowserBase, IdsNamesAndNone) {
  Browser b;
  b.or_none = -1;
  EXPECT_EQ(b.lowest_id(), -1);
  EXPECT_EQ(b.none_id(), -1);
  b.skip_zero = -1;
  EXPECT_EQ(b.lowest_id(), 0);
  b.or_none = 0;
  EXPECT_EQ(b.none_id(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(b.thing_kind_name_singular(), "Thing");
}

}  // namespace

namespace {

// F6 hands the slice editor the file the data folders found, so that a save
// goes back to that file, never to a bare name in the current folder.
TEST(ThingBrowserScreenFile, F6EditsTheFileTheDataFoldersFound) {
  const std::string file = thingbrowser_editor_file();
  EXPECT_NE(file, thingbrowser_slice_file);
  EXPECT_EQ(file, std::string("res://") + thingbrowser_slice_file);
}

}  // namespace
