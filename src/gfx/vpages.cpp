// The video page table and the Frame operations that add and remove pages.
#include "gfx/vpages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"

std::vector<Frame*> vpages;

Frame* vpage_frame(int32_t page) {
  if (page < 0 || static_cast<size_t>(page) >= vpages.size()) return nullptr;
  return vpages[page];
}

bool vpage_exists(int32_t page) { return vpage_frame(page) != nullptr; }

int32_t register_page(Frame* f) {
  frame_reference(f);   // leaves a not-counted Frame alone
  for (size_t i = 0; i < vpages.size(); ++i) {
    if (!vpages[i]) {
      vpages[i] = f;
      return static_cast<int32_t>(i);
    }
  }
  vpages.push_back(f);
  return static_cast<int32_t>(vpages.size() - 1);
}

void free_page(int32_t page) {
  if (!vpage_exists(page)) {
    debug_at_level(errShowBug, "Tried to free unallocated/invalid page " + std::to_string(page));
    return;
  }
  frame_unload(&vpages[page]);
  // A presentation of this page that frame skipping postponed must not be
  // made later: the slot may be empty or hold another page by then.
  if (pending_vispage == page) pending_vispage = -1;
}

namespace {

// Half the spare room, to the nearest pixel with halves to the even one, so
// that a page one pixel wider than the view keeps the view at the left edge.
int32_t centred_offset(int32_t page_size, int32_t view_size) {
  return static_cast<int32_t>(std::nearbyint((page_size - view_size) / 2.0));
}

}  // namespace

XYPair compat_page_origin() {
  const Frame* page = vpage_frame(vpage);
  if (!page) return {};
  // A page smaller than the view is clipped to it, from its own origin.
  return {std::max(0, centred_offset(page->w, 320)), std::max(0, centred_offset(page->h, 200))};
}

Frame* compat_page_view() {
  Frame* page = vpage_frame(vpage);
  if (!page) return nullptr;
  const XYPair at = compat_page_origin();
  return frame_new_view(page, at.x, at.y, 320, 200);
}

int32_t compat_page_new() {
  Frame* view = compat_page_view();
  int32_t page = register_page(view);
  frame_unload(&view);   // the page slot holds the only reference
  return page;
}

int32_t duplicate_page(int32_t page) {
  Frame* src = vpage_frame(page);
  if (!src) {
    // Nothing to copy; asking for it is the caller's mistake.
    debug_at_level(errShowBug, "duplicate_page: no page " + std::to_string(page));
    return -1;
  }
  Frame* copy = nullptr;
  if (src->surf) {
    Surface* surf = surface_duplicate(src->surf);
    copy = frame_with_surface(surf);
    gfx_surfaceDestroy(&surf);   // the Frame holds its own reference
    if (copy) copy->offset = src->offset;
  } else {
    copy = frame_duplicate(src);
  }
  if (!copy) return -1;
  copy->flags |= FRAME_NOCONVERT;
  int32_t ret = register_page(copy);
  frame_unload(&copy);
  return ret;
}
