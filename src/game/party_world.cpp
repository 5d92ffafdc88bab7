// The scripts a map entry starts.
#include <algorithm>
#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/errors.h"
#include "game/needs_script.h"
#include "game/caterpillar.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/map_screen.h"
#include "game/walkabouts.h"
#include "gamedata/hero_defs.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/needs_game.h"
#include "gfx/vpages.h"
#include "gfx/frame.h"

namespace {

constexpr int kGenDefaultAfterBattle = 217;
constexpr int kGenDefaultAutorun = 219;
constexpr int kGmapAutorun = 7;
constexpr int kGmapAutorunArg = 8;
constexpr int kGmapAfterBattle = 12;

}  // namespace

// After a battle only the after-battle script can start; the autorun script belongs to the other
// kind of entry and is not started a second time. In both branches the map's own setting and the
// game-wide one from gen go to trigger_or_default, which settles the script id.
void map_entry_scripts(bool afterbattle) {
  if (afterbattle) {
    const int32_t script = trigger_or_default(gmap_at(kGmapAfterBattle), gen[kGenDefaultAfterBattle]);
    // An id of 0 or below starts nothing, and leaving here also keeps the argument below from
    // being set without a script.
    if (script <= 0) return;
    trigger_script(script, 1, false, "afterbattle", "", mainFibreGroup, 0);
    // Argument 0 fills the single argument announced to trigger_script, so it must follow that
    // call. Any result other than 0 is passed as 1.
    trigger_script_arg(0, gam.last_battle_result ? 1 : 0, "wonbattle");
    return;
  }
  const int32_t script = trigger_or_default(gmap_at(kGmapAutorun), gen[kGenDefaultAutorun]);
  if (script <= 0) return;
  trigger_script(script, 1, true, "map autorun", "map " + std::to_string(doors_current_map),
                 mainFibreGroup, 0);
  trigger_script_arg(0, gmap_at(kGmapAutorunArg), "arg");
}
