// The per-thread clip rectangle. The record lives in a thread-local slot, as
// mode_setup arranges; each thread's record is owned by a thread_local holder
// so that it goes away with its thread (the slot itself has no destructor).
#include "gfx/clip.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "core/errors.h"
#include "core/needs_menus.h"
#include "core/os.h"
#include "gfx/frame.h"
#include "gfx/frame_util.h"

namespace {

std::atomic<int> clip_slot{-1};
std::mutex clip_slot_lock;   // only for making the slot on demand

int current_slot() {
  int slot = clip_slot.load();
  if (slot >= 0) return slot;
  std::lock_guard<std::mutex> hold(clip_slot_lock);
  if (clip_slot.load() < 0) clip_slot = tls_new();
  return clip_slot.load();
}

// Owns the calling thread's record. Frames freed by static destructors after
// the thread's own destructors ran must not reach a freed record, hence the
// slot is cleared and a plain flag (never destroyed) remembers it.
struct ThreadRecordOwner {
  ClipState* rec = nullptr;
  ~ThreadRecordOwner();
};
thread_local ThreadRecordOwner owner;
thread_local bool owner_gone = false;

ThreadRecordOwner::~ThreadRecordOwner() {
  const int slot = clip_slot.load();
  if (slot >= 0 && tls_get(slot) == rec) tls_set(slot, nullptr);
  delete rec;
  rec = nullptr;
  owner_gone = true;
}

ClipState& thread_clip_record() {
  if (owner_gone) {
    static ClipState after_exit;   // drawing during thread shutdown
    return after_exit;
  }
  const int slot = current_slot();
  auto* rec = slot >= 0 ? static_cast<ClipState*>(tls_get(slot)) : owner.rec;
  if (!rec) {
    // Also how a thread gets a fresh record after the slot was remade.
    delete owner.rec;
    owner.rec = rec = new ClipState;
    if (slot >= 0) tls_set(slot, rec);
  }
  return *rec;
}

void reset_to_whole(ClipState& cs, Frame* fr) {
  cs.frame = fr;
  cs.clipl = 0;
  cs.clipt = 0;
  cs.clipr = fr ? fr->w - 1 : -1;
  cs.clipb = fr ? fr->h - 1 : -1;
}

// clipr and clipb may end at -1: a range lying wholly left of (or above) the
// Frame stays empty rather than becoming its first column (row).
void clamp_to_frame(ClipState& cs) {
  const int32_t w = cs.frame->w;
  const int32_t h = cs.frame->h;
  cs.clipl = std::clamp(cs.clipl, 0, w);
  cs.clipt = std::clamp(cs.clipt, 0, h);
  cs.clipr = std::min(std::max(cs.clipr, -1), w - 1);
  cs.clipb = std::min(std::max(cs.clipb, -1), h - 1);
}

}  // namespace

ClipState& get_clip_state(Frame* fr) {
  ClipState& cs = thread_clip_record();
  if (fr && cs.frame != fr) reset_to_whole(cs, fr);
  return cs;
}

void setclip(int32_t l, int32_t t, int32_t r, int32_t b, Frame* fr) {
  ClipState& cs = thread_clip_record();
  if (fr) {
    cs.frame = fr;
  } else if (!cs.frame) {
    showbug("Trying to setclip with no Frame");
    return;
  }
  cs.clipl = l;
  cs.clipt = t;
  cs.clipr = r;
  cs.clipb = b;
  clamp_to_frame(cs);
}

bool shrinkclip(int32_t l, int32_t t, int32_t r, int32_t b, Frame* fr) {
  ClipState& cs = thread_clip_record();
  if (!fr) {
    if (!cs.frame) {
      debug_at_level(errShowBug, "SHRINKCLIP: Trying to shrinkclip with no Frame");
      return false;
    }
  } else if (cs.frame != fr) {
    reset_to_whole(cs, fr);
  }
  cs.clipl = std::max(l, cs.clipl);
  cs.clipt = std::max(t, cs.clipt);
  cs.clipr = std::min(r, cs.clipr);
  cs.clipb = std::min(b, cs.clipb);
  clamp_to_frame(cs);
  return cs.clipr >= cs.clipl && cs.clipb >= cs.clipt;
}

void clip_rect_to_frame(Frame* fr, RectType& rect, int32_t& skipx, int32_t& skipy) {
  skipx = 0;
  skipy = 0;
  if (!fr) {
    rect.wide = rect.high = 0;
    return;
  }
  const ClipState& cs = get_clip_state(fr);
  rect.wide = resolve_rel_coord(rect.wide, fr->w, 0);
  rect.high = resolve_rel_coord(rect.high, fr->h, 0);
  rect.x = resolve_rel_coord(rect.x, fr->w, rect.wide);
  rect.y = resolve_rel_coord(rect.y, fr->h, rect.high);
  if (rect.wide < 0) {
    rect.x += rect.wide + 1;
    rect.wide = -rect.wide;
  }
  if (rect.high < 0) {
    rect.y += rect.high + 1;
    rect.high = -rect.high;
  }
  // 64-bit edges: a huge rectangle must not wrap around.
  int64_t right = int64_t(rect.x) + rect.wide - 1;
  int64_t bottom = int64_t(rect.y) + rect.high - 1;
  right = std::min<int64_t>(right, cs.clipr);
  bottom = std::min<int64_t>(bottom, cs.clipb);
  if (rect.x < cs.clipl) {
    skipx = cs.clipl - rect.x;
    rect.x = cs.clipl;
  }
  if (rect.y < cs.clipt) {
    skipy = cs.clipt - rect.y;
    rect.y = cs.clipt;
  }
  rect.wide = int32_t(std::max<int64_t>(0, right - rect.x + 1));
  rect.high = int32_t(std::max<int64_t>(0, bottom - rect.y + 1));
}

RectType corners_to_rect(XYPair p1, XYPair p2) {
  RectType r;
  r.x = std::min(p1.x, p2.x);
  r.y = std::min(p1.y, p2.y);
  r.wide = std::abs(p1.x - p2.x);
  r.high = std::abs(p1.y - p2.y);
  return r;
}

void clip_slot_create() {
  std::lock_guard<std::mutex> hold(clip_slot_lock);
  if (clip_slot.load() < 0) clip_slot = tls_new();
}

void clip_slot_free() {
  std::lock_guard<std::mutex> hold(clip_slot_lock);
  tls_free(clip_slot.load());
  clip_slot = -1;
}

void frame_forget_clip(Frame* f) {
  if (owner_gone || !owner.rec) return;   // this thread never clipped
  ClipState& cs = thread_clip_record();
  if (cs.frame == f) cs.frame = nullptr;
}
