// The script-handle table. Freed slots below the search start are not looked
// at again until more than 4000 of them have piled up; together with the
// generation bits this keeps a handle from being reissued soon after its
// slice died, so a script holding a stale handle is told "deleted" instead of
// silently reaching a newer slice.
#include "slices/slice_handles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors.h"
#include "core/needs_script.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"

std::vector<PlotSliceEntry> plotslices(plotslice_initial_upper_bound + 1);
int32_t plotslices_search_start = 1;
int32_t plotslices_reuse_count = 0;

namespace {

constexpr int32_t reuse_restart_threshold = 4000;
constexpr uint32_t generation_step = 0x200000;
constexpr uint32_t generation_mask = 0x1FE00000;
constexpr uint32_t handle_marker = 0x60000000;

std::string address_text(const void* pointer) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", pointer);
  return buf;
}

// Grows the table to upper bound x 1.5 + 32 slots (halves to even), at most
// to the largest slot.
void grow_plotslices() {
  const double wanted = std::nearbyint(plotslices_upper_bound() * 1.5 + 32.0);
  const int32_t upper = static_cast<int32_t>(std::min<double>(wanted, plotslice_max_slot));
  if (upper > plotslices_upper_bound()) plotslices.resize(static_cast<size_t>(upper) + 1);
}

}  // namespace

int create_plotslice_handle(Slice* slice) {
  if (!slice) {
    debug_at_level(errShowBug, "CREATE_PLOTSLICE_HANDLE: null ptr");
    return 0;
  }
  if (slice->TableSlot != 0) {
    const int slot = slice->TableSlot;
    const Slice* held =
        slot > 0 && slot <= plotslices_upper_bound() ? plotslices[static_cast<size_t>(slot)].slice
                                                     : nullptr;
    showbug(address_text(slice) + " slice references plotslices(" + std::to_string(slot) +
            ") which has " + address_text(held));
    return 0;
  }
  if (plotslices_reuse_count > reuse_restart_threshold) {
    plotslices_reuse_count = 0;
    plotslices_search_start = 1;
  }
  int32_t candidate = std::max(plotslices_search_start, 1);
  while (candidate <= plotslices_upper_bound() &&
         plotslices[static_cast<size_t>(candidate)].slice != nullptr)
    ++candidate;
  if (candidate > plotslices_upper_bound()) grow_plotslices();
  if (candidate > plotslice_max_slot || candidate > plotslices_upper_bound()) {
    scripterr_filtered("Max number of slice handles (2097151) exceeded!", errBug);
    return 0;
  }
  PlotSliceEntry& entry = plotslices[static_cast<size_t>(candidate)];
  entry.slice = slice;
  slice->TableSlot = candidate;
  plotslices_search_start = candidate + 1;
  // Unsigned: the previous handle plus a generation step may pass bit 31.
  const uint32_t previous = static_cast<uint32_t>(entry.handle);
  const uint32_t handle = ((previous + generation_step) & generation_mask) |
                          static_cast<uint32_t>(candidate) | handle_marker;
  entry.handle = static_cast<int32_t>(handle);
  return entry.handle;
}

int find_plotslice_handle(Slice* slice) {
  if (!slice) return 0;
  if (slice->TableSlot != 0) return plotslice_handle_of_slot(slice->TableSlot);
  return create_plotslice_handle(slice);
}

bool slice_table_entry_valid(Slice* slice) {
  if (!slice || slice->TableSlot < 1) return false;
  const int slot = slice->TableSlot;
  if (slot > plotslices_upper_bound()) {
    showbug("TableSlot for " + SlicePath(slice) + " is invalid: " + std::to_string(slot));
    return false;
  }
  const Slice* held = plotslices[static_cast<size_t>(slot)].slice;
  if (held != slice) {
    showbug("TableSlot mismatch! Slice " + SlicePath(slice) + " slot is " + std::to_string(slot) +
            " which has " + address_text(held));
    return false;
  }
  return true;
}

void free_plotslice_handle(Slice* slice) {
  if (!slice) return;
  const int slot = slice->TableSlot;
  if (slot < 1 || slot > plotslices_upper_bound()) return;
  plotslices[static_cast<size_t>(slot)].slice = nullptr;
  if (slot < plotslices_search_start) ++plotslices_reuse_count;
  // The record may outlive its entry (a caller other than DeleteSlice);
  // it must not keep pointing at a slot that another slice may take.
  slice->TableSlot = 0;
}

int plotslice_handle_of_slot(int slot) {
  if (slot < 0 || slot > plotslices_upper_bound()) return 0;
  return plotslices[static_cast<size_t>(slot)].handle;
}

