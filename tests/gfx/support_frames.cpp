/*
 * Builds the small frames and surfaces that graphics tests draw on, and compares the counts of
 * live objects with those taken when a LiveObjects was made.
 */
#include "gfx/support_frames.h"
#include "support/gfx_state_hooks.h"

#include <gtest/gtest.h>

namespace gfx_test {

Frame* numbered_frame(int w, int h, bool mask) {
  Frame* f = frame_new(w, h, 1, true, mask);
  // Values stay distinct and non-zero up to 16 wide and 15 high; (15, 15) gives 256, which wraps
  // to 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px(f, x, y) = uint8_t(1 + x + 16 * y);
  return f;
}

Frame* filled_frame(int w, int h, int colour, bool mask) {
  Frame* f = frame_new(w, h, 1, true, mask);
  frame_fill(f, colour);
  return f;
}

Surface* new_surface(int w, int h, int format) {
  Surface* s = nullptr;
  gfx_surfaceCreate(w, h, format, SURFACE_USAGE_GRAPHICS, &s);
  return s;
}

LiveObjects::LiveObjects()
    : frames_(live_frame_record_count()), surfaces_(live_surface_count()) {}

void LiveObjects::expect_unchanged() const {
  EXPECT_EQ(live_frame_record_count(), frames_) << "a Frame was left alive";
  EXPECT_EQ(live_surface_count(), surfaces_) << "a Surface was left alive";
}

}  // namespace gfx_test
