// The frame-time profiler on a fake clock: how categories nest, what the
// frame total leaves out, the remainder, rows that go quiet, the texts.
#include <gtest/gtest.h>

#include <string>

#include "core/timers.h"
#include "debug/frame_profiler.h"
#include "core/needs_backends.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include <algorithm>

namespace {

double fake_now = 0;
double fake_clock() { return fake_now; }

class FrameProfiler : public ::testing::Test {
 protected:
  void SetUp() override {
    profiler_clock = fake_clock;
    fake_now = 100;
    frame_timer = ItemizedTimer{};
    slice_type_timer = ItemizedTimer{};
    draw_type_timer = ItemizedTimer{};
  }
  void TearDown() override {
    frame_timer = ItemizedTimer{};
    slice_type_timer = ItemizedTimer{};
    draw_type_timer = ItemizedTimer{};
    profiler_clock = timer_seconds;
  }
};

TEST_F(FrameProfiler, OffTimersIgnoreEverySwitch) {
  EXPECT_EQ(frame_timer.switch_to(8), -2);
  EXPECT_EQ(frame_timer.start_if_idle(3), 0);
  EXPECT_EQ(frame_timer.current, -2);
}

TEST_F(FrameProfiler, NestedWorkIsChargedToTheOutermostAndTheWaitIsLeftOut) {
  itemized_begin(frame_timer);
  fake_now += 0.010;                       // 10 ms of gameplay (the remainder)
  const int before = frame_timer.switch_to(7);
  EXPECT_EQ(before, 0);
  fake_now += 0.005;                       // 5 ms of scripts
  const int nested = frame_timer.start_if_idle(8);
  EXPECT_EQ(nested, 0) << "scripts are running: loading inside them stays theirs";
  fake_now += 0.002;
  frame_timer.stop_if_in(nested);
  EXPECT_EQ(frame_timer.current, 7);
  EXPECT_EQ(frame_timer.switch_to(before), 7);
  EXPECT_EQ(frame_timer.switch_to(1), 0);  // waiting for the next frame
  fake_now += 0.030;
  frame_timer.switch_to(0);
  itemized_end_frame(frame_timer, 1e-9, true);   // no smoothing to speak of
  EXPECT_NEAR(frame_timer.rows[0].this_frame, 0.017, 1e-9) << "the wait is not in the total";
  EXPECT_NEAR(frame_timer.rows[8].this_frame, 0.007, 1e-9);
  EXPECT_NEAR(frame_timer.rows[9].this_frame, 0.0, 1e-9);
  EXPECT_NEAR(frame_timer.rows[1].this_frame, 0.010, 1e-9);
  EXPECT_NEAR(frame_timer.rows[8].shown, 0.007, 1e-6);
  EXPECT_EQ(frame_timer.current, -2);
  EXPECT_EQ(frame_timer.running, 0);
}

TEST_F(FrameProfiler, ItemsBeyondTheTotalMakeTheRemainderNegative) {
  itemized_begin(frame_timer);
  itemized_add_time(frame_timer, 4, 0.050);
  frame_timer.rows[0].this_frame -= 0.060;   // a total that the items exceed
  itemized_end_frame(frame_timer, 1e-9, true);
  EXPECT_LT(frame_timer.rows[1].this_frame, 0);
  EXPECT_LT(frame_timer.rows[1].shown, 0) << "drawn as a red bar";
}

TEST_F(FrameProfiler, RowsAndTheirTexts) {
  CpuUsageDisplay display;
  itemized_begin(frame_timer);
  frame_timer.switch_to(8);
  fake_now += 0.010;
  frame_timer.switch_to(0);
  fake_now += 0.045;
  cpu_usage_build_rows(display, 20, 5, 3);
  ASSERT_FALSE(display.rows.empty());
  std::vector<std::string> captions;
  for (const CpuUsageRow& r : display.rows) captions.push_back(r.caption);
  EXPECT_EQ(captions.front(), "Gameplay logic (NPCs...)");
  EXPECT_NE(std::find(captions.begin(), captions.end(), "File IO/loading data"), captions.end());
  EXPECT_EQ(std::find(captions.begin(), captions.end(), "Scripts"), captions.end())
      << "a category never used is not listed once its hold has run out";
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Update slices (5 total)"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), " Draw 3 slices"), captions.end());
  EXPECT_EQ(captions.back(), "Total");
  // The new frame has begun, charged with building the rows.
  EXPECT_EQ(frame_timer.running, -1);

  CpuUsageRow row{"File IO/loading data", 0.01, 0.01, 0.01};
  EXPECT_EQ(cpu_usage_row_text(row, 1, 20), "File IO/loading data....... 20.0%");
  EXPECT_EQ(cpu_usage_row_text(row, 2, 20), "File IO/loading data.......10.0ms");
  row.shown = 0;
  EXPECT_EQ(cpu_usage_row_text(row, 1, 20), "File IO/loading data");
}

TEST_F(FrameProfiler, AQuietCategoryIsHiddenAfterTwoSecondsOfFrames) {
  CpuUsageDisplay display;
  itemized_begin(frame_timer);
  frame_timer.switch_to(9);
  fake_now += 0.01;
  frame_timer.switch_to(0);
  auto listed = [&] {
    for (const CpuUsageRow& r : display.rows)
      if (r.caption == "Input & backend processing") return true;
    return false;
  };
  cpu_usage_build_rows(display, 10, 0, 0);
  EXPECT_TRUE(listed());
  int frames = 0;
  while (listed() && frames < 200) {
    fake_now += 0.1;
    cpu_usage_build_rows(display, 10, 0, 0);
    ++frames;
  }
  EXPECT_GT(frames, 20) << "held for 2 x frame rate frames after the average fell away";
  EXPECT_LT(frames, 200);
}

TEST_F(FrameProfiler, TurningTheDisplayOffEndsTheFrame) {
  CpuUsageDisplay display;
  itemized_begin(frame_timer);
  cpu_usage_mode = 2;
  cpu_usage_frame_end(display);
  EXPECT_EQ(cpu_usage_mode, 0);
  EXPECT_EQ(frame_timer.switch_to(8), -2);
}

}  // namespace

