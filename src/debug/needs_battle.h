// Battle services the debug menu calls.
#pragma once
#include "battle/formation_testing.h"   // battle_formation_testing_menu: 0 here, -1 any formation
