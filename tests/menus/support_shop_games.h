// The demo game with a shopkeeper beside the start, whose gift of 10 gold
// hands over to the market's box and so to shop 0, for the shop screens'
// replays and mouse runs.
#pragma once
#include <vector>

#include "fixtures/lumps.h"

namespace demo_replay {

// Two more NPCs on map 0: the shopkeeper right of the start, two tiles east
// (a box of 10 gold, then the market box), and the reporter one tile
// south-east (the report script).
std::vector<fixtures::Lump> shop_game();
// The same with more wares in shop 0: Potions (two, $10), a Sword ($50, more
// than the gift), Cid ($0) and Bo ($20) for hire.
std::vector<fixtures::Lump> wider_shop_game();

}  // namespace demo_replay
