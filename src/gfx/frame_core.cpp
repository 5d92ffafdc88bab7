// Frame records: construction, views, reference counting, freeing and the
// description used in logs.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/frame_core_state.h"
#include "gfx/frame_links.h"
#include "gfx/frame_util.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

namespace frame_core_state {
// Creates, shares and frees Frame records, and looks them up by frameid. An array is one block
// whose element 0 carries the length used to free it; its pixels or Surfaces hang off each record.
// Views own no pixels of their own but hold a reference to their base. Releasing goes through
// frame_unload, which counts down and then either hands a cached array to the sprite cache, drops
// a view's references, or passes the array to frame_freemem. live_records follows the number of
// records in existence, so blocks must come from new_records and go through free_records.
std::atomic<int64_t> live_records{0};
}
using frame_core_state::live_records;

namespace {

// n zero-initialised records in one block, freed by free_records.
Frame* new_records(int32_t n) {
  Frame* block = new (std::nothrow) Frame[n];
  if (block) live_records += n;
  return block;
}

void free_records(Frame* block) {
  // A record abandoned before its arraylen was set, such as a view whose Surface view failed,
  // counts as one.
  live_records -= block->arraylen > 0 ? block->arraylen : 1;
  delete[] block;
}

uint8_t* new_pixels(size_t n, bool clr) {
  void* p = clr ? std::calloc(n, 1) : std::malloc(n);
  return static_cast<uint8_t*>(p);
}

std::string hex_of(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}

}  // namespace

int32_t frame_color_word(const RGBcolor& c) {
  uint32_t word;
  // Copying the bytes gives the colour as the 32-bit word it is in memory, without reading the
  // struct through a pointer of another type.
  std::memcpy(&word, &c, sizeof word);
  return static_cast<int32_t>(word);
}

uint8_t* frame_alloc_pixels(size_t n, bool clr) { return new_pixels(n, clr); }

Frame* frame_new_records(int32_t n) { return new_records(n); }

void frame_free_pixels(Frame* first) {
  // The length is read from element 0, so this must run while the block still exists. Null planes
  // are harmless to free, which lets partly built arrays come through here.
  for (int32_t i = 0; i < first->arraylen; ++i) {
    Frame& e = first[i];
    std::free(e.image);
    std::free(e.mask);
    e.image = e.mask = nullptr;
    if (e.surf) gfx_surfaceDestroy(&e.surf);
  }
}


Frame* frame_new(int32_t w, int32_t h, int32_t frames, bool clr, bool wantmask,
                 bool with_surface32, bool no_alloc) {
  if (w < 1 || h < 1 || frames < 1) {
    debug_at_level(errShowBug, "frame_new: bad size " + std::to_string(w) + "*" +
                                   std::to_string(h) + "*" + std::to_string(frames));
    return nullptr;
  }
  if (wantmask && with_surface32) {
    debug_at_level(errShowBug, "frame_new: mask and backing surface mututally exclusive");
    // The Surface wins: the frames are still made, but without masks.
    wantmask = false;
  }
  Frame* ret = new_records(frames);
  if (!ret) {
    debug_at_level(errShowError, "Could not create sprite frames, no memory");
    return nullptr;
  }
  // Widening before the multiplication keeps large sizes from overflowing 32 bits.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (int32_t i = 0; i < frames; ++i) {
    Frame& f = ret[i];
    f.w = w;
    f.h = h;
    f.pitch = w;
    f.defpal = -1;
    f.refcount = 1;
    f.arraylen = frames;
    f.frameid = i;
    if (i > 0) f.flags |= FRAME_ARRAYELEM;
    if (no_alloc) continue;
    if (with_surface32) {
      if (gfx_surfaceCreate(w, h, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &f.surf) != 0 || !f.surf) {
        f.surf = nullptr;
        // Element 0 already has the full arraylen, and records not yet reached hold null pointers,
        // so freeing the whole array works from any step of the loop.
        frame_freemem(ret);
        return nullptr;
      }
      if (clr) gfx_surfaceFill(frame_color_word(draw_palette[0]), nullptr, f.surf);
    } else {
      f.image = new_pixels(bytes, clr);
      if (wantmask && f.image) f.mask = new_pixels(bytes, clr);
      if (!f.image || (wantmask && !f.mask)) {
        debug_at_level(errShowError, "Could not allocate sprite frames/surfaces");
        frame_freemem(ret);
        return nullptr;
      }
    }
  }
  return ret;
}

Frame* frame_new_view(Frame* src, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!src) return nullptr;
  // Cutting off the part left of the source shrinks the width by the same amount: x = -5, w = 20
  // becomes x = 0, w = 15, and a source 10 wide then limits it to 10.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  int32_t vw = std::max(0, std::min(w, src->w - x));
  int32_t vh = std::max(0, std::min(h, src->h - y));
  if (vw == 0 || vh == 0 || x >= src->w || y >= src->h) {
    // An empty view points at the start of the source rather than past it.
    vw = vh = 0;
    x = y = 0;
  }
  Frame* view = new_records(1);
  if (!view) {
    debug_at_level(errShowError, "Could not create sprite view, no memory");
    return nullptr;
  }
  view->w = vw;
  view->h = vh;
  view->pitch = src->pitch;
  // The pitch stays that of the source, so this offset and later row steps are in the source's
  // layout.
  const size_t at = static_cast<size_t>(y) * src->pitch + x;
  if (src->image) view->image = src->image + at;
  if (src->mask) view->mask = src->mask + at;
  if (src->surf && gfx_surfaceCreateView(src->surf, x, y, vw, vh, &view->surf) != 0) {
    free_records(view);
    return nullptr;
  }
  view->flags = FRAME_ISVIEW;
  view->refcount = 1;
  view->arraylen = 1;
  view->defpal = -1;
  view->frameid = 0;
  // A view of a view refers to the underlying Frame directly, so chains of views never form. The
  // reference is taken last, after the steps that can fail.
  view->base = frame_reference(src->flags & FRAME_ISVIEW ? src->base : src);
  return view;
}

