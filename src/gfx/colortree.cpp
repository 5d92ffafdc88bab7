// The colour split tree: palette building by weighted median splits, the
// nearest-colour query, and the GIF writer's two pixel mappings.
#include "gfx/colortree.h"

#include <algorithm>
#include <utility>
#include <vector>

// Divides a set of colours into at most 2^bit_depth - 1 groups and maps pixels to them.
// gif_make_palette starts with one leaf over all pixels, keeps splitting the leaf on top of a
// priority heap, then numbers the leaves from 1. Nodes are ranges of the caller's pixel array,
// which is therefore reordered. The tree must be built before it is searched. gif_dither_image
// carries each pixel's error on to later pixels, gif_threshold_image does not; both return the
// index in the alpha byte, 0 where prev already shows the colour.
int32_t gif_dither_limit = 50;

namespace {

// The axis numbers are those stored in NearColorNode::axis: 0 blue, 1 green, 2 red.
inline int channel(const RGBcolor& c, int axis) {
  return axis == 0 ? c.b : axis == 1 ? c.g : c.r;
}

// Weighted squares, at most 9 * 255 * 255 = 585225, which is below the 1000000 that callers start
// their best distance from, so the first leaf reached is always accepted.
inline int32_t tree_distance(const RGBcolor& a, const RGBcolor& q) {
  const int32_t db = int32_t(a.b) - q.b;
  const int32_t dg = int32_t(a.g) - q.g;
  const int32_t dr = int32_t(a.r) - q.r;
  return 3 * db * db + 4 * dg * dg + 2 * dr * dr;
}

// Priority and axis of a node from the channel ranges of its pixels.
void measure_node(NearColorNode& node, const RGBcolor* pixels) {
  const int32_t count = node.end - node.first;
  if (count <= 0) {
    node.priority = 0;
    node.axis = 0;
    return;
  }
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int32_t i = node.first; i < node.end; ++i) {
    for (int a = 0; a < 3; ++a) {
      const int v = channel(pixels[i], a);
      lo[a] = std::min(lo[a], v);
      hi[a] = std::max(hi[a], v);
    }
  }
  const int rb = hi[0] - lo[0], rg = hi[1] - lo[1], rr = hi[2] - lo[2];
  // Ties go to green: red must exceed both others, and blue must exceed green.
  int axis = rb > rg ? 0 : 1;
  if (rr > rb && rr > rg) axis = 2;
  node.axis = uint8_t(axis);
  // Large and widely spread nodes split first. A node of a single colour has range 0 and so
  // priority 0, which marks it as not worth splitting.
  node.priority = count * std::max({rb, rg, rr});
}

void heap_push(NearColorTree& tree, int32_t node) {
  int32_t pos = ++tree.heap_count;
  const NearColorHeapEntry entry{tree.nodes[node].priority, node};
  // Rises only while the parent is strictly lower, so equal priorities keep
  // the order in which they were pushed towards the top.
  while (pos > 1 && tree.heap[pos / 2].priority < entry.priority) {
    tree.heap[pos] = tree.heap[pos / 2];
    pos /= 2;
  }
  tree.heap[pos] = entry;
}

// The heap must not be empty. It is 1-based, with the children of pos at 2 * pos and 2 * pos + 1;
// the last entry refills the hole left at the top.
NearColorHeapEntry heap_pop(NearColorTree& tree) {
  const NearColorHeapEntry top = tree.heap[1];
  const NearColorHeapEntry last = tree.heap[tree.heap_count--];
  int32_t pos = 1;
  for (;;) {
    int32_t child = pos * 2;
    if (child > tree.heap_count) break;
    if (child + 1 <= tree.heap_count && tree.heap[child + 1].priority > tree.heap[child].priority)
      ++child;
    if (!(tree.heap[child].priority > last.priority)) break;
    tree.heap[pos] = tree.heap[child];
    pos = child;
  }
  // When the popped entry was the only one, there is nothing left to put back.
  if (tree.heap_count >= 1) tree.heap[pos] = last;
  return top;
}

// A new node starts as a leaf and goes straight onto the heap, so between splits the heap holds
// exactly the current leaves.
int32_t add_node(NearColorTree& tree, const RGBcolor* pixels, int32_t first, int32_t end) {
  const int32_t n = tree.node_count++;
  NearColorNode& node = tree.nodes[n];
  node = NearColorNode{};
  node.leaf = 1;
  node.first = first;
  node.end = end;
  measure_node(node, pixels);
  heap_push(tree, n);
  return n;
}

