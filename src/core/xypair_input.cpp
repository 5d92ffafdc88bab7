// Moving a pair by the direction controls and a mouse drag, for editors.
#include "core/needs_backends.h"
#include "core/xypair.h"

namespace {
// The direction controls (key codes resolved through the key bindings).
constexpr int kUp = -2, kDown = -3, kLeft = -4, kRight = -5;
// Repeat times in ms: single pixels repeat slower, so that one can be hit.
constexpr int kSingleStepRepeat = 90, kStepRepeat = 55;
}  // namespace

bool xypair_nudge_by_input(XYPair& pair, int step, int mouse_buttons) {
  const XYPair before = pair;
  const int rate = step == 1 ? kSingleStepRepeat : kStepRepeat;
  if (sluggish_keyval(kLeft, rate)) pair.x -= step;
  if (sluggish_keyval(kRight, rate)) pair.x += step;
  if (sluggish_keyval(kUp, rate)) pair.y -= step;
  if (sluggish_keyval(kDown, rate)) pair.y += step;
  const MouseInfo* mouse = readmousestate();
  if (mouse && (mouse->buttons & mouse_buttons)) {
    pair.x += mouse->x - mouse->lastx;
    pair.y += mouse->y - mouse->lasty;
  }
  return pair != before;
}
