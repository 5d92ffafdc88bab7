// Page presentation state shared by the back-end modules: what setvispage
// counts and remembers, the frame-skip test's inputs, the frame-rate meters
// and the display options that decide what is drawn onto presented pages.
#pragma once
#include <cstdint>

// ---- Display options (set from the command line) -------------------------------------

extern int32_t showmouse;         // draw the software crosshair onto presented pages
extern int32_t showkeys;          // draw held keys while a screen recording runs
extern int32_t recordoverlays;    // -1: overlays drawn before the recorder sees the page
extern int32_t overlays_enabled;  // 0 after "-hideoverlays"
extern int32_t logslow;           // log slow presentations

// ---- Presentation and frame skipping --------------------------------------------------

extern int32_t setvispage_count;  // setvispage calls
extern int32_t last_vispage;      // the last page given to setvispage; -1 before the first
extern int32_t pending_vispage;   // the page whose presentation was last skipped, or -1
extern int32_t maxfps;            // presented pages per second at most
extern double requested_fps;      // 1000 / the last tick length given to setwait
extern double last_shown_frame_time;

// The frame-rate meters (overlay_state shows the results).
struct FpsMeters {
  int32_t frames_counted = 0;     // every frame, skipped ones too
  int32_t frames_presented = 0;
  double fps_since = 0;           // when the counts started
  double fps_draw = 0;
  double fps_display = 0;
};
extern FpsMeters fps_meters;

// Presents the page again as it is (no overlays, no frame counted): loops
// that wait for a key keep the window's picture fresh this way.
void present_page_again(int page);
