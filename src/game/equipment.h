// A hero's five equipment slots (0 the weapon). Equipping takes the item
// from the inventory and returns the old one; the default weapon lives
// outside the inventory.
#pragma once
#include <cstdint>

// -1 when the item was put on, 0 when the old item could not be removed.
int doequip(int32_t item, int slot, int equip_slot);
// -1 when done (or nothing was there), 0 when the item does not fit back
// into the inventory and force is 0 (force drops it).
int unequip(int slot, int equip_slot, int restore_default = 0, int force = 0);
