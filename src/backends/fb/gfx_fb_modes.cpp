// The framebuffer back end's choice of a full-screen mode: the smallest zoom
// step that fills noticeably more of the screen, keeping to the shape of the
// largest mode.
#include <cmath>

#include "backends/fb/gfx_fb.h"

FbModeChoice fb_choose_fullscreen_mode(XYPair framesize, const std::vector<int32_t>& modes) {
  std::vector<XYPair> usable;
  for (int32_t code : modes) {
    if (code == 0) break;
    XYPair m{code / 65536, code % 65536};
    // A mode without a width or height holds nothing and has no aspect ratio.
    if (m.x > 0 && m.y > 0) usable.push_back(m);
  }
  FbModeChoice best;
  if (usable.empty()) return best;
  const double reference = double(usable.back().x) / usable.back().y;
  double best_cover = 0.0, best_aspect = 999.0;
  for (const XYPair& m : usable) {
    const double aspect = double(m.x) / m.y;
    for (int32_t z = 1; z <= 4; ++z) {
      const XYPair need{framesize.x * z, framesize.y * z};
      if (m.x < need.x || m.y < need.y) continue;
      if (std::fabs(aspect - reference) > std::fabs(best_aspect - reference) + 0.025) continue;
      const double cover = (double(need.x) * need.y) / (double(m.x) * m.y);
      if (cover >= best_cover + 0.01) {
        best_cover = cover;
        best_aspect = aspect;
        best.found = true;
        best.zoom = z;
        best.size = m;
      }
    }
  }
  if (best.found)
    best.offset = XYPair{(best.size.x - framesize.x * best.zoom) / 2,
                         (best.size.y - framesize.y * best.zoom) / 2};
  return best;
}
