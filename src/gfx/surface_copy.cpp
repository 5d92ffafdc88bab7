// surfaceCopy_SW: the inner loop of all 32-bit drawing. Clipping is done once
// per call; each pair of formats and each option set has its own loop, so
// that per pixel only the key or transparency test remains.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "gfx/drawopts.h"
#include "gfx/colormatch.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

namespace {


// One channel: destination d, source s, weight v (0..256).
template <int Mode>
inline uint8_t blend_channel(uint32_t d, uint32_t s, uint32_t v) {
  if constexpr (Mode == blendAdd) {
    return uint8_t(std::min<uint32_t>(255, d + ((s * v) >> 8)));
  } else if constexpr (Mode == blendMultiply) {
    return uint8_t((d * (256 - v) + ((v * (s * d)) >> 8)) >> 8);
  } else {
    return uint8_t((d * (256 - v) + s * v) >> 8);
  }
}

// Blue, green and red of src blended into dest; dest's alpha stays.
template <int Mode>
inline void blend_into(RGBcolor& dest, RGBcolor src, uint32_t v) {
  dest.b = blend_channel<Mode>(dest.b, src.b, v);
  dest.g = blend_channel<Mode>(dest.g, src.g, v);
  dest.r = blend_channel<Mode>(dest.r, src.r, v);
}

inline uint32_t word_of(RGBcolor c) { return std::bit_cast<uint32_t>(c); }

// The clipped overlap of a copy.
struct CopyArea {
  int sx, sy, dx, dy, w, h;
};

// Where a copy starts in a Surface and the first column and row past its
// area: the whole Surface, or the rectangle (inclusive) cut to the Surface.
void copy_bounds(const SurfaceRect* rect, const Surface* s, int& x, int& y, int& limx, int& limy) {
  x = y = 0;
  limx = s->width;
  limy = s->height;
  if (rect) {
    x = rect->left;
    y = rect->top;
    limx = std::min(s->width - 1, rect->right) + 1;
    limy = std::min(s->height - 1, rect->bottom) + 1;
  }
}

// A start left of or above its Surface moves both starts on by the overhang.
inline void pull_in(int& start, int& other) {
  if (start < 0) {
    other -= start;
    start = 0;
  }
}

// False when nothing overlaps.
bool clip_copy(const SurfaceRect* srcrect, const Surface* src, const SurfaceRect* destrect,
               const Surface* dest, CopyArea& a) {
  int slimx, slimy, dlimx, dlimy;
  copy_bounds(srcrect, src, a.sx, a.sy, slimx, slimy);
  copy_bounds(destrect, dest, a.dx, a.dy, dlimx, dlimy);
  pull_in(a.dx, a.sx);
  pull_in(a.dy, a.sy);
  pull_in(a.sx, a.dx);
  pull_in(a.sy, a.dy);
  a.w = std::min(dlimx - a.dx, slimx - a.sx);
  a.h = std::min(dlimy - a.dy, slimy - a.sy);
  return a.w > 0 && a.h > 0;
}

template <typename T>
inline T* row_of(const Surface* s, int x, int y) {
  return static_cast<T*>(s->pixels) + int64_t(y) * s->pitch + x;
}

// ---- 8 -> 8 -------------------------------------------------------------------------

void copy_8_to_8(const Surface* src, Surface* dest, const CopyArea& a, const Palette16* pal16,
                 bool keyed) {
  for (int y = 0; y < a.h; y++) {
    const uint8_t* s = row_of<uint8_t>(src, a.sx, a.sy + y);
    const uint8_t* m = src->mask ? src->mask + (s - src->pixels8()) : nullptr;
    uint8_t* d = row_of<uint8_t>(dest, a.dx, a.dy + y);
    if (!keyed && !pal16) {
      std::memmove(d, s, a.w);
    } else if (!keyed) {
      for (int x = 0; x < a.w; x++) d[x] = pal16->col[s[x]];
    } else {
      const uint8_t* t = m ? m : s;   // the transparency test: mask, else the value
      for (int x = 0; x < a.w; x++)
        if (t[x]) d[x] = pal16 ? pal16->col[s[x]] : s[x];
    }
  }
}

// ---- 8 -> 32 ------------------------------------------------------------------------

template <int Mode, bool Blend, bool Keyed>
void copy_8_to_32_loop(const Surface* src, Surface* dest, const CopyArea& a, const RGBcolor* pal,
                       uint32_t v) {
  for (int y = 0; y < a.h; y++) {
    const uint8_t* s = row_of<uint8_t>(src, a.sx, a.sy + y);
    const uint8_t* t = src->mask ? src->mask + (s - src->pixels8()) : s;
    RGBcolor* d = row_of<RGBcolor>(dest, a.dx, a.dy + y);
    for (int x = 0; x < a.w; x++) {
      if (Keyed && !t[x]) continue;
      if constexpr (Blend) {
        blend_into<Mode>(d[x], pal[s[x]], v);
      } else {
        d[x] = pal[s[x]];
      }
    }
  }
}

template <int Mode>
void copy_8_to_32_mode(const Surface* src, Surface* dest, const CopyArea& a, const RGBcolor* pal,
                       bool blend, bool keyed, uint32_t v) {
  if (blend) {
    if (keyed) copy_8_to_32_loop<Mode, true, true>(src, dest, a, pal, v);
    else copy_8_to_32_loop<Mode, true, false>(src, dest, a, pal, v);
  } else {
    if (keyed) copy_8_to_32_loop<Mode, false, true>(src, dest, a, pal, v);
    else copy_8_to_32_loop<Mode, false, false>(src, dest, a, pal, v);
  }
}

// ---- 32 -> 32 -------------------------------------------------------------------------

// Skip: 0 none, 1 pixels equal to the key.
template <int Mode, bool Blend, bool Skip>
void copy_32_to_32_loop(const Surface* src, Surface* dest, const CopyArea& a, uint32_t key,
                        uint32_t v) {
  for (int y = 0; y < a.h; y++) {
    const uint32_t* s = row_of<uint32_t>(src, a.sx, a.sy + y);
    uint32_t* d = row_of<uint32_t>(dest, a.dx, a.dy + y);
    for (int x = 0; x < a.w; x++) {
      if (Skip && s[x] == key) continue;
      if constexpr (Blend) {
        RGBcolor dc = std::bit_cast<RGBcolor>(d[x]);
        blend_into<Mode>(dc, std::bit_cast<RGBcolor>(s[x]), v);
        d[x] = std::bit_cast<uint32_t>(dc);
      } else {
        d[x] = s[x];
      }
    }
  }
}

template <int Mode>
void copy_32_to_32_mode(const Surface* src, Surface* dest, const CopyArea& a, uint32_t key,
                        bool blend, bool keyed, uint32_t v) {
  if (blend) {
    // Without a key, blending still leaves fully empty (0) pixels alone.
    copy_32_to_32_loop<Mode, true, true>(src, dest, a, keyed ? key : 0, v);
  } else if (keyed) {
    copy_32_to_32_loop<Mode, false, true>(src, dest, a, key, v);
  } else {
    for (int y = 0; y < a.h; y++)
      std::memmove(row_of<uint32_t>(dest, a.dx, a.dy + y), row_of<uint32_t>(src, a.sx, a.sy + y),
                   size_t(a.w) * 4);
  }
}

// ---- 32 -> 8 ---------------------------------------------------------------------------

template <int Mode, bool Blend>
void copy_32_to_8_loop(const Surface* src, Surface* dest, const CopyArea& a, const RGBcolor* pal,
                       uint32_t v) {
  for (int y = 0; y < a.h; y++) {
    const RGBcolor* s = row_of<RGBcolor>(src, a.sx, a.sy + y);
    uint8_t* d = row_of<uint8_t>(dest, a.dx, a.dy + y);
    for (int x = 0; x < a.w; x++) {
      RGBcolor c = s[x];
      if constexpr (Blend) {
        RGBcolor under = pal[d[x]];
        blend_into<Mode>(under, c, v);
        c = under;   // takes the palette colour's alpha
      }
      d[x] = uint8_t(nearcolor_cached(c.r, c.g, c.b));
    }
  }
}

template <int Mode>
void copy_32_to_8_mode(const Surface* src, Surface* dest, const CopyArea& a, const RGBcolor* pal,
                       bool blend, uint32_t v) {
  if (blend) copy_32_to_8_loop<Mode, true>(src, dest, a, pal, v);
  else copy_32_to_8_loop<Mode, false>(src, dest, a, pal, v);
}

// Calls F<mode> for the blend mode; modes other than add and multiply mix.
template <template <int> class F, typename... Args>
void by_mode(int mode, Args&&... args) {
  if (mode == blendAdd) F<blendAdd>::run(args...);
  else if (mode == blendMultiply) F<blendMultiply>::run(args...);
  else F<blendNormal>::run(args...);
}
template <int M>
struct Run8to32 {
  template <typename... A>
  static void run(A&&... a) { copy_8_to_32_mode<M>(a...); }
};
template <int M>
struct Run32to32 {
  template <typename... A>
  static void run(A&&... a) { copy_32_to_32_mode<M>(a...); }
};
template <int M>
struct Run32to8 {
  template <typename... A>
  static void run(A&&... a) { copy_32_to_8_mode<M>(a...); }
};

}  // namespace

