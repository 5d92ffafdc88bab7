// The frame-time profiler: where each frame's time goes, measured by the
// three itemized timers (core/needs_debug.h) and shown over the game as bars
// and numbers in percent of a frame or in milliseconds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_debug.h"

// The clock the timers read, in seconds (tests put a fake one here).
extern double (*profiler_clock)();
// 0 off, 1 percent, 2 milliseconds.
extern int32_t cpu_usage_mode;

// Every row's this-frame value 0, no category current, a frame running.
void itemized_begin(ItemizedTimer& timer);
// Adds seconds to the category's and to the total's this-frame value.
void itemized_add_time(ItemizedTimer& timer, int category, double seconds);
// Ends a running frame: the total without category 1 (the wait for the next
// frame), the remainder into category 0, every average smoothed over n
// frames, and with publish the shown values too. The timer is off after.
void itemized_end_frame(ItemizedTimer& timer, double n, bool publish);

struct CpuUsageRow {
  std::string caption;
  double average = 0;
  double this_frame = 0;
  double shown = 0;
};

struct CpuUsageDisplay {
  double smoothing = 1;   // frames
  bool publish = false;
  double last_publish = -1e9;
  std::vector<CpuUsageRow> rows;
};

// Adds row to a sum of rows.
void timer_row_add(ItemizedTimer::Row& sum, const ItemizedTimer::Row& row);
// Adds a display row unless the timer row has been idle for two seconds'
// worth of frames.
void cpu_usage_add_row(CpuUsageDisplay& display, const std::string& caption, ItemizedTimer::Row& row);
// Once a frame, before drawing: ends the frame, fills the rows, begins the
// next frame. slices_total and slices_drawn go into two captions.
void cpu_usage_build_rows(CpuUsageDisplay& display, double frame_rate, int slices_total,
                          int slices_drawn);
// The text of a row as the display shows it (caption padded with dots, then
// the shown value in the mode's unit).
std::string cpu_usage_row_text(const CpuUsageRow& row, int mode, double frame_rate);
// Turning the display off: the frame ends unpublished and the mode is 0.
void cpu_usage_frame_end(CpuUsageDisplay& display);

struct Slice;
// The one display the debug keys switch.
extern CpuUsageDisplay debug_cpu_display;
// Draws the display onto page (page -1: nothing): builds the rows, then one
// row every 12 pixels, a bar scaled so that the page's width is one frame,
// the text in percent (mode 1) or milliseconds (mode 2).
void cpu_usage_overlay(CpuUsageDisplay& display, int page, double frame_rate, int slices_total,
                       int slices_drawn);
// The drawing alone, of the rows as they are.
void cpu_usage_draw_rows(const CpuUsageDisplay& display, int page, double frame_rate, int mode);
// The overlay over a screen whose slice tree is root, while the debug keys
// have it on.
void draw_cpu_usage_overlay(int page, Slice* root);
