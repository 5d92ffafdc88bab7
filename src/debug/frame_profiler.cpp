// The itemized timers and the rows of the CPU-usage display.
#include "debug/frame_profiler.h"

#include <cmath>
#include <cstdio>

#include "core/timers.h"

ItemizedTimer frame_timer;
ItemizedTimer slice_type_timer;
ItemizedTimer draw_type_timer;

double (*profiler_clock)() = timer_seconds;
int32_t cpu_usage_mode = 0;

namespace {

void start(ItemizedTimer::Row& row) { row.this_frame -= profiler_clock(); }
void stop(ItemizedTimer::Row& row) { row.this_frame += profiler_clock(); }

// Category k is kept in rows[k + 1]; rows[0] is the total.
bool valid_category(int category) { return category >= 0 && category <= 9; }

}  // namespace

// Returns the category that was current, so a caller can hand it back later to resume it. Category
// 0 gets no clock, as its row is worked out in itemized_end_frame. While the timer is off (-2),
// nothing changes.
int ItemizedTimer::switch_running(int category) {
  if (current == -2 || category == -2 || !valid_category(category)) return -2;
  const int previous = current;
  if (previous == category) return previous;
  if (previous > 0) stop(rows[previous + 1]);
  if (category > 0) start(rows[category + 1]);
  current = category;
  return previous;
}

// Starts only from category 0, so time inside another category stays with that one. The return
// value suits stop_if_in, which ignores the 0 of a start that did not happen.
int ItemizedTimer::start_if_idle(int category) {
  if (current != 0 || category <= 0 || !valid_category(category)) return 0;
  start(rows[category + 1]);
  current = category;
  return category;
}

void ItemizedTimer::stop_if_in(int category) {
  if (category == 0 || current != category) return;
  stop(rows[category + 1]);
  current = 0;
}

void itemized_begin(ItemizedTimer& timer) {
  for (ItemizedTimer::Row& row : timer.rows) row.this_frame = 0;
  timer.current = 0;
  timer.running = -1;
  timer.rows[0].this_frame = -profiler_clock();
}

void itemized_add_time(ItemizedTimer& timer, int category, double seconds) {
  if (!valid_category(category)) return;
  timer.rows[category + 1].this_frame += seconds;
  timer.rows[0].this_frame += seconds;
}

void itemized_end_frame(ItemizedTimer& timer, double n, bool publish) {
  if (!timer.running) return;
  if (timer.current > 0) stop(timer.rows[timer.current + 1]);
  ItemizedTimer::Row* rows = timer.rows;
  // The total was begun as minus the start time. Begun at 10.000 and ended at 10.020 with 0.004 in
  // category 1, it comes to 0.016. Category 1 is out of it already, so the sum below starts at 2.
  rows[0].this_frame = rows[0].this_frame + profiler_clock() - rows[2].this_frame;
  double itemized = 0;
  for (int k = 2; k <= 9; ++k) itemized += rows[k + 1].this_frame;
  rows[1].this_frame = rows[0].this_frame - itemized;
  // The weight of the old average: n = 20 gives about 0.95, so a new frame counts for some 5%.
  const double d = std::exp(-1.0 / (n > 0 ? n : 1));
  for (ItemizedTimer::Row& row : timer.rows) {
    row.average = d * row.average + (1 - d) * row.this_frame;
    if (publish) row.shown = row.average;
  }
  timer.running = 0;
  // Makes switch_running and start_if_idle do nothing until itemized_begin.
  timer.current = -2;
}

void timer_row_add(ItemizedTimer::Row& sum, const ItemizedTimer::Row& row) {
  sum.this_frame += row.this_frame;
  sum.average += row.average;
  sum.shown += row.shown;
}

namespace {

double frame_rate_now = 18.0;

void add_row(CpuUsageDisplay& display, const std::string& caption, const ItemizedTimer::Row& row) {
  CpuUsageRow r;
  r.caption = caption;
  r.average = row.average;
  r.this_frame = row.this_frame == -1 ? row.average : row.this_frame;
  r.shown = row.shown;
  display.rows.push_back(r);
}

}  // namespace