int surfaceCopy_SW(const SurfaceRect* srcrect, Surface* src, const RGBcolor* palette,
                   Palette16* pal16, const SurfaceRect* destrect, Surface* dest,
                   const DrawOptions* opts) {
  if (!src || !dest || !opts) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "surfaceCopy_SW: NULL ptr %p %p %p", static_cast<void*>(src),
                  static_cast<void*>(dest), static_cast<const void*>(opts));
    debug_at_level(errShowBug, msg);
    return -1;
  }
  CopyArea area;
  if (!clip_copy(srcrect, src, destrect, dest, area)) return 0;

  uint32_t v = 256;
  bool blend = false;
  if (opts->with_blending) {
    if (opts->opacity <= 0) return 0;
    // An opacity above 1 would make the destination's weight negative.
    v = std::min<uint32_t>(256, uint32_t(opts->opacity * 256));
    blend = opts->opacity < 1 || opts->blend_mode != blendNormal;
  }
  bool keyed = opts->color_key0;
  bool src32 = src->format == SURFACE_32BIT, dest32 = dest->format == SURFACE_32BIT;

  if (!src32 && !dest32) {
    copy_8_to_8(src, dest, area, pal16, keyed);
  } else if (!src32) {
    if (!palette) {
      debug_at_level(errShowBug, "surfaceCopy_SW: NULL palette");
      return -1;
    }
    const RGBcolor* pal = palette;
    RGBcolor working[257];
    if (pal16) {
      // Indices at or beyond the palette's colour count have col 0.
      for (int i = 0; i < 256; i++) working[i] = palette[pal16->col[i]];
      working[256] = RGBcolor{};
      pal = working;
    }
    by_mode<Run8to32>(opts->blend_mode, src, dest, area, pal, blend, keyed, v);
  } else if (dest32) {
    uint32_t key = palette ? word_of(palette[0]) : 0;
    by_mode<Run32to32>(opts->blend_mode, src, dest, area, key, blend, keyed, v);
  } else {
    if (!palette) {
      debug_at_level(errShowBug, "surfaceCopy_SW: NULL palette");
      return -1;
    }
    by_mode<Run32to8>(opts->blend_mode, src, dest, area, palette, blend, v);
  }
  return 0;
}

// Copied with the global default draw options: an 8-bit duplicate copies the
// pixels as they are, a 32-bit one whole rows.
Surface* surface_duplicate(Surface* src) {
  if (!src) return nullptr;
  Surface* copy = nullptr;
  if (gfx_surfaceCreate(src->width, src->height, src->format, src->usage, &copy) != 0)
    return nullptr;
  gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, copy, &def_drawoptions);
  return copy;
}
