// The base of the tool menus: rows and their arrays, the cursor after a
// rebuild, closing by key and mouse, help, and the screen under a floating
// menu.
#include <gtest/gtest.h>

#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "sliceedit/modular_menu.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice_draw.h"
#include "support/log_capture.h"
#include "support/headless_backend.h"

namespace {

// A menu is driven here in two ways: rebuild() and tick() called one at a time after input_tick()
// has set the keys, or event_loop() run to its end over steps queued beforehand. Rows come from a
// plain list that update() turns into menu items, so a changed list shows only after a rebuild.
// The drawing tests compare page pixels, and the fixture's prompts record which help pages were
// asked for. The last test needs no menu and checks the text wrapping by itself.
constexpr int kEsc = 1, kF1 = 59, kCtrl = 29;

// Rows given as (caption, selectable); counts its calls.
class RowsMenu : public ModularMenu {
 public:
  // Nothing here reaches the menu until update() copies it, so a test that edits the list has to
  // rebuild before it looks at the result.
  std::vector<std::pair<std::string, bool>> rows;
  int ticks = 0;
  bool refuse_cancel = false;
  void update() override {
    for (auto& [caption, can_select] : rows) add_item(1, 0, caption, can_select);
  }
  // Clearing want_close here takes back a cancel noted earlier in the same tick, which is how a
  // menu can refuse to close.
  void each_tick() override {
    ++ticks;
    if (refuse_cancel) want_close = 0;
  }
};

class ModularMenuTest : public ::testing::Test {
 protected:
  // Declared first, so the capture is built before the screen and the prompts and outlives them
  // both.
  LogCapture log_;
  TestScreen screen;
  PromptScript prompts;
};

// add_header() adds two rows, a blank one holding just the colour code and then the caption, so
// three calls give four rows. Both carry type 0 and data -1, and each parallel array has to grow
// with them or a row's index would point at another row's data. Flags are stored as -1 for true,
// and an emptied menu has state.last at -1.
TEST_F(ModularMenuTest, RowArraysStayParallelAndHeadersUseTheTextColour) {
  RowsMenu m;
  m.add_item(3, 7, "Plain");
  m.add_header("Head");
  m.add_item(4, 8, "Grey", true, false, true);
  ASSERT_EQ(m.menu.size(), 4u);
  EXPECT_EQ(m.selectable.size(), 4u);
  EXPECT_EQ(m.shaded.size(), 4u);
  EXPECT_EQ(m.itemtypes, (std::vector<int32_t>{3, 0, 0, 4}));
  EXPECT_EQ(m.itemdata, (std::vector<int32_t>{7, -1, -1, 8}));
  EXPECT_EQ(m.menu[1], "${K" + std::to_string(uilook[13]) + "}");
  EXPECT_EQ(m.menu[2], "${K" + std::to_string(uilook[13]) + "}Head");
  EXPECT_EQ(m.shaded[3], -1);
  m.clear_items();
  EXPECT_TRUE(m.menu.empty());
  EXPECT_EQ(m.state.last, -1);
}

TEST_F(ModularMenuTest, OnlyAnUnselectableRowTurnsOnTheSelectableCursor) {
  RowsMenu m;
  m.rows = {{"a", true}, {"b", true}};
  m.rebuild();
  EXPECT_EQ(m.use_selectable, 0);
  m.rows.push_back({"c", false});
  m.rebuild();
  EXPECT_EQ(m.use_selectable, -1);
  m.rows.pop_back();
  m.rebuild();
  EXPECT_EQ(m.use_selectable, -1) << "nothing turns it off again";
}

// The search only goes upwards. From row 4 of {yes, no, yes, no, no} it passes row 3 and stops at
// row 2. With no selectable row it ends at row 0 all the same, and a cursor already on row 0 stays
// there even if row 1 could be selected.
TEST_F(ModularMenuTest, ARebuildMovesTheCursorUpToASelectableRowButNotAboveTheFirst) {
  struct Case {
    std::vector<bool> selectable;
    int cursor, expected;
  };
  for (const Case& c : {Case{{true, false, true, false, false}, 4, 2},
                        Case{{false, false, false}, 2, 0}, Case{{true, true, false}, 2, 1},
                        Case{{false, true}, 0, 0}}) {
    RowsMenu m;
    for (size_t i = 0; i < c.selectable.size(); ++i)
      m.rows.push_back({"row" + std::to_string(i), c.selectable[i]});
    m.use_selectable = -1;
    m.state.pt = c.cursor;
    m.rebuild();
    EXPECT_EQ(m.state.pt, c.expected) << "from row " << c.cursor;
  }
}

// Two idle steps and the one with Esc make three ticks, so the loop ends on the very tick that
// sees the key.
TEST_F(ModularMenuTest, AMenuWithoutRowsClosesWithCancel) {
  RowsMenu m;
  m.title = "Nothing here";
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  m.event_loop();
  EXPECT_EQ(m.ticks, 3);
  EXPECT_EQ(m.running, 0);
}

TEST_F(ModularMenuTest, EachTickCanKeepTheMenuOpenAgainstCancel) {
  RowsMenu m;
  m.rows = {{"a", true}};
  m.refuse_cancel = true;
  m.rebuild();
  input_tick({kEsc});
  EXPECT_TRUE(m.tick());
  // There is no new input_tick() before the second tick, so the same Esc is still seen and only
  // the flag can account for the different answer.
  m.refuse_cancel = false;
  EXPECT_FALSE(m.tick());
}

TEST_F(ModularMenuTest, HelpOpensOnlyOnPlainF1WithAKey) {
  RowsMenu m;
  m.rows = {{"a", true}};
  m.rebuild();
  input_tick({kF1});
  m.tick();
  EXPECT_TRUE(prompts->help_keys.empty()) << "no help key, no help";
  // From here on the help key is set, so the two presses that follow can fail to open help only
  // because of the second key held with F1.
  m.helpkey = "menu_help";
  input_tick({kF1, kCtrl});
  m.tick();
  input_tick({kF1, 97});
  m.tick();
  EXPECT_TRUE(prompts->help_keys.empty());
  input_tick({kF1});
  m.tick();
  EXPECT_EQ(prompts->help_keys, std::vector<std::string>{"menu_help"});
}

TEST_F(ModularMenuTest, AFloatingMenuClosesOnAClickOutsideItsRowsOnly) {
  for (const bool floating : {true, false}) {
    RowsMenu m;
    m.rows = {{"a", true}, {"b", true}};
    m.floating = floating ? -1 : 0;
    m.rebuild();
    // The rectangle is set by hand to cover x 100 to 159 and y 80 to 99: the click at 110,85 falls
    // inside it and the one at 10,10 outside.
    m.state.rect = RectType{100, 80, 60, 20};
    input_tick({});
    test_mouse().clicks = 1;
    test_mouse().x = 110;
    test_mouse().y = 85;
    EXPECT_TRUE(m.tick()) << "a click inside never closes";
    test_mouse().x = 10;
    test_mouse().y = 10;
    test_mouse().clicks = 2;
    // tick() returns whether the menu stays open, so the outside click must give false for the
    // floating menu and true for the full page one.
    EXPECT_EQ(m.tick(), !floating) << (floating ? "floating" : "page");
    // The mouse state is shared and outlives this menu, so a click left set would reach the next
    // pass or a later test.
    test_mouse().clicks = 0;
  }
}

TEST_F(ModularMenuTest, TheScreenUnderAFloatingMenuComesBackExactly) {
  Frame* page = vpage_frame(vpage);
  ASSERT_TRUE(page);
  // Steps of 7 run through all 256 byte values before repeating, so neighbouring pixels differ and
  // a leftover or shifted patch of the menu would show in the comparison.
  for (int i = 0; i < page->w * page->h; ++i) page->image[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> before(page->image, page->image + page->w * page->h);
  RowsMenu m;
  m.rows = {{"first", true}, {"second", true}};
  m.title = "Floating";
  m.floating = -1;
  headless_queue_idle(3);
  headless_queue_press(kEsc);
  m.event_loop();
  // The frame is looked up again rather than relying on the pointer taken before the loop ran.
  page = vpage_frame(vpage);
  EXPECT_EQ(std::vector<uint8_t>(page->image, page->image + page->w * page->h), before);
  EXPECT_EQ(m.holdpage, 0);
  EXPECT_TRUE(m.menu.empty());
}

// A heading's colour code is markup: the heading row shows the same glyphs
// as a plain row of that text, only in the text colour.
TEST_F(ModularMenuTest, AHeadingIsDrawnInTheTextColourWithoutItsMarkup) {
  // Both variants have three rows with the same caption in the third, so any difference in the
  // pixels comes from how a heading is drawn. The state is filled in by hand because no rebuild
  // runs, and the cursor stays on row 0, away from the row compared.
  auto draw_heading_row = [](bool heading) {
    RowsMenu m;
    m.add_item(1, 0, "pick");
    if (heading) {
      m.add_header("Head");  // a spacer, then the heading
    } else {
      m.add_item(0, -1, "", false);
      m.add_item(1, 0, "Head", false);
    }
    m.state.last = 2;
    m.state.size = 10;
    m.state.pt = 0;
    m.state.hover = -1;
    clear_page(vpage);
    m.draw();
    // The third row's band (edged captions sit one pixel up).
    Frame* page = vpage_frame(vpage);
    // Row 2 starts two spacings below the top of the rectangle, less the one pixel. With a top of
    // 20 and a spacing of 9, the band would be y 37 to 45.
    const int band_y = m.state.rect.y + 2 * m.state.spacing - 1;
    std::vector<uint8_t> band;
    for (int y = band_y; y < band_y + m.state.spacing; ++y)
      for (int x = 0; x < page->w; ++x) band.push_back(page->image[y * page->pitch + x]);
    return band;
  };
  const std::vector<uint8_t> plain = draw_heading_row(false), heading = draw_heading_row(true);
  ASSERT_EQ(plain.size(), heading.size());
  // Pixels of this colour in the plain drawing mark the glyphs. Those must have turned to the text
  // colour in the heading, while the edges and the background must match exactly.
  const uint8_t plain_colour = static_cast<uint8_t>(colorcode_to_index(-2));
  int text_pixels = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == plain_colour) {
      ++text_pixels;
      EXPECT_EQ(heading[i], uilook[13]) << "pixel " << i;
    } else {
      EXPECT_EQ(heading[i], plain[i]) << "pixel " << i << ": printed markup moves the glyphs";
    }
  }
  // Without this the comparison would also pass on two blank bands.
  EXPECT_GT(text_pixels, 20);
}

// "one two" is exactly 7 characters and still fits, and the blank at the break is dropped. A line
// feed breaks even where there is room, and a word longer than the width is cut into pieces, 8
// letters at width 3 giving 3, 3 and 2.
TEST(WrapTextLines, BreaksAtBlanksAndLineFeeds) {
  EXPECT_EQ(wrap_text_lines("one two three", 7), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(wrap_text_lines("a\nbb", 10), (std::vector<std::string>{"a", "bb"}));
  EXPECT_EQ(wrap_text_lines("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
}

}  // namespace
