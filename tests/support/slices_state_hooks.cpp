/*
 * Sets the slice modules' globals back to starting values and looks up property names by index.
 */
#include "support/slices_state_hooks.h"

#include "slices/slice_context_state.h"
#include "slices/slice_draw.h"
#include "slices/slice_handles.h"
#include "slices/slice_layout.h"
#include "slices/slice_layout_state.h"
#include "slices/slice_props_state.h"

void reset_slice_context_state_for_tests() {
  using slice_context_state::value_doc;
  // Freed before the pointer is cleared, or the document would leak.
  if (value_doc) Reload::FreeDocument(value_doc);
  value_doc = nullptr;
  slice_context_state::value_node = nullptr;
}

void reset_slice_draw_for_tests() {
  show_templates = 0;
  timed_slice = nullptr;
  timed_slice_stopwatch = Stopwatch{};
  num_drawn_slices = 0;
}

void reset_plotslices_for_tests() {
  // One entry more than the bound makes the bound itself a valid index; the search starts at 1,
  // past entry 0.
  plotslices.assign(plotslice_initial_upper_bound + 1, PlotSliceEntry{});
  plotslices.shrink_to_fit();
  plotslices_search_start = 1;
  plotslices_reuse_count = 0;
}

void reset_slice_layout_for_tests() {
  // The tree is not deleted here, so its owner still has to do that.
  slice_tree_root = nullptr;
  slice_layout_state::root_size_change_pending = false;
}

const char* slice_prop_name(int index) {
  // propCount itself is already out of range.
  if (index < 0 || index >= propCount) return "";
  return slice_props_state::kPropNames[index];
}
