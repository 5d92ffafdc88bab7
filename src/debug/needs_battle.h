// Battle services the debug menu calls (not built yet: debug/standins.cpp).
#pragma once
#include <cstdint>

// The formation testing menu: formation set 0 for the current map's sets,
// -1 for any formation.
void battle_formation_testing_menu(int32_t formation_set);