Frame* frame_with_surface(Surface* surf) {
  if (!surf) return nullptr;
  Frame* f = new_records(1);
  if (!f) {
    debug_at_level(errShowError, "Could not create sprite frames, no memory");
    return nullptr;
  }
  f->refcount = 1;
  f->arraylen = 1;
  f->frameid = 0;
  f->defpal = -1;
  // The Frame takes its own reference; the caller keeps, and must still release, the one it passed
  // in.
  f->surf = gfx_surfaceReference(surf);
  f->w = surf->width;
  f->h = surf->height;
  f->pitch = surf->pitch;
  return f;
}

Frame* frame_reference(Frame* f) {
  if (f && f->refcount != FRAME_NOT_COUNTED) f->refcount++;
  return f;
}

void frame_unload(Frame** var) {
  if (!var || !*var) return;
  Frame* f = *var;
  *var = nullptr;
  if (f->refcount == FRAME_FREED_MARK) {
    debug(frame_describe(f) + " already freed!");
    return;
  }
  // Uncounted Frames are never freed from here, though the caller's pointer has been nulled all
  // the same.
  if (f->refcount == FRAME_NOT_COUNTED) return;
  f->refcount--;
  if (f->refcount < 0) {
    debug_at_level(errBug, frame_describe(f) + " has refcount " + std::to_string(f->refcount));
    return;
  }
  // The sprite cache keeps a reference of its own to a cached array.
  if (f->refcount != ((f->flags & FRAME_CACHED) ? 1 : 0)) return;
  frame_forget_clip(f);
  if (f->flags & FRAME_ARRAYELEM) {
    debug("arrayelem with refcount = " + std::to_string(f->refcount));
    return;
  }
  if (f->flags & FRAME_ISVIEW) {
    if (f->surf) gfx_surfaceDestroy(&f->surf);
    // The base may be freed by this call if the view was its last holder.
    frame_unload(&f->base);
    free_records(f);
    return;
  }
  // References belong on element 0 alone, so the others should still have the count of 1 that
  // frame_new gave them.
  for (int32_t i = 1; i < f->arraylen; ++i)
    if (f[i].refcount != 1) debug(frame_describe(&f[i]) + " array elem freed with bad refcount");
  if (f->flags & FRAME_CACHED) {
    // The pixels are not freed here; the cache entry takes over the array.
    sprite_to_unused_list(f->cacheentry);
    return;
  }
  frame_freemem(f);
}

void frame_assign(Frame** var, Frame* f) {
  if (!var) return;
  // The old Frame is released first, so f needs a reference separate from the one var held. That
  // reference now belongs to var.
  frame_unload(var);
  *var = f;
}

void frame_freemem(Frame* f) {
  if (!f) return;
  if (f->flags & FRAME_ARRAYELEM) {
    debug("can't free arrayelem!");
    return;
  }
  if (f->flags & FRAME_ISVIEW) {
    // A view's pixels belong to its base: only its own references go.
    if (f->surf) gfx_surfaceDestroy(&f->surf);
    frame_unload(&f->base);
    f->refcount = FRAME_FREED_MARK;
    free_records(f);
    return;
  }
  frame_free_pixels(f);
  for (int32_t i = 0; i < f->arraylen; ++i) f[i].refcount = FRAME_FREED_MARK;
  if (f->sprset) {
    spriteset_free(f->sprset);
    f->sprset = nullptr;
  }
  // The block goes last, since the steps above still read arraylen and sprset from it.
  free_records(f);
}

std::string frame_describe(Frame* f) {
  if (!f) return "'(null)'";
  auto bit = [f](int32_t flag) { return (f->flags & flag) ? "1" : "0"; };
  std::string s = "'(0x" + hex_of(f) + ") " + std::to_string(f->arraylen) + "*" +
                  std::to_string(f->w) + "*" + std::to_string(f->h) + " offset=" +
                  std::to_string(f->offset.x) + "," + std::to_string(f->offset.y) + " img=0x" +
                  hex_of(f->image) + " msk=0x" + hex_of(f->mask) + " pitch=" +
                  std::to_string(f->pitch) + " cached=" + bit(FRAME_CACHED) +
                  " aelem=" + bit(FRAME_ARRAYELEM) + " view=" + bit(FRAME_ISVIEW) + " base=0x" +
                  hex_of(f->base) + " refc=" + std::to_string(f->refcount) + "' ";
  if (f->sprset) s += spriteset_describe(f->sprset);
  return s;
}

int32_t frameid_to_frame_index(Frame* frames, int32_t frameid, bool exact) {
  // With ids sorted, nothing can match an id below the first one.
  if (!frames || frames->arraylen < 1 || frameid < frames[0].frameid) return -1;
  int32_t below = -1;
  for (int32_t i = 0; i < frames->arraylen; ++i) {
    if (frames[i].frameid == frameid) return i;
    if (frames[i].frameid < frameid) below = i;
  }
  if (exact || below < 0) return -1;
  // With ids 0, 1, 100, 101, asking for 105 gives index 3, as 101 and 105 are both in group 1.
  // Asking for 250 gives -1, because the nearest lower id, 101, is not in group 2.
  return frames[below].frameid / 100 == frameid / 100 ? below : -1;
}

void unload_sprite_and_pal(GraphicPair& pair) {
  frame_unload(&pair.sprite);
  palette16_unload(&pair.pal);
}