// The median split of a node along its axis by three-way quickselect. Gives
// the split position and the split value (pixels of the right part have at
// least that value on the axis).
std::pair<int32_t, int> find_split(const NearColorNode& node, RGBcolor* pixels) {
  const int axis = node.axis;
  const int32_t m = node.first + (node.end - node.first) / 2;
  int32_t lo = node.first, hi = node.end;
  for (;;) {
    // The search range always contains m, so a single remaining pixel is pixel m. Everything
    // before it is strictly lower on the axis, which makes its value a valid split.
    if (hi - lo <= 1) return {m, channel(pixels[lo], axis)};
    std::swap(pixels[lo], pixels[lo + (hi - lo) / 2]);
    const int pivot = channel(pixels[lo], axis);
    int32_t lt = lo, i = lo + 1, gt = hi;
    while (i < gt) {
      const int v = channel(pixels[i], axis);
      if (v < pivot) {
        std::swap(pixels[lt++], pixels[i++]);
      } else if (v > pivot) {
        std::swap(pixels[i], pixels[--gt]);
      } else {
        ++i;
      }
    }
    // Keep just the part that holds m; the pixels outside it are already on their correct side.
    if (m < lt) {
      hi = lt;
    } else if (gt <= m) {
      lo = gt;
    } else {
      // m lies in the run of pivot values: cut at whichever end of the run
      // is nearer, never leaving a side empty.
      if ((lt == node.first || gt - m < m - lt) && gt != node.end) return {gt, pivot + 1};
      // With blue values 5, 5, 5, 9, m is 2 and the run of fives covers 0 to 2. It begins at the
      // node's start, so the cut above gives position 3 and split value 6. A run that reaches the
      // node's end is cut here instead, at its start.
      return {lt, pivot};
    }
  }
}

void assign_colours(NearColorTree& tree, const RGBcolor* pixels) {
  // Slot 0 belongs to no leaf; the mappings use it for unchanged pixels.
  tree.palette.colors[0] = RGBcolor{0, 0, 0, 0};
  for (int32_t k = 1; k <= tree.heap_count; ++k) {
    NearColorNode& leaf = tree.nodes[tree.heap[k].node];
    leaf.index = uint8_t(k);
    const int32_t count = leaf.end - leaf.first;
    RGBcolor c{0, 0, 0, 0};
    if (count > 0) {
      int64_t sum[3] = {0, 0, 0};
      for (int32_t i = leaf.first; i < leaf.end; ++i) {
        sum[0] += pixels[i].b;
        sum[1] += pixels[i].g;
        sum[2] += pixels[i].r;
      }
      // Adding half the count rounds to nearest: 10 and 13 give (23 + 1) / 2 = 12.
      c.b = uint8_t((sum[0] + count / 2) / count);
      c.g = uint8_t((sum[1] + count / 2) / count);
      c.r = uint8_t((sum[2] + count / 2) / count);
      // Callers that store a palette index in alpha get back the index of the leaf's first pixel.
      c.a = pixels[leaf.first].a;
    }
    tree.palette.colors[k] = c;
  }
}

void search(const NearColorTree& tree, int32_t n, const RGBcolor& q, int32_t& best_d,
            int32_t& best_i) {
  const NearColorNode& node = tree.nodes[n];
  if (node.leaf) {
    const int32_t d = tree_distance(tree.palette.colors[node.index], q);
    // Strictly less, so the leaf visited first wins a tie.
    if (d < best_d) {
      best_d = d;
      best_i = node.index;
    }
    return;
  }
  const int v = channel(q, node.axis);
  const int s = node.split;
  // The side holding the query goes first, to get a small best distance early. The other side is
  // then entered only if that distance exceeds 3 times the squared gap: for v = 100 and s = 110,
  // if it is above 300.
  if (v < s) {
    search(tree, node.left, q, best_d, best_i);
    if (!(best_d <= 3 * (s - v) * (s - v))) search(tree, node.right, q, best_d, best_i);
  } else {
    search(tree, node.right, q, best_d, best_i);
    // Left values end at s - 1, hence the gap of v + 1 - s.
    if (!(best_d <= 3 * (v + 1 - s) * (v + 1 - s))) search(tree, node.left, q, best_d, best_i);
  }
}

inline int clamp_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

