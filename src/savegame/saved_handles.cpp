// Gives slices loaded from a save game their saved script handles back.
#include "savegame/saved_handles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"

void RESTORE_SAVED_PLOTSLICE_HANDLE(Slice* slice, int32_t handle) {
  if (!slice) {
    debug_at_level(errShowBug, "RESTORE_SAVED_PLOTSLICE_HANDLE: null ptr");
    return;
  }
  if (slice->TableSlot != 0) {
    debug_at_level(errShowBug,
                   "RESTORE_SAVED_PLOTSLICE_HANDLE: shouldn't be called on a slice with existing "
                   "TableSlot");
    return;
  }
  // Bits 27-31 as a signed number: 0 for the handles of old saves, 12 to 15
  // for handles this player makes (bits 29-30 set); all else is foreign.
  const int32_t range = handle >> 27;
  const int32_t slot = handle & plotslice_max_slot;
  // Slot 0 means "no handle" on the slice: an entry there could never be
  // freed and would outlive the slice.
  // A slot far past the table would make it grow by that much for one
  // slice: a save cannot have held so many more slices than now exist.
  const bool too_far = int64_t(slot) > int64_t(plotslices_upper_bound()) + 65536;
  if ((range != 0 && range < 12) || slot == 0 || too_far) {
    report_error_popup("Invalid saved slice handle " + std::to_string(handle) + " in RSAV",
                       errBug);
    return;
  }
  if (slot > plotslices_upper_bound()) {
    const double wanted = std::nearbyint(slot * 1.5 + 32.0);
    const int32_t upper = static_cast<int32_t>(std::min<double>(wanted, plotslice_max_slot));
    plotslices.resize(static_cast<size_t>(upper) + 1);
  }
  PlotSliceEntry& entry = plotslices[static_cast<size_t>(slot)];
  if (entry.slice) {
    debug_at_level(errShowBug, "RESTORE_SAVED_PLOTSLICE_HANDLE: non-empty plotslices(" +
                                   std::to_string(slot) + ")");
    return;
  }
  entry.slice = slice;
  entry.handle = handle;
  slice->TableSlot = slot;
}
