// What the slice types that arrange their children (Grid, Panel, Layout)
// share: which children take part, the place of a child whose caller did
// not know it, and sums of sizes that saturate.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

struct Slice;

// A template child is left out of the arrangement unless templates are shown.
bool arranged_template_hidden(const Slice* child);

// The child's place among parent's children: the siblings before it,
// templates only while they are shown. A slice that is not among parent's
// children is reported as a bug and given place 0.
int arranged_child_index(Slice* parent, Slice* child);

// Sizes and positions from a game's files can be anything, so the sums made
// of them saturate instead of wrapping.
inline int32_t arranged_sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
