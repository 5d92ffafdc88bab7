// The frame-time profiler's display over the game.
#include <cmath>
#include <cstdlib>
#include <string>

#include "backends/presentation.h"   // requested_fps
#include "core/needs_gamedata.h"     // uilook
#include "debug/frame_profiler.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"   // num_drawn_slices

CpuUsageDisplay debug_cpu_display;

namespace {

constexpr int kUIBackground = 0, kUIMenuItem = 1, kUIText = 13;
constexpr int kFrameDebugDisplays = 5;

int ui_colour(int k) { return k >= 0 && size_t(k) < uilook.size() ? uilook[size_t(k)] : 0; }

// A bar filled with colour and edged in the background colour.
void edged_bar(int x, int y, int w, int h, int colour, int page) {
  if (w <= 0) return;
  rectangle(x, y, w, h, ui_colour(kUIBackground), page);
  if (w > 2) rectangle(x + 1, y + 1, w - 2, h - 2, colour, page);
}

// Counts the descendants without s itself; a null s gives 0.
int count_slices(const Slice* s) {
  int n = 0;
  for (const Slice* c = s ? s->FirstChild : nullptr; c; c = c->NextSibling) n += 1 + count_slices(c);
  return n;
}

}  // namespace

void cpu_usage_overlay(CpuUsageDisplay& display, int page, double frame_rate, int slices_total,
                       int slices_drawn) {
  // Tested before the rows are built, so without a page the running frame is not ended.
  if (!vpage_frame(page)) return;
  // The negated test also catches NaN, which would otherwise reach the divisions.
  if (!(frame_rate > 0)) frame_rate = 1000.0 / 55;
  cpu_usage_build_rows(display, frame_rate, slices_total, slices_drawn);
  // Has to follow cpu_usage_build_rows, whose itemized_begin resets the current category. The
  // drawing then counts as category 5, and so does later time until something switches again.
  frame_timer.switch_to(kFrameDebugDisplays);
  cpu_usage_draw_rows(display, page, frame_rate, cpu_usage_mode);
}

void cpu_usage_draw_rows(const CpuUsageDisplay& display, int page, double frame_rate, int mode) {
  Frame* dest = vpage_frame(page);
  if (!dest || !(frame_rate > 0)) return;
  const std::string help = "F1 help";
  textcolor(ui_colour(kUIMenuItem), 0);
  printstr(help, dest->w - textwidth(help), 0, page);
  const double frame = 1.0 / frame_rate;
  // Pixels per second: 320 pixels at 60 frames per second give 19200, so an average of 0.004 makes
  // a bar 76 pixels long.
  const double scale = dest->w / frame;
  const int blue = nearest_master_color(50, 50, 255);
  const int red = nearest_master_color(255, 0, 0);
  const int yellow = nearest_master_color(255, 255, 80);
  for (size_t i = 0; i < display.rows.size(); ++i) {
    const CpuUsageRow& row = display.rows[i];
    const int y = 12 * int(i);
    if (row.shown != 0) {
      edged_bar(0, y, int(std::fabs(row.average) * scale), 7, row.average < 0 ? red : blue, page);
      // The part beyond one frame is drawn again in red from the left edge, over the blue bar.
      if (row.average > frame) edged_bar(0, y, int((row.average - frame) * scale), 7, red, page);
      const long mark = std::lround(row.this_frame * scale);
      // Wraps the mark into the page: on 320 pixels, 400 lands at 80. The width is added before
      // the second % because a negative mark leaves a negative remainder, so -10 lands at 310.
      const int x = dest->w > 0 ? int(((mark % dest->w) + dest->w) % dest->w) : 0;
      rectangle(x, y, 1, 7, yellow, page);
    }
    textcolor(ui_colour(kUIText), 0);
    printstr(cpu_usage_row_text(row, mode, frame_rate), 0, y + 2, page);
  }
}

void draw_cpu_usage_overlay(int page, Slice* root) {
  if (cpu_usage_mode == 0) return;
  cpu_usage_overlay(debug_cpu_display, page, requested_fps, count_slices(root), num_drawn_slices);
}
