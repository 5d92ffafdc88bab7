// The mouse record that setkeys refreshes once per tick (readmousestate and
// MouseInfo are declared in core/needs_backends.h; UPDATE_MOUSE_STATE in
// backends/input_update.h), and the cursor-visibility state.
#pragma once
#include <cstdint>

#include "core/needs_backends.h"

// ---- Re-confinement after the pointer was freed --------------------------------------
// The global keys free a confined pointer (Scroll Lock): they set
// confine_wanted and reconfine_on_next_click and count the free. The next
// click then confines it again to the rectangle kept in mouse_rect
// (gfx/gfxstate.h) once the count of frees drops to 0.
struct MouseReconfineState {
  bool confine_wanted = false;
  bool reconfine_on_next_click = false;
  int32_t free_count = 0;
};
extern MouseReconfineState mouse_reconfine;

// ---- Cursor visibility -----------------------------------------------------------------
// getcursorvisibility, setcursorvisibility and show_cursor_now are declared in
// core/needs_backends.h. These two store the state without the range test.
void hide_cursor_now();
void defaultcursorstate();
// Hands the stored state to the back end again (after a back-end switch).
void reapply_mouse_visibility();
