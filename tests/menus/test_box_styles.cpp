// Box styles on pages: fills and edges, invalid styles reported once per
// style, centred boxes, bare_textbox's placement, the list scrollbar and the
// walking-cycle length without a sprite.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"

namespace {

class BoxStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    saved_boxlook = boxlook;
    saved_uilook = uilook;
    gen.assign(gen_length, 0);
    reset_error_reporter_state();
    for (auto& b : boxlook) b = BoxStyle{7, 3, 0};
    uilook.fill(0);
    Frame* f = frame_new(80, 60, 1, true);
    page = register_page(f);
    frame_unload(&f);
  }
  void TearDown() override {
    free_page(page);
    gen = saved_gen;
    boxlook = saved_boxlook;
    uilook = saved_uilook;
    reset_error_reporter_state();
  }
  int px(int x, int y) {
    Frame* f = vpage_frame(page);
    return f->image[y * f->pitch + x];
  }
  std::vector<int32_t> saved_gen;
  ::BoxStyles saved_boxlook;
  UIColors saved_uilook;
  int page = -1;
};

TEST_F(BoxStyles, SolidBoxHasFillAndEdge) {
  edgeboxstyle(10, 10, 20, 10, 4, page);
  EXPECT_EQ(px(10, 10), 7);
  EXPECT_EQ(px(29, 19), 7);
  EXPECT_EQ(px(15, 15), 3);
  EXPECT_EQ(px(30, 15), 0);
}

TEST_F(BoxStyles, CentredBoxCountsStylesFromOne) {
  centered_box(40, 30, 20, 10, 1, page);
  EXPECT_EQ(px(30, 25), 7);
  EXPECT_EQ(px(40, 30), 3);
  LogCapture log;
  centered_box(40, 30, 20, 10, 0, page);
  EXPECT_TRUE(log.contains("edgeboxstyle: invalid boxstyle -1"));
}

TEST_F(BoxStyles, AnInvalidStyleIsReportedOncePerStyleAndSkipped) {
  LogCapture log;
  for (int frame = 0; frame < 5; ++frame) edgeboxstyle(0, 0, 10, 10, 15, page);
  edgeboxstyle(0, 0, 10, 10, -3, page);
  EXPECT_EQ(log.count("edgeboxstyle: invalid boxstyle 15"), 1);
  EXPECT_EQ(log.count("edgeboxstyle: invalid boxstyle -3"), 1);
  EXPECT_EQ(px(0, 0), 0);
}

TEST_F(BoxStyles, BareTextboxAtTheTopStartsAtOne) {
  const int below = bare_textbox("Hi", -1, page, 0, 40);
  EXPECT_EQ(px(20, 0), 0);
  EXPECT_EQ(px(20, 1), 7);   // the box's top edge: top 6 minus 5
  EXPECT_GE(below, 16);   // 6 + text height + 10
}

TEST_F(BoxStyles, ScrollbarThumbOfALongList) {
  MenuState s;
  s.last = 99;
  s.size = 9;
  s.top = 10;
  draw_menu_scrollbar(s, RectType{0, 0, 20, 44}, 0, page, 0);
  // Track 40 pixels for 100 rows: the thumb is 4 pixels from y 2 + 4.
  EXPECT_EQ(px(2, 5), 0);
  EXPECT_EQ(px(2, 6), 7);
  EXPECT_EQ(px(2, 9), 7);
  EXPECT_EQ(px(2, 10), 0);
  // A list that fits draws nothing.
  MenuState fits;
  fits.last = 3;
  fits.size = 9;
  draw_menu_scrollbar(fits, RectType{40, 0, 20, 44}, 0, page, 0);
  EXPECT_EQ(px(42, 10), 0);
}

TEST_F(BoxStyles, WalkCycleWithoutASpriteIsZero) {
  EXPECT_EQ(special_slice_ticks(nullptr, 0), 0);
}

}  // namespace
