// Nearest-colour searches: the exhaustive weighted search and the draw
// palette's tree index with its cache.
#include "gfx/colormatch.h"

#include <algorithm>
#include <cstring>

#include "gfx/colormatch_state.h"
#include "gfx/palette.h"

uint8_t nearcolor_cache[65536];

namespace colormatch_state {

// The draw palette's index; null until the first palette change or query.
NearColorTree* draw_palette_index = nullptr;

}  // namespace colormatch_state

using colormatch_state::draw_palette_index;

namespace {

inline bool same_word(const RGBcolor& a, const RGBcolor& b) {
  return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a;
}

// Steps 2, 4 and 5 of the search, shared by both exhaustive forms.
int search_from(const RGBcolor pal[256], int r, int g, int b, int firstindex, int exclude) {
  if (firstindex > 255) return 0;
  // Only rmean sees the clamped red; the differences use the values as
  // given, so an out-of-range request still prefers the nearer extreme.
  const int rc = std::clamp(r, 0, 255);
  int32_t best = 1000000;
  int best_index = 0;
  for (int i = std::max(firstindex, 0); i <= 255; ++i) {
    if (exclude >= 0 && same_word(pal[i], pal[exclude])) continue;
    const int32_t rmean = (rc + pal[i].r) >> 1;
    const int32_t dr = r - pal[i].r, dg = g - pal[i].g, db = b - pal[i].b;
    const int32_t d = ((dr * dr * (rmean + 512)) >> 8) + 4 * dg * dg +
                      ((db * db * (767 - rmean)) >> 8);
    if (d == 0) return i;
    if (d < best) {
      best = d;
      best_index = i;
    }
  }
  return best_index & 0xFF;
}

}  // namespace

int32_t weighted_colour_distance(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                 int32_t b2) {
  const int32_t rmean = (r1 + r2) >> 1;
  const int32_t dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return ((dr * dr * (rmean + 512)) >> 8) + 4 * dg * dg + ((db * db * (767 - rmean)) >> 8);
}

int nearest_palette_colour(const RGBcolor pal[256], int r, int g, int b, int firstindex, int hint,
                           int exclude) {
  if (hint >= firstindex && hint >= 0 && hint <= 255 && pal[hint].r == r && pal[hint].g == g &&
      pal[hint].b == b)
    return hint;
  if (exclude > 255) exclude = -1;   // no such entry to compare with
  return search_from(pal, r, g, b, firstindex, exclude);
}

int nearcolor_of_entry(const RGBcolor pal[256], int index, int firstindex) {
  if (index < 0 || index > 255) return 0;
  return search_from(pal, pal[index].r, pal[index].g, pal[index].b, firstindex, -1);
}

NearColorTree* nearcolor_tree_new(const RGBcolor* palette, int bits, int firstindex) {
  bits = std::clamp(bits, 1, 8);
  const int n = 1 << bits;
  firstindex = std::clamp(firstindex, 0, n - 1);
  RGBcolor work[256];
  for (int i = 0; i < n; ++i) {
    work[i] = palette[i];
    work[i].a = uint8_t(i);   // carries the palette index through the build
  }
  // Entries below firstindex become copies of entry firstindex, so they can
  // never be answered.
  for (int i = 0; i < firstindex; ++i) work[i] = work[firstindex];
  auto* tree = new NearColorTree;
  gif_make_palette(*tree, work, n, bits);
  // Answer palette indices, and measure against the palette's true colours
  // rather than the leaf averages.
  for (int k = 1; k <= tree->heap_count; ++k) {
    NearColorNode& leaf = tree->nodes[tree->heap[k].node];
    leaf.index = work[leaf.first].a;
  }
  for (int i = 0; i < n; ++i) tree->palette.colors[i] = palette[i];
  return tree;
}

void nearcolor_tree_free(NearColorTree*& tree) {
  delete tree;
  tree = nullptr;
}

int nearcolor_tree_query(const NearColorTree* tree, int32_t colour) {
  if (!tree) return 0;
  const RGBcolor q{uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF),
                   uint8_t((colour >> 16) & 0xFF), 0};
  int32_t best_d = 1000000, best_i = 0;
  nearcolor_tree_search(*tree, q, best_d, best_i);
  return best_i;
}

void clear_nearcolor_cache() { std::memset(nearcolor_cache, 0, sizeof nearcolor_cache); }

void rebuild_nearcolor_index() {
  nearcolor_tree_free(draw_palette_index);
  draw_palette_index = nearcolor_tree_new(draw_palette, 8, 1);
  clear_nearcolor_cache();
}

int nearcolor_query_draw_palette(int32_t colour) {
  if (!draw_palette_index) rebuild_nearcolor_index();
  return nearcolor_tree_query(draw_palette_index, colour);
}

int nearest_master_color(int r, int g, int b) {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  return nearcolor_query_draw_palette((r << 16) | (g << 8) | b);
}
