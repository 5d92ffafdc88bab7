// The colour browser and the animation name picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "core/needs_gfx.h"
#include "sliceedit/animation_name_picker.h"
#include "sliceedit/color_browser.h"
#include "sliceedit/support_sliceedit.h"
#include "gfx/text.h"
#include "support/checkpoints.h"
#include "support/headless_backend.h"
#include "support/screen_text.h"

namespace {

// The colour browser is tested from the inside out: the mapping from a colour to a cell of its 16
// by 16 grid, single steps with a hand-made mouse, then the whole loop on queued keys. A step
// returns an empty optional while the browser stays open and a colour once it is done. The name
// picker is tested by its rows, by the answer each row gives, and by its loop. Keys are queued
// before a loop is called, because the call returns only when something is picked or cancelled.
constexpr int kEsc = 1, kEnter = 28, kRight = 77, kDown = 80, kUp = 72;

// Each expected cell is the low byte of the colour, so negative and oversized codes still land on
// the grid: -3 gives 253, which is row 15, column 13, and -257 gives 255.
TEST(ColorBrowser, StartCellsOfAnyColourCode) {
  const struct {
    int32_t colour;
    int32_t cell;
  } cases[] = {{0, 0}, {255, 255}, {-3, 253}, {-1, 255}, {256, 0}, {INT32_MIN, 0}, {INT32_MAX, 255},
               {-257, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(color_browser_cell_of(c.colour), c.cell);
    const ColorBrowserState st = color_browser_start(c.colour);
    EXPECT_EQ(st.row * 16 + st.col, c.cell);
  }
}

TEST(ColorBrowser, RgbTextPadsEachByteToFourColumns) {
  // The palette is global, so the entry is put back at the end for the tests that run later.
  const RGBcolor saved = master_palette[7];
  master_palette[7].r = 255;
  master_palette[7].g = 0;
  master_palette[7].b = 128;
  EXPECT_EQ(color_browser_rgb_text(7), "RGB 255   0 128");
  master_palette[7] = saved;
}

class ColorBrowserLoop : public ::testing::Test {
 protected:
  TestScreen screen{200};
  PromptScript prompts;
};

// 15 is row 0, column 15, so Right goes to cell 0 and not on to 16; 241 is row 15, column 1, so
// Down goes to cell 1. In the last part the cursor has moved off cell 253 when Esc comes, yet the
// answer is the -3 passed in, not a cell number.
TEST_F(ColorBrowserLoop, KeysWrapAndEnterPicks) {
  headless_queue_idle(1);
  headless_queue_press(kRight);
  headless_queue_press(kEnter);
  EXPECT_EQ(color_browser(15), 0) << "Right from column 15 wraps to column 0 of the row";
  headless_queue_idle(1);
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  EXPECT_EQ(color_browser(241), 1) << "down from row 15 wraps to row 0";
  headless_queue_idle(1);
  headless_queue_press(kUp);
  headless_queue_press(kEsc);
  EXPECT_EQ(color_browser(-3), -3) << "cancel gives the colour back unchanged";
}

TEST_F(ColorBrowserLoop, TheColourCaptionEndsAtTheRightOfTheGridsFrameOnAnyPage) {
  for (const int width : {320, 640}) {
    SCOPED_TRACE(width);
    set_resolution(width, width * 5 / 8);
    headless_queue_idle(6);   // ticks of 17 ms: a page is shown every 55
    headless_queue_press(kEnter);
    EXPECT_EQ(color_browser(37), 37);
    const HeadlessPage& page = headless_last_page();
    ASSERT_EQ(page.width, width);
    // The caption's text row (10 high at y 192) reaches past the page's
    // bottom: two rows of the background below it let the search see it.
    Picture shown{page.width, page.height + 2, page.pixels8};
    // The added rows are filled with the page's last pixel, taken as the background colour.
    shown.px.resize(size_t(shown.w) * size_t(shown.h), page.pixels8.back());
    const std::vector<test_support::TextAt> at = test_support::find_text(shown, "Color 37");
    ASSERT_EQ(at.size(), 1u);
    // The right end is x 320 on both pages, so the caption does not move with the page width.
    EXPECT_EQ(at[0].x, 320 - textwidth("Color 37"));
    EXPECT_EQ(at[0].y, 192);
  }
}

TEST(ColorBrowserMouse, LeftClickReturnsTheCellRightClickOutsideCancels) {
  input_reset();
  ColorBrowserState st = color_browser_start(5);
  MouseInfo m;
  // The grid starts at x 64 with cells 12 pixels square. This point, 105,29, is in column 3 of row
  // 2, and 2 * 16 + 3 is the 35 expected.
  m.x = 64 + 3 * 12 + 5;
  m.y = 2 * 12 + 5;
  m.moved = 1;
  m.buttons = m.clicks = 1;
  input_tick({});
  EXPECT_EQ(color_browser_step(st, m), std::optional<int32_t>(35));
  m.buttons = m.clicks = 2;   // right, over the grid: nothing
  EXPECT_EQ(color_browser_step(st, m), std::nullopt);
  // x 10 is left of the grid. The right click is still set in clicks, so it now cancels and
  // returns the starting colour 5, not the cell clicked before.
  m.x = 10;
  m.buttons = 0;
  EXPECT_EQ(color_browser_step(st, m), std::optional<int32_t>(5));
}

class PickerLoop : public ::testing::Test {
 protected:
  TestScreen screen{100};
  PromptScript prompts;
};

std::vector<std::string> picker_rows(int32_t mask, bool none) {
  AnimationNamePicker picker(standard_animation_names(), mask, none);
  picker.rebuild();
  return picker.menu;
}

// Mask 2 leaves out two of the 13 standard names, which gives 11 and the Cancel row. The full mask
// keeps all 13, and asking for None adds a row between Cancel and the names.
TEST_F(PickerLoop, KindMaskChoosesTheNames) {
  const std::vector<std::string> two = picker_rows(2, false);
  EXPECT_EQ(two.front(), "Cancel");
  EXPECT_EQ(std::count(two.begin(), two.end(), "walkinplace"), 0);
  EXPECT_EQ(std::count(two.begin(), two.end(), "talk"), 0);
  EXPECT_EQ(two.size(), 1u + 11u);
  const std::vector<std::string> all = picker_rows(65535, true);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[1], "None");
  EXPECT_EQ(all.size(), 2u + 13u);
}

// Cancel and no row at all both answer with an empty string, while None has an answer of its own,
// so a caller can tell the two apart. With None present the names start at row 2, which makes row
// 3 the second name.
TEST_F(PickerLoop, AnswersOfTheRows) {
  AnimationNamePicker picker(standard_animation_names(), 65535, true);
  picker.rebuild();
  picker.picked_row = 0;
  EXPECT_EQ(picker.picked_name(), "");
  picker.picked_row = 1;
  EXPECT_EQ(picker.picked_name(), "(none)");
  picker.picked_row = 3;
  EXPECT_EQ(picker.picked_name(), "walk");
  picker.picked_row = -1;
  EXPECT_EQ(picker.picked_name(), "");
}

// Without a None row the names start at row 1, where the cursor begins, so one Down reaches the
// second name, "walk".
TEST_F(PickerLoop, EnterPicksAndCancelGivesNothing) {
  headless_queue_idle(1);
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  EXPECT_EQ(pick_animation_name("Animation to play?", 65535, false), "walk")
      << "the cursor starts on row 1, idle";
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  EXPECT_EQ(pick_animation_name("Animation to play?", 65535, false), "");
}

}  // namespace
