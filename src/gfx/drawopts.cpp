/*
 * Defines the shared draw defaults and dither mode, and resets option records.
 */
#include "gfx/drawopts.h"

DrawOptions def_drawoptions;
int32_t dither_mode = 0;

void DrawOptions_constructor(DrawOptions& opts, int32_t scale) {
  opts = DrawOptions{};
  opts.scale = scale;
}
