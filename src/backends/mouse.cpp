// The per-tick mouse update and the cursor-visibility state.
#include "backends/mouse.h"

#include <chrono>
#include <cmath>
#include <string>

#include "backends/input_update.h"
#include "backends/mouse_state.h"
#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"

MouseReconfineState mouse_reconfine;

namespace mouse_state {

MouseInfo mouse;
int32_t prev_wheel = 0;
// The back end's focus flag at the last tick without a button down.
int32_t focus_when_released = -1;
int32_t cursor_visibility = -2;

}  // namespace mouse_state

using namespace mouse_state;

namespace {

constexpr int kMouseButtons = 16;

// A window-state field is read only when the back end's record reaches it.
int32_t window_field(const WindowState* ws, int field, int32_t value) {
  return ws != nullptr && ws->structsize >= field ? value : 0;
}

int rounded_distance(int32_t dx, int32_t dy) {
  return static_cast<int>(std::lround(std::sqrt(double(dx) * dx + double(dy) * dy)));
}

void track_drag() {
  if (mouse.dragging != 0) {
    if (mouse.clicks & mouse.dragging)
      mouse.dragging = 0;   // pressed anew: that is a new click, not the drag
    else if (mouse.buttons & mouse.dragging)
      mouse.drag_dist += mouse.movedist;
    else
      mouse.dragging = 0;
  }
  if (mouse.dragging == 0) {
    bool pressed = false;
    for (int n = 0; n < kMouseButtons; ++n) {
      const int32_t bit = 1 << n;
      if (mouse.clicks & bit) {
        pressed = true;
      } else if (mouse.buttons & bit) {
        // Held from an earlier tick: a drag starts where it was pressed.
        mouse.dragging = bit;
        break;
      }
    }
    if (pressed) {
      mouse.clickstart_x = mouse.x;
      mouse.clickstart_y = mouse.y;
    }
    // A drag that just ended keeps its distance through the tick of its
    // release: that is how a release tells a click from the end of a drag.
    if (pressed || mouse.dragging != 0) mouse.drag_dist = 0;
  }
}

void reconfine_on_click() {
  if (mouse.clicks == 0 || !mouse_reconfine.reconfine_on_next_click) return;
  mouse_reconfine.reconfine_on_next_click = false;
  if (!mouse_reconfine.confine_wanted) return;
  if (--mouse_reconfine.free_count == 0)
    mouse_confine_rect(mouse_rect.xmin, mouse_rect.xmax, mouse_rect.ymin, mouse_rect.ymax);
}

// Cursor visibility is one of the slots called without the guard: a back end
// that must serialise it against its polling thread (the framebuffer one)
// takes the guard itself, and would find it taken if we held it here.
void store_visibility(int state) {
  io_setmousevisibility(state);
  cursor_visibility = state;
}

}  // namespace

MouseInfo* readmousestate() { return &mouse; }

void UPDATE_MOUSE_STATE() {
  const auto started = std::chrono::steady_clock::now();
  mouse.lastx = mouse.x;
  mouse.lasty = mouse.y;
  mouse.lastbuttons = mouse.buttons;

  if (io_mousebits)
    GFX_ENTER(io_mousebits(&mouse.x, &mouse.y, &mouse.wheel, &mouse.buttons, &mouse.clicks));
  const WindowState* ws = gfx_getwindowstate ? gfx_getwindowstate() : nullptr;
  // Without a window state the window counts as focused, so that clicks are
  // not swallowed for ever.
  const int32_t focused = ws ? window_field(ws, 1, ws->focused) : -1;
  const int32_t pointer_over = window_field(ws, 5, ws ? ws->mouse_over : 0);

  // The click that gives the window the focus is not seen, nor anything
  // until all buttons are up again.
  if (mouse.buttons == 0) {
    focus_when_released = focused;
  } else if (focus_when_released == 0) {
    mouse.buttons = 0;
    mouse.clicks = 0;
    mouse.lastbuttons = 0;
  }

  mouse.release = mouse.lastbuttons & ~mouse.buttons & ((1 << kMouseButtons) - 1);
  mouse.left_click_age = ((mouse.buttons | mouse.release) & 1) ? mouse.left_click_age + 1 : 0;

  mouse.wheel = -mouse.wheel;
  mouse.wheel_delta = mouse.wheel - prev_wheel;
  mouse.wheel_clicks = mouse.wheel / 120 - prev_wheel / 120;
  prev_wheel = mouse.wheel;

  mouse.moved = (mouse.x != mouse.lastx || mouse.y != mouse.lasty) ? -1 : 0;
  mouse.movedist = rounded_distance(mouse.x - mouse.lastx, mouse.y - mouse.lasty);
  mouse.active = (pointer_over != 0 && focused != 0) ? -1 : 0;

  track_drag();
  reconfine_on_click();

  if (logslow) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    if (ms > 5)
      debugline("UPDATE_MOUSE_STATE(" + std::to_string(mouse.clicks) + ") took " +
                std::to_string(static_cast<int>(ms)) + "ms");
  }
}

int getcursorvisibility() { return cursor_visibility; }

void setcursorvisibility(int state) {
  if (state != -1 && state != 0 && state != -2) {
    showbug("Bad setcursorvisibility(" + std::to_string(state) + ") call");
    return;
  }
  store_visibility(state);
}

void show_cursor_now() { store_visibility(-1); }
void hide_cursor_now() { store_visibility(0); }
void defaultcursorstate() { store_visibility(-2); }

void reapply_mouse_visibility() { io_setmousevisibility(cursor_visibility); }
