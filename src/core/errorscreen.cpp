// The error screen: which reports reach it, what it says, and how it ends.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/errors_internal.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"

namespace {

constexpr std::size_t kMaxHiddenCallSites = 10;
constexpr int kScancodeEsc = 1;

// The titles carry their own leading spaces and line break, so the message starts on the next
// line.
const char* screen_title(bool fatal, bool bug) {
  if (bug) return fatal ? "         --  FATAL BUG  --\n" : "        --  QUENDARO BUG  --\n";
  return fatal ? "        --  FATAL ERROR  --\n" : "           --  ERROR  --\n";
}

// No display exists while no back end has been started (its name is empty)
// or the graphics layer that gives the screen its pages is not up.
bool display_running() { return !gfxbackend.empty() && graphics_layer_up(); }

// Draws the screen text over the built-in palette and UI colours, then
// waits for a new key press and returns its scancode.
int draw_and_wait(const std::string& text) {
  RGBcolor pal[256];
  default_master_palette(pal);
  setpal(pal);
  DefaultUIColors(pal, uilook, boxlook);
  clear_page(vpage);
  bare_textbox(text, -1, vpage, rel_centre, -1, false, false, 4);
  setvispage(vpage, false);
  return wait_for_any_key(false, 4, true);
}

// Puts the game's own palette and UI colours back after the screen.
void restore_game_screen() {
  // A negative index means there is no game palette to reload, and master_palette is then applied
  // as it stands.
  if (current_master_palette >= 0) {
    loadpalette(master_palette, current_master_palette);
    LoadUIColors(uilook, boxlook, current_master_palette, master_palette);
  }
  // Also without a game the screen's own palette must not stay on show.
  setpal(master_palette);
  clear_page(vpage);
}

}  // namespace

// Identity 0 stands for an unknown place, so it never matches; otherwise unrelated reports would
// be hidden together.
bool error_call_site_hidden(CallSite call_site) {
  const auto& hidden = error_reporter_state().hidden_call_sites;
  return call_site != 0 && std::find(hidden.begin(), hidden.end(), call_site) != hidden.end();
}

void error_screen_key_pressed(CallSite call_site, int scancode) {
  auto& hidden = error_reporter_state().hidden_call_sites;
  // Once ten places are hidden, ESC acts like any other key. There is no duplicate check here:
  // showerror has already returned early for a non-fatal report from a hidden place.
  if (scancode == kScancodeEsc && call_site != 0 && hidden.size() < kMaxHiddenCallSites) {
    hidden.push_back(call_site);
    debug("showerror: hiding this error");
  }
}

std::string error_screen_text(const std::string& screen_message, bool fatal, bool bug,
                              bool backtrace_saved, bool report_sent_now) {
  auto& s = error_reporter_state();
  std::string extra;
  if (backtrace_saved) extra += "\n\nSaved backtrace to " + log_dir + "g_debug.txt";
  if (!bug) {
    extra += "\n\nIf this error is unexpected, please send an e-mail to " + support_email_address +
             "\n\n";
  } else if (report_sent_now) {
    extra += "\n\n(Invoked crash reporter)\n\n";
  } else if (!s.crash_report_sent) {
    extra += "\n\nPlease report this engine bug by sending an e-mail to " + support_email_address +
             "\n\n";
  } else {
    extra += "\n\n(Not sending another crash report)\n\n";
  }
  if (!fatal) {
    // The comparison needs the previous message, so last_shown_message is overwritten only after
    // it. Calling this function twice with the same non-fatal message therefore adds "(Error
    // repeated)" the second time.
    if (screen_message == s.last_shown_message) extra += "(Error repeated)\n";
    extra += "* Press ESC to hide occurrences of this error and continue.\n"
             "* Press any other key to try to continue.";
  } else {
    extra += "Press any key to quit.";
  }
  s.last_shown_message = screen_message;
  return screen_title(fatal, bug) + screen_message + extra;
}

void showerror(CallSite call_site, const std::string& message, bool fatal, bool bug) {
  auto& s = error_reporter_state();
  // Hiding applies to non-fatal reports only, and a hidden one leaves no trace: no log line, no
  // stderr output, no crash report.
  if (!fatal && error_call_site_hidden(call_site)) return;

  bool report_sent_now = false;
  bool backtrace_saved = false;
  // After one report has been sent successfully, later bugs neither send nor save anything. A
  // failed attempt saves a backtrace instead and leaves the flag clear, so the next bug tries
  // again.
  if (bug && !s.crash_report_sent) {
    if (send_bug_report(message)) {
      s.crash_report_sent = true;
      report_sent_now = true;
    } else {
      backtrace_saved = save_backtrace(true);
    }
  }

  std::string log_text =
      std::string(bug ? "(BUG) " : "") + (fatal ? "FATAL: " : "ERROR: ") + message;
  std::fprintf(stderr, "%s\n", log_text.c_str());

  // Trailing line breaks are dropped so that "x\n" and "x" count as the same message in the repeat
  // checks, and so that the gap before the extra text stays the same.
  std::string screen_message = message;
  while (!screen_message.empty() && screen_message.back() == '\n') screen_message.pop_back();

  // A report raised while another is in progress gets no screen of its own. A non-fatal one ends
  // with its stderr line; the first fatal one moves the guard from 1 to 2 and exits, and further
  // ones find 2 and return, so the exit is not started again from within itself.
  if (s.screen_guard != 0) {
    if (fatal && s.screen_guard == 1) {
      s.screen_guard = 2;
      exitprogram(false, 1);
    }
    return;
  }
  s.screen_guard = 1;
  debug(log_text);

  if (!display_running()) {
    debug("showerror: no display");
    auto& shown = s.console_screens;
    const bool seen = std::find(shown.begin(), shown.end(), screen_message) != shown.end();
    // A message already printed, or any new one once 64 are stored, skips the console text and its
    // possible wait for input. It is still recorded as the last shown message, which
    // error_screen_text would otherwise have done.
    if (!seen && shown.size() < kMaxConsoleScreens) {
      shown.push_back(screen_message);
      display_message_fallback(
          error_screen_text(screen_message, fatal, bug, backtrace_saved, report_sent_now));
    } else {
      s.last_shown_message = screen_message;
    }
    if (fatal) exitprogram(false, 1);
    s.screen_guard = 0;
    return;
  }
  // The report came from inside the graphics back end, and drawing would enter it a second time,
  // so the log has to be enough.
  if (gfx_entered) {
    debug("showerror: avoiding gfx backend rentry");
    if (fatal) exitprogram(false, 1);
    s.screen_guard = 0;
    return;
  }

  int scancode =
      draw_and_wait(error_screen_text(screen_message, fatal, bug, backtrace_saved, report_sent_now));
  // A quit request that is pending after the key press ends the program even for a non-fatal
  // error.
  if (fatal || getquitflag()) exitprogram(false, 1);
  error_screen_key_pressed(call_site, scancode);
  restore_game_screen();
  // The guard is released only after the palette is back, so an error raised while restoring it
  // cannot open a screen within this one.
  s.screen_guard = 0;
}