// The display drawn: one row every 12 pixels, a blue bar as long as the
// average's share of a page-wide frame, red for a negative average and over
// the excess of one longer than a frame, a yellow mark at this frame's value.
TEST(FrameProfilerDrawing, BarsAreScaledSoThatThePageIsOneFrame) {
  // A palette where the three bar colours are distinct entries.
  for (int k = 0; k < 256; ++k) draw_palette[k] = RGBcolor{0, 0, 0, 255};
  draw_palette[1] = RGBcolor{255, 50, 50, 255};   // b, g, r: the blue
  draw_palette[2] = RGBcolor{0, 0, 255, 255};     // red
  draw_palette[3] = RGBcolor{80, 255, 255, 255};  // yellow
  draw_palette[4] = RGBcolor{200, 200, 200, 255};
  rebuild_nearcolor_index();
  CpuUsageDisplay display;
  display.rows = {{"Gameplay logic (NPCs...)", 0.025, 0.0125, 0.025},
                  {"Scripts", -0.005, -0.005, -0.005},
                  {"Input & backend processing", 0.075, 0.075, 0.075},
                  {"  By slice type:", 0, 0, 0}};
  const int page = allocatepage(200, 60, 8);
  Frame* f = vpage_frame(page);
  ASSERT_NE(f, nullptr);
  frame_clear(f, 4);
  cpu_usage_draw_rows(display, page, 20, 1);   // a frame is 50 ms, the page 200 pixels
  const auto px = [&](int x, int y) { return int(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]); };
  // Row 0: 25 ms, half the page, blue inside its edge; the mark at 12.5 ms.
  EXPECT_EQ(px(60, 3), 1);
  EXPECT_EQ(px(98, 3), 1);
  EXPECT_NE(px(110, 3), 1);
  EXPECT_EQ(px(50, 1), 3);
  // Row 1, negative: a red bar of 20 pixels.
  EXPECT_EQ(px(10, 12 + 3), 2);
  EXPECT_NE(px(30, 12 + 3), 2);
  // Row 2, a frame and a half: red over the first half-page, blue beyond.
  EXPECT_EQ(px(60, 24 + 3), 2);
  EXPECT_EQ(px(150, 24 + 3), 1);
  // A heading (shown 0) draws no bar.
  EXPECT_EQ(px(60, 36 + 1), 4);
  free_page(page);
}
