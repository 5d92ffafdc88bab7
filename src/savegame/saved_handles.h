// Script handles of slices kept in save games: a slice loaded from a save is
// given back the handle it had when it was saved, so that script variables
// holding the handle reach the same slice after loading.
#pragma once
#include <cstdint>

struct Slice;

// Registers slice in the script-handle table under the saved handle, its
// generation kept. Refused (reported, the slice left without a handle): a
// slice that already has a handle, a handle outside the ranges this player
// gives out, slot 0, and a slot that holds a live slice.
void RESTORE_SAVED_PLOTSLICE_HANDLE(Slice* slice, int32_t handle);
