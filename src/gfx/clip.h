// The clip rectangle of drawing: one per thread, so a thread that draws into
// a Frame of its own never disturbs the main thread's clipping. Every blit
// and primitive starts by fetching it for its destination.
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"
#include "core/needs_menus.h"   // RectType
#include "core/xypair.h"

struct ClipState {
  Frame* frame = nullptr;   // the Frame the rectangle belongs to (not counted)
  int32_t clipl = 0;        // leftmost drawable pixel
  int32_t clipt = 0;        // topmost
  int32_t clipr = 0;        // rightmost, inclusive
  int32_t clipb = 0;        // bottommost, inclusive
};

// The calling thread's clip record, created on first use. When fr is given
// and the record belongs to another Frame, it is given to fr and reset to the
// whole of fr. With no Frame the record is returned as it is (callers copy it
// to save and restore it).
ClipState& get_clip_state(Frame* fr = nullptr);

// Sets the thread's rectangle for fr, or for the Frame already recorded when
// fr is null. Bounds are clamped: clipl to 0..w, clipt to 0..h, clipr to
// 0..w-1, clipb to 0..h-1 (so l = w leaves nothing drawable).
void setclip(int32_t l = 0, int32_t t = 0, int32_t r = 999999, int32_t b = 999999,
             Frame* fr = nullptr);
// Intersects the rectangle with (l, t, r, b); true when something is left.
bool shrinkclip(int32_t l, int32_t t, int32_t r, int32_t b, Frame* fr = nullptr);

// Prepares rect (x, y, wide, high; relative codes allowed) for filling fr:
// resolves it, turns negative sizes into positive ones extending left or up,
// and cuts it to the clip rectangle; what was cut from the left and top goes
// into skipx and skipy. A result with wide or high below 1 draws nothing.
void clip_rect_to_frame(Frame* fr, RectType& rect, int32_t& skipx, int32_t& skipy);

// The rectangle spanned by two corners (w = |x1 - x2|, no + 1).
RectType corners_to_rect(XYPair p1, XYPair p2);

// The thread-local slot that holds the records: mode_setup makes it,
// mode_teardown frees it. Drawing before mode_setup makes it on demand.
void clip_slot_create();
void clip_slot_free();
