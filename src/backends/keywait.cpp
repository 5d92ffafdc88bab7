// Waiting for a key press (error screens, notifications) and for every key
// to be released.
#include <cstdint>
#include <cstdio>

#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/input_replay.h"
#include "backends/interrupt.h"
#include "backends/keyqueries.h"
#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/gfxio.h"
#include "gfx/text.h"

namespace {

constexpr int kResizedCode = 200;
// Gamepads and the mouse join only after these passes (about a quarter of
// a second), so a button still held from before the wait does not end it.
constexpr int kPassesBeforeDevices = 5;
// How long the release wait stays silent before it says what it waits for.
constexpr int kPassesBeforeNotice = 60;

int shown_page() { return last_vispage >= 0 ? last_vispage : vpage; }

}  // namespace

bool autotest_mode = false;
bool scripted_key_input = false;

bool modal_waits_unattended() {
  // An unattended test run still answers from the recording it replays.
  if (autotest_mode) return input_replay.replaying == 0;
  return !display_has_window() && input_replay.replaying == 0 && !scripted_key_input;
}

int wait_for_any_key(bool stop_on_resize, int threshold, bool update_again) {
  if (modal_waits_unattended()) {
    // A headless run must never hang on a key nobody can press.
    debugline("wait_for_any_key: nobody to press a key, going on");
    std::fprintf(stderr, "wait_for_any_key: nobody to press a key, going on\n");
    return 0;
  }
  const int32_t saved_speed_control = use_speed_control;
  use_speed_control = -1;
  const XYPair start_size = get_resolution();
  if (last_vispage >= 0) present_page_again(last_vispage);

  int result = 0;
  for (int pass = 0;; ++pass) {
    setwait(55, 200);
    GFX_ENTER(io_pollkeyevents());
    setkeys(false);
    const bool devices = pass >= kPassesBeforeDevices;
    result = any_key_scancode(devices, devices, threshold);
    if (result != 0) {
      screenshot_key_check(shown_page());
      if (update_again) setkeys(false);
      break;
    }
    // The replay that was running when the wait opened has ended: nobody is
    // left to press the key.
    if (modal_waits_unattended()) {
      debugline("wait_for_any_key: the replay has ended, going on");
      break;
    }
    if (stop_on_resize && get_resolution() != start_size) {
      result = kResizedCode;
      break;
    }
    // A close request would otherwise leave the wait running with nobody
    // to press a key; the caller sees 0 and checks getquitflag.
    if (getquitflag()) break;
    if (dowait()) present_page_again(shown_page());
  }
  use_speed_control = saved_speed_control;
  return result;
}

void wait_for_all_keys_released() {
  setkeys(false);
  int key = any_key_scancode(true, true, 1);
  // Either Alt counts as held too, though "any key" leaves it out; the lock
  // keys are never waited for.
  for (int pass = 0; (key != 0 || keyval(56) != 0) && !getquitflag(); ++pass) {
    if (pass >= kPassesBeforeNotice) {
      edgeprint("Waiting for release: " + scancodename(key != 0 ? key : 56, false), 0, 0,
                uilook[1], vpage);
      setvispage(vpage, false);
    }
    GFX_ENTER(io_pollkeyevents());
    setvis_deadline_ms(15);
    setkeys(false);
    dowait();
    key = any_key_scancode(true, true, 1);
  }
}
