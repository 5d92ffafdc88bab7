// Frames and Surfaces for the graphics tests: holders that release them at
// the end of a scope, small made-up pictures, and a check that a test left no
// Frame or Surface alive.
#pragma once
#include <cstdint>

#include "core/needs_backends.h"
#include "gfx/frame.h"
#include "gfx/surface.h"

namespace gfx_test {

// Holds one Frame reference for the length of a test.
struct FrameRef {
  Frame* f = nullptr;
  explicit FrameRef(Frame* fr) : f(fr) {}
  ~FrameRef() { frame_unload(&f); }
  FrameRef(const FrameRef&) = delete;
  FrameRef& operator=(const FrameRef&) = delete;
  Frame* operator->() const { return f; }
  operator Frame*() const { return f; }
};

// Holds one Surface for the length of a test.
struct SurfRef {
  Surface* s = nullptr;
  explicit SurfRef(Surface* surf) : s(surf) {}
  ~SurfRef() { gfx_surfaceDestroy(&s); }
  SurfRef(const SurfRef&) = delete;
  SurfRef& operator=(const SurfRef&) = delete;
  Surface* operator->() const { return s; }
  operator Surface*() const { return s; }
};

// The pixel and the mask byte at (x, y) of a Frame.
inline uint8_t& px(Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }
inline uint8_t& mk(Frame* f, int x, int y) { return f->mask[y * f->pitch + x]; }

// A cleared w x h Frame (with a mask when asked) whose pixel (x, y) is
// 1 + x + 16 * y (never 0).
Frame* numbered_frame(int w, int h, bool mask = false);
// A cleared Frame filled with one index (its mask, if any, all 0).
Frame* filled_frame(int w, int h, int colour, bool mask = false);
// A new graphics Surface of w x h in format (SURFACE_8BIT, SURFACE_32BIT).
Surface* new_surface(int w, int h, int format);

// The live Frame records and Surfaces when it was made; expect_unchanged()
// adds a test failure for each count that moved since.
class LiveObjects {
 public:
  LiveObjects();
  void expect_unchanged() const;

 private:
  int64_t frames_;
  int surfaces_;
};

}  // namespace gfx_test
