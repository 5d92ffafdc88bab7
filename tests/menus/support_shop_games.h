// The demo game with a shopkeeper beside the start, whose gift of 10 gold
// hands over to the market's box and so to shop 0, for the shop screens'
// replays and mouse runs.
#pragma once
#include <vector>

#include "fixtures/battle_lumps.h"
#include "fixtures/lumps.h"

namespace demo_replay {

// Two more NPCs on map 0: the shopkeeper right of the start, two tiles east
// (a box of 10 gold, then the market box), and the reporter one tile
// south-east (the report script).
std::vector<fixtures::Lump> shop_game();
// The same with more wares in shop 0: Potions (two, $10), a Sword ($50, more
// than the gift), Cid ($0) and Bo ($20) for hire.
std::vector<fixtures::Lump> wider_shop_game();
// Any demo game's lumps with shop 0's wares widened so.
std::vector<fixtures::Lump> with_wider_market(std::vector<fixtures::Lump> lumps);
// Any demo game's lumps with shop 0 offering these wares, in this order.
std::vector<fixtures::Lump> with_market_wares(std::vector<fixtures::Lump> lumps,
                                              const std::vector<fixtures::StoredStuff>& wares);

// A game's lumps shown at another screen size: the general data's width and
// height words set to w and h.
std::vector<fixtures::Lump> at_resolution(std::vector<fixtures::Lump> lumps, int w, int h);
// The game's settings document ("general.reld") with mouse menus on (and
// in battles too when battles is set) and title as the title screen's text.
std::string mouse_menus_settings(const std::string& title, bool battles = false);

}  // namespace demo_replay
