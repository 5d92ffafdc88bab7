// The scratch game the save-side harnesses load slots into.
#pragma once

namespace fuzz {

// A small game in the scratch folder (three maps, two shops, game.gen on
// disk) with every saved record back at its start: what a slot document
// is read against. Saves and the old save file go to the scratch folder.
void fresh_save_game();

}  // namespace fuzz
