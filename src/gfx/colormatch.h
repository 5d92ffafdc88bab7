// Turning true colours into palette indices: the exhaustive weighted search
// (where exactness matters), the fast nearest-colour index of the draw
// palette with its 65,536-entry cache (blending, the rasteriser), and the
// conversion of whole 32-bit images to 8-bit Frames with or without
// dithering, optionally with a palette built from the image itself.
//
// Packed colour arguments are 0xRRGGBB; alpha is ignored unless stated.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/needs_gfx.h"  // RGBcolor, Frame, Surface
#include "gfx/colortree.h"

// ---------------------------------------------------------------------------
// Exhaustive search

// The weighted distance used by the exhaustive search (rmean = (r1+r2) >> 1):
// ((dr^2 (rmean + 512)) >> 8) + 4 dg^2 + ((db^2 (767 - rmean)) >> 8).
int32_t weighted_colour_distance(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                 int32_t b2);

// Index of the entry of pal nearest to (r, g, b) among firstindex..255. A
// hint (>= firstindex, >= 0) holding exactly that colour is returned at
// once; any exact match ends the search; the lowest index wins ties. With
// exclude >= 0, every entry whose 32-bit value (alpha included) equals that
// of pal[exclude] is skipped. firstindex > 255 gives 0.
int nearest_palette_colour(const RGBcolor pal[256], int r, int g, int b, int firstindex = 0,
                           int hint = -1, int exclude = -1);
// The entry among firstindex..255 nearest to the colour of pal[index]
// (index itself included).
int nearcolor_of_entry(const RGBcolor pal[256], int index, int firstindex = 0);

// ---------------------------------------------------------------------------
// The draw palette's nearest-colour index and cache

// A tree over the 2^bits entries of palette whose answers are palette
// indices; entries below firstindex are never answered.
NearColorTree* nearcolor_tree_new(const RGBcolor* palette, int bits, int firstindex);
void nearcolor_tree_free(NearColorTree*& tree);
// The tree's answer for a packed 0xRRGGBB colour.
int nearcolor_tree_query(const NearColorTree* tree, int32_t colour);

// Frees the draw palette's index, builds a new one over draw_palette (8 bits,
// first index 1) and clears nearcolor_cache. Every change of the draw
// palette calls it (setpal, setdrawpalette, fades, mode_setup).
void rebuild_nearcolor_index();
// The draw palette's index answer for a packed colour; never 0. Builds the
// index on first use.
int nearcolor_query_draw_palette(int32_t colour);
// The draw palette's index answer for (r, g, b), each clamped to 0..255.
int nearest_master_color(int r, int g, int b);

// The 65,536-entry cache of nearest draw-palette indices by 16-bit colour
// key; 0 means "not looked up yet". Shared without a lock: each entry is one
// byte and two threads racing on a key store the same answer.
extern uint8_t nearcolor_cache[65536];
void clear_nearcolor_cache();

inline uint32_t nearcolor_cache_key(uint32_t r, uint32_t g, uint32_t b) {
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}
// The cached answer for (r, g, b) (0..255 each), looking the key up on a
// miss with the colour at the centre of its cell (low bits 011 / 01 / 011).
// Relaxed one-byte atomics: as cheap as plain bytes, and well defined when
// two drawing threads race on a key.
inline int nearcolor_cached(uint32_t r, uint32_t g, uint32_t b) {
  std::atomic_ref<uint8_t> entry(nearcolor_cache[nearcolor_cache_key(r, g, b)]);
  uint8_t idx = entry.load(std::memory_order_relaxed);
  if (idx == 0) {
    const int32_t centre = int32_t((((r & 0xF8) | 3) << 16) | (((g & 0xFC) | 1) << 8) |
                                   ((b & 0xF8) | 3));
    idx = uint8_t(nearcolor_query_draw_palette(centre));
    entry.store(idx, std::memory_order_relaxed);
  }
  return idx;
}

// ---------------------------------------------------------------------------
// Quantising whole images

struct QuantizeOptions {
  int32_t firstindex = 0;        // lowest palette index that may be chosen
  int32_t transparent = -1;      // 0xRRGGBB whose pixels become index 0; -1 none
  bool dither = false;
  int32_t dither_limit = 0;      // error-diffusion limit for this call
  bool optimize_palette = false; // build a palette from the image into `palette`
  bool fast = false;             // the draw palette's index, not the exhaustive search
};

// A new 8-bit Frame of the Surface's size holding the image mapped to
// palette (256 entries; with optimize_palette its entries 0 .. 255 are
// rewritten). The Surface is released in every case; a Surface that is not
// 32-bit gives a bug report and null.
Frame* quantize_surface(Surface*& surface, RGBcolor* palette, const QuantizeOptions& options);

// Error-diffuses w x h 32-bit pixels (no row padding) into w x h bytes of
// out. With optimize a palette of 2^bits - 1 colours is built from the image
// and written into palette entries 0 .. 2^bits - 1 (alpha 255); otherwise the
// pixels map to palette entries firstindex .. 2^bits - 1.
void dither_image(const RGBcolor* pixels, int32_t w, int32_t h, uint8_t* out, bool optimize,
                  RGBcolor* palette, int bits, int firstindex, int dither_limit);