void gif_make_palette(NearColorTree& tree, RGBcolor* pixels, int32_t count, int bit_depth) {
  tree.node_count = 0;
  tree.heap_count = 0;
  tree.palette.bit_depth = bit_depth;
  // An empty input still yields one leaf, of priority 0, so the loop is skipped and slot 1 becomes
  // black.
  add_node(tree, pixels, 0, std::max<int32_t>(count, 0));
  const int32_t max_leaves = (1 << bit_depth) - 1;
  // Each pass removes one leaf and adds two. It ends at the leaf limit, or earlier when the top
  // priority is 0 and every leaf holds a single colour.
  while (tree.heap_count < max_leaves && tree.heap[1].priority >= 1) {
    const NearColorHeapEntry top = heap_pop(tree);
    NearColorNode& node = tree.nodes[top.node];
    const auto [position, value] = find_split(node, pixels);
    const int32_t first = node.first, end = node.end;
    const int32_t left = add_node(tree, pixels, first, position);
    const int32_t right = add_node(tree, pixels, position, end);
    NearColorNode& parent = tree.nodes[top.node];   // add_node does not move nodes
    parent.split = uint8_t(value);
    parent.left = uint16_t(left);
    parent.right = uint16_t(right);
    parent.leaf = 0;
  }
  assign_colours(tree, pixels);
}

int32_t nearcolor_distance(const RGBcolor& a, const RGBcolor& b) { return tree_distance(a, b); }

void nearcolor_tree_search(const NearColorTree& tree, RGBcolor q, int32_t& best_distance,
                           int32_t& best_index) {
  // Leaves the caller's starting values untouched; they are also the bound a leaf has to beat.
  if (tree.node_count <= 0) return;
  search(tree, 0, q, best_distance, best_index);
}

void gif_dither_image(const NearColorTree& tree, const RGBcolor* pixels, const RGBcolor* prev,
                      RGBcolor* out, int32_t w, int32_t h) {
  const int64_t n = int64_t(w) * h;
  if (n <= 0) return;
  // Accumulated error per pixel and channel (blue, green, red), 1/256 units.
  std::vector<int32_t> err(size_t(n) * 3, 0);
  // In the same 1/256 units as err: a limit of 50 lets the carried error shift a channel by up to
  // 50 levels.
  const int32_t limit = 256 * gif_dither_limit;
  auto same_rgb = [](const RGBcolor& a, const RGBcolor& b) {
    return a.b == b.b && a.g == b.g && a.r == b.r;
  };
  for (int64_t i = 0; i < n; ++i) {
    const RGBcolor px = pixels[i];
    // An unchanged pixel gets index 0, and any error that had collected on it is dropped rather
    // than passed on.
    if (prev && same_rgb(px, prev[i])) {
      out[i] = RGBcolor{px.b, px.g, px.r, 0};
      continue;
    }
    int32_t v[3];
    RGBcolor q{};
    for (int a = 0; a < 3; ++a) {
      const int32_t e = std::clamp(err[size_t(i) * 3 + a], -limit, limit);
      v[a] = 256 * channel(px, a) + e;
      const int qa = clamp_byte((v[a] + 127) / 256);
      if (a == 0) q.b = uint8_t(qa);
      else if (a == 1) q.g = uint8_t(qa);
      else q.r = uint8_t(qa);
    }
    int32_t best_d = 1000000, best_i = 0;
    nearcolor_tree_search(tree, q, best_d, best_i);
    const RGBcolor& found = tree.palette.colors[best_i];
    uint8_t index = uint8_t(best_i);
    // Also index 0 when the chosen colour is what prev already shows; the error below is still
    // measured from that colour.
    if (prev && same_rgb(found, prev[i])) index = 0;
    out[i] = RGBcolor{px.b, px.g, px.r, index};
    // The shares add up to 14 of 16, so some error fades out: 160 is spread as 60, 30, 40 and 10.
    // They go to the next pixel and to the three below, left to right.
    static const int kShare[4] = {6, 3, 4, 1};
    const int64_t target[4] = {i + 1, i + w - 1, i + w, i + w + 1};
    for (int a = 0; a < 3; ++a) {
      const int32_t e = v[a] - 256 * channel(found, a);
      for (int t = 0; t < 4; ++t) {
        if (target[t] < n) err[size_t(target[t]) * 3 + a] += (e * kShare[t]) / 16;
      }
    }
  }
}

void gif_threshold_image(const NearColorTree& tree, const RGBcolor* pixels, const RGBcolor* prev,
                         RGBcolor* out, int32_t w, int32_t h) {
  const int64_t n = int64_t(w) * h;
  for (int64_t i = 0; i < n; ++i) {
    const RGBcolor px = pixels[i];
    if (prev && px.b == prev[i].b && px.g == prev[i].g && px.r == prev[i].r) {
      out[i] = RGBcolor{prev[i].b, prev[i].g, prev[i].r, 0};
      continue;
    }
    int32_t best_d = 1000000, best_i = 1;
    nearcolor_tree_search(tree, px, best_d, best_i);
    RGBcolor c = tree.palette.colors[best_i];
    // Replaces the alpha that assign_colours took from a source pixel, as readers of out expect
    // the index there.
    c.a = uint8_t(best_i);
    out[i] = c;
  }
}
