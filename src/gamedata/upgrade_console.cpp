// The upgrade console and the upgrader's message function.
#include "gamedata/upgrade_console.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/quit_request.h"
#include "core/debuglog.h"
#include "core/numformat.h"
#include "core/needs_backends.h"  // setvispage
#include "core/needs_game.h"      // vpage
#include "core/needs_gamedata.h"  // uilook
#include "core/timers.h"
#include "gamedata/needs_game.h"  // exit_saving_settings
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"

bool upgrade_console_enabled = false;
bool upgrade_message_timing = false;

namespace {

constexpr int kLineHeight = 8;
constexpr int kScrollStep = 16;

struct Console {
  bool started = false;   // the first upgrade_message has opened it
  int top = 0;
  int width = 0;
  int height = 0;
  int margin = 4;
  int x = 4;
  int y = 4;
  int background = 0;
  bool fresh_line = false;  // a new line was started since the last print
};
Console console;
double last_message_time = 0.0;
double time_on_messages = 0.0;

// Moves the area's content up by kScrollStep rows and clears the rows it
// leaves at the bottom.
void scroll_area(Frame* page) {
  const int top = std::clamp(console.top, 0, page->h);
  const int bottom = std::clamp(console.top + console.height, top, page->h);
  const int moved = bottom - top - kScrollStep;
  if (page->image && moved > 0) {
    for (int row = 0; row < moved; ++row)
      std::memmove(page->image + size_t(top + row) * page->pitch,
                   page->image + size_t(top + row + kScrollStep) * page->pitch, size_t(page->w));
    rectangle(page, 0, top + moved, page->w, bottom - top - moved, console.background);
  } else {
    rectangle(page, 0, top, page->w, bottom - top, console.background);
  }
  console.y -= kScrollStep;
}

void new_line() {
  console.fresh_line = true;
  console.x = console.margin;
  console.y += kLineHeight;
  if (console.y >= console.top + console.height - console.margin - kLineHeight) {
    if (Frame* page = vpage_frame(vpage)) scroll_area(page);
  }
}

}  // namespace

void init_upgrade_console(int top_margin, int bottom_margin) {
  Frame* page = vpage_frame(vpage);
  const int page_w = page ? page->w : 0;
  const int page_h = page ? page->h : 0;
  console.top = top_margin;
  console.width = page_w;
  console.height = std::max(0, page_h - top_margin - bottom_margin);
  console.margin = 4;
  console.x = console.margin;
  console.y = top_margin + 4;
  console.background = uilook[0];
  if (page) rectangle(page, 0, console.top, console.width, console.height, console.background);
}

void upgrade_console_print(const std::string& text) {
  if (console.x + textwidth(text) > console.width && console.x != console.margin) new_line();
  const bool started_line = console.fresh_line;
  console.fresh_line = false;
  printstr(text, console.x, console.y, vpage);
  console.x += textwidth(text);
  if (started_line || text.empty() || text[0] != ',') setvispage(vpage, false);
}

void upgrade_message(const std::string& text) {
  // No frame loop reads the keys while a game is upgraded: a close request or
  // a quit signal is answered here, between two steps, as the global keys
  // answer it everywhere else (the upgrade works on the player's own copy).
  if (getquitflag()) exit_saving_settings(-1);
  if (upgrade_console_enabled && !console.started) {
    console.started = true;
    init_upgrade_console(20, 0);
    upgrade_console_print("Auto-updating game");
  }
  if (upgrade_message_timing) {
    const double now = timer_seconds();
    time_on_messages -= now;
    if (last_message_time != 0.0)
      debugline("...done in " + format_fixed_decimals((now - last_message_time) * 1000, 1) + "ms");
  }
  debugline("rpgfix:" + text);
  if (upgrade_console_enabled) {
    if (console.x != console.margin) new_line();
    upgrade_console_print(text);
  }
  if (upgrade_message_timing) {
    const double now = timer_seconds();
    last_message_time = now;
    time_on_messages += now;
  }
}

double upgrade_message_seconds() { return time_on_messages; }

void reset_upgrade_console() {
  console = Console{};
  last_message_time = 0.0;
  time_on_messages = 0.0;
}
