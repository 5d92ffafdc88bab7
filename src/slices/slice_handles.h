// Script slice handles: the table that lets scripts name slices by integer
// and still tell a deleted slice from a live one after its slot is reused.
//
// A handle holds the table slot in bits 0-20, a generation in bits 21-28
// (advanced each time the slot is given out) and bits 29-30 set. Slot 0 is
// never used, so a TableSlot of 0 means "no handle".
#pragma once
#include <cstdint>
#include <vector>

struct Slice;

struct PlotSliceEntry {
  Slice* slice = nullptr;   // null while the slot is free
  int32_t handle = 0;       // the last handle given out for the slot; kept after the slice dies
};

// Indexed by slot, 0 .. the upper bound (the table's size - 1); it only grows.
extern std::vector<PlotSliceEntry> plotslices;
// The lowest slot that may be free.
extern int32_t plotslices_search_start;
// Slots freed below the search start since the search last restarted from 1.
// A game reset clears it.
extern int32_t plotslices_reuse_count;

inline constexpr int32_t plotslice_max_slot = 0x1FFFFF;
inline constexpr int32_t plotslice_initial_upper_bound = 64;

// The highest usable slot.
inline int32_t plotslices_upper_bound() { return static_cast<int32_t>(plotslices.size()) - 1; }

// Gives a slice that has no handle a new one; 0 on failure.
int create_plotslice_handle(Slice* slice);
// The handle of a slice for scripts: 0 for null, its existing handle, else a
// new one.
int find_plotslice_handle(Slice* slice);
// True when the slice's TableSlot is at least 1 and its entry points back at
// it; inconsistent entries are bug reports.
bool slice_table_entry_valid(Slice* slice);
// Frees the slice's entry (call only after slice_table_entry_valid).
void free_plotslice_handle(Slice* slice);
// The handle stored for a slot; 0 for a slot outside the table.
int plotslice_handle_of_slot(int slot);