void cpu_usage_add_row(CpuUsageDisplay& display, const std::string& caption, ItemizedTimer::Row& row) {
  if (row.this_frame != 0 || row.average >= 0.00005) {
    row.hidden = 0;
    // An idle row stays listed until this runs out, 120 more calls at 60 frames per second. New
    // activity refills it.
    row.hold = int32_t(std::lround(2 * frame_rate_now));
    add_row(display, caption, row);
    return;
  }
  row.hold -= 1;
  if (row.hold < 0) {
    row.hidden = -1;
    return;
  }
  add_row(display, caption, row);
}

void cpu_usage_build_rows(CpuUsageDisplay& display, double frame_rate, int slices_total,
                          int slices_drawn) {
  const double t0 = profiler_clock();
  frame_rate_now = frame_rate;
  display.smoothing = frame_rate / 3;
  // Uses the publish flag left by the previous call; the one worked out below takes effect a frame
  // later.
  itemized_end_frame(frame_timer, display.smoothing, display.publish);
  display.publish = t0 - display.last_publish > 0.1;
  if (display.publish) display.last_publish = t0;
  display.rows.clear();
  ItemizedTimer::Row* f = frame_timer.rows;
  ItemizedTimer::Row* s = slice_type_timer.rows;
  ItemizedTimer::Row* d = draw_type_timer.rows;
  // A shown value of 0 makes cpu_usage_row_text return the caption alone, so these rows act as
  // headings.
  const ItemizedTimer::Row zero{};
  add_row(display, "Gameplay logic (NPCs...)", f[1]);
  cpu_usage_add_row(display, "Scripts", f[8]);
  cpu_usage_add_row(display, "Input & backend processing", f[10]);
  cpu_usage_add_row(display, "File IO/loading data", f[9]);
  add_row(display, "Update slices (" + std::to_string(slices_total) + " total)", f[3]);
  ItemizedTimer::Row draw{};
  for (int k = 3; k <= 5; ++k) timer_row_add(draw, f[k + 1]);
  add_row(display, "Draw (total):", draw);
  add_row(display, " Draw " + std::to_string(slices_drawn) + " slices", f[4]);
  add_row(display, "  By slice type:", zero);
  cpu_usage_add_row(display, "  -Map layers", s[3]);
  cpu_usage_add_row(display, "  -Text", s[4]);
  add_row(display, "  -Sprites/other", s[1]);
  add_row(display, "  By draw type:", zero);
  cpu_usage_add_row(display, "  -Dissolving", d[3]);
  cpu_usage_add_row(display, "  -Rotate/zoom/flip", d[4]);
  cpu_usage_add_row(display, "  -Blended/transparent", d[5]);
  add_row(display, "  -Normal", d[1]);
  add_row(display, " Draw other (eg menus)", f[5]);
  cpu_usage_add_row(display, " Draw debug displays", f[6]);
  add_row(display, "Update screen", f[7]);
  add_row(display, "Total", f[0]);
  itemized_begin(frame_timer);
  // Charges the building of the rows to category 5 of the new frame. It has to follow
  // itemized_begin, which clears every this-frame value.
  itemized_add_time(frame_timer, 5, profiler_clock() - t0);
}

std::string cpu_usage_row_text(const CpuUsageRow& row, int mode, double frame_rate) {
  std::string text = row.caption;
  if (row.shown == 0) return text;
  while (text.size() < 27) text += '.';
  char buf[64];
  const double frame = 1.0 / frame_rate;
  // At 60 frames per second a shown value of 0.004 reads 4.0ms here, or 24.0% in the other mode.
  if (mode == 2) std::snprintf(buf, sizeof buf, "%4.1fms", row.shown * 1000);
  else std::snprintf(buf, sizeof buf, "%5.1f%%", row.shown * 100 / frame);
  return text + buf;
}

void cpu_usage_frame_end(CpuUsageDisplay& display) {
  itemized_end_frame(frame_timer, display.smoothing, false);
  cpu_usage_mode = 0;
}
