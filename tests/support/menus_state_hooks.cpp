/*
 * Swaps the browse_volume_present function pointer, with volume_present as the fallback.
 */
#include "support/menus_state_hooks.h"

#include "core/os.h"
#include "menus/browse_state.h"

void set_browse_volume_test(bool (*present)(const std::string& root)) {
  browse_volume_present = present ? present : volume_present;
}
