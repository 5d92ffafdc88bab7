// Milliseconds per sprite-animation tick.
#include <algorithm>

#include "core/needs_backends.h"

namespace {
int animation_ms = 55;
}  // namespace

// Out-of-range values move to the nearer bound: 0 gives 5, 1000 gives 200.
void set_animation_framerate(int ms) { animation_ms = std::clamp(ms, 5, 200); }
int get_animation_framerate() { return animation_ms; }
