// New video pages of the game resolution.
#include <string>

#include "backends/resolution.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "gfx/frame.h"

XYPair resolution{320, 200};
int32_t vpage_bitdepth = 8;

XYPair get_resolution() { return resolution; }

int allocatepage(int width, int height, int bitdepth) {
  if (width < 0) width = resolution.w;
  if (height < 0) height = resolution.h;
  if (bitdepth < 0) bitdepth = vpage_bitdepth;
  if (bitdepth != 8 && bitdepth != 32) {
    showbug("allocatepage: Bad bitdepth " + std::to_string(bitdepth));
    bitdepth = 8;
  }
  Frame* f = frame_new(width, height, 1, true, false, bitdepth == 32);
  // A failed frame_new has been reported. Registering null would hand out
  // a number whose slot stays free, so the next allocation would get the
  // same number; -1 names no page instead.
  if (!f) return -1;
  int page = register_page(f);
  frame_unload(&f);   // the page table holds the only reference
  return page;
}
