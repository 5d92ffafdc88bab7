// Checkpoint screenshots of unattended test runs: "checkpoint00000.bmp",
// "checkpoint00001.bmp" ... of the page last shown.
#include "debug/checkpoint.h"

#include <cstdio>
#include <string>

#include "backends/pacing.h"
#include "backends/screenshots.h"
#include "core/needs_backends.h"
#include "storage/folders.h"
#include "game/commandline.h"
#include "game/needs_debug.h"
#include "menus/needs_debug.h"
#include "sliceedit/needs_debug.h"
#include "gfx/bmp.h"

int32_t checkpoint_counter = 0;

void write_checkpoint() {
  if (!screenshot_settings_read) load_screenshot_settings();
  char number[16];
  std::snprintf(number, sizeof number, "%05d", static_cast<int>(checkpoint_counter));
  // The screenshot folder when one is set, else the current folder.
  const std::string folder = screenshot_dir.empty() ? "" : add_trailing_slash(screenshot_dir);
  bmp_screenshot(folder + "checkpoint" + number);
  ++checkpoint_counter;
}

void autosnap_checkpoint() {
  if (cmdline.autosnap > 0 && get_tickcount() % cmdline.autosnap == 0) write_checkpoint();
}
