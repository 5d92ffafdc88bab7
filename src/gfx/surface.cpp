// Software Surfaces: creation, views, destruction and the live-Surface
// registry. The registry does not own the Surfaces; it lets dump_surfaces
// and tests see which are alive.
#include "gfx/surface.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/frame.h"
#include "gfx/surface_state.h"

namespace surface_state {

Registry registry;

}  // namespace surface_state

using surface_state::registry;

namespace {

// 32-bit Surfaces must stay below this many pixels; the same bound keeps the
// byte count of any Surface within a signed 32-bit pitch arithmetic.
constexpr int64_t kMaxPixels = (int64_t{1} << 29) - 1;

bool registry_gone = false;

}  // namespace

surface_state::Registry::~Registry() { registry_gone = true; }

namespace {

void registry_add(Surface* surf) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.where[surf] = registry.list.insert(registry.list.end(), surf);
  registry.count++;
}

void registry_remove(Surface* surf) {
  if (registry_gone) return;   // a Surface released by another object's destructor at exit
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.where.find(surf);
  if (it == registry.where.end()) return;
  registry.list.erase(it->second);
  registry.where.erase(it);
  registry.count--;
}

std::string surface_describe(const Surface* surf) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Surface %p %d*%d", static_cast<const void*>(surf), surf->width,
                surf->height);
  return buf;
}

// A new Surface's size, layout and kind, with its one reference.
void set_header(Surface* s, int32_t width, int32_t height, int32_t pitch, bool isview,
                int32_t format, int32_t usage) {
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  s->refcount = 1;
  s->isview = isview ? 1 : 0;
  s->format = format;
  s->usage = usage;
}

}  // namespace

int surfaceCreate_SW(int32_t width, int32_t height, int32_t format, int32_t usage,
                     Surface** out) {
  if (!out) {
    debug_at_level(errShowBug, "surfaceCreate_SW: NULL out ptr");
    return -1;
  }
  if (width < 0 || height < 0) {
    debug_at_level(errShowBug, "surfaceCreate_SW: bad size " + std::to_string(width) + "*" +
                                   std::to_string(height));
    return -1;
  }
  int64_t npixels = int64_t{width} * height;
  size_t elem = format == SURFACE_32BIT ? 4 : 1;
  void* pixels = nullptr;
  Surface* surf = nullptr;
  if (npixels <= kMaxPixels) {
    // One element at least, so that an empty Surface still has a buffer.
    pixels = std::calloc(npixels > 0 ? static_cast<size_t>(npixels) : 1, elem);
    if (pixels) surf = new (std::nothrow) Surface;
  }
  if (!surf) {
    std::free(pixels);
    debug_at_level(errShowError, "surfaceCreate_SW: out of memory for a " + std::to_string(width) +
                                     "*" + std::to_string(height) + " Surface");
    return -1;
  }
  set_header(surf, width, height, width, false, format, usage);
  surf->pixels = pixels;
  registry_add(surf);
  *out = surf;
  return 0;
}

int surfaceCreateView_SW(Surface* src, int32_t x, int32_t y, int32_t width, int32_t height,
                         Surface** out) {
  if (!out) {
    debug_at_level(errShowBug, "surfaceCreateView_SW: NULL out ptr");
    return -1;
  }
  if (!src) {
    debug_at_level(errShowBug, "surfaceCreateView_SW: NULL src");
    *out = nullptr;
    return -1;
  }
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  // A start beyond the base leaves an empty view at the base's edge, so that
  // the pixel pointer never leaves the base's buffer.
  x = std::min(x, src->width);
  y = std::min(y, src->height);
  Surface* view = new Surface;
  set_header(view, std::max(0, std::min(width, src->width - x)),
             std::max(0, std::min(height, src->height - y)), src->pitch, true, src->format,
             src->usage);
  view->base_surf = src;
  src->refcount++;
  int64_t offset = x + int64_t{y} * src->pitch;
  if (view->width == 0 || view->height == 0) offset = 0;   // never points past the base
  if (src->format == SURFACE_32BIT) {
    view->pixels = src->pixels32() + offset;
  } else {
    view->pixels = src->pixels8() + offset;
    if (src->mask) view->mask = src->mask + offset;
  }
  registry_add(view);
  *out = view;
  return 0;
}

int surfaceCreatePixelsView(void* pixels, int32_t width, int32_t height, int32_t pitch,
                            int32_t format, Surface** out) {
  if (!out) {
    debug_at_level(errShowBug, "surfaceCreatePixelsView: NULL out ptr");
    return -1;
  }
  Surface* surf = new Surface;
  set_header(surf, width, height, pitch, true, format, SURFACE_USAGE_GRAPHICS);
  surf->pixels = pixels;
  registry_add(surf);
  *out = surf;
  return 0;
}

int surfaceCreateFrameView_SW(Frame* frame, Surface** out) {
  if (!out) {
    debug_at_level(errShowBug, "surfaceCreateFrameView_SW: NULL out ptr");
    return -1;
  }
  if (!frame) {
    debug_at_level(errShowBug, "surfaceCreateFrameView_SW: NULL frame");
    *out = nullptr;
    return -1;
  }
  if (frame->surf) return surfaceCreateView_SW(frame->surf, 0, 0, frame->w, frame->h, out);
  Surface* surf = new Surface;
  set_header(surf, frame->w, frame->h, frame->pitch, true, SURFACE_8BIT, SURFACE_USAGE_FRAMEVIEW);
  surf->base_frame = frame_reference(frame);
  surf->pixels = frame->image;
  surf->mask = frame->mask;
  *out = surf;
  return 0;
}

int surfaceDestroy_SW(Surface** holder) {
  if (!holder) {
    debug_at_level(errShowBug, "surfaceDestroy_SW: NULL in ptr");
    return -1;
  }
  Surface* surf = *holder;
  *holder = nullptr;
  if (!surf) return 0;
  if (surf->refcount == SURFACE_FREED_MARK) {
    debug(surface_describe(surf) + " already freed!");
    return 0;
  }
  int32_t before = surf->refcount--;
  if (before >= 2) return 0;
  surf->refcount = SURFACE_FREED_MARK;
  if (surf->isview) {
    if (surf->base_frame) {
      frame_unload(&surf->base_frame);
    } else if (surf->base_surf) {
      surfaceDestroy_SW(&surf->base_surf);
    }
  } else {
    std::free(surf->pixels);
    std::free(surf->mask);
  }
  registry_remove(surf);
  delete surf;
  return 0;
}

// ---- The registry --------------------------------------------------------------------

// A diagnostic; it walks the list without the lock, as it may be called from
// a crash path where the lock could be held.
int dump_surfaces() {
  int count = registry.count;
  debug_at_level(errInfo, std::to_string(count) + " Surfaces:");
  for (const Surface* s : registry.list) {
    char line[256];
    std::snprintf(line, sizeof line, "%p %d*%d refc=%d view=%d 32bit=%d base_surf=%p base_frame=%p",
                  static_cast<const void*>(s), s->width, s->height, s->refcount, s->isview,
                  s->format == SURFACE_32BIT ? 1 : 0, static_cast<const void*>(s->base_surf),
                  static_cast<const void*>(s->base_frame));
    debug_at_level(errInfo, line);
  }
  return count;
}
