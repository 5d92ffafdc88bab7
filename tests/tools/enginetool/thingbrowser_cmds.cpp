// Thing browser subcommands:
//   thing-planks GAME TYPE [ornone] [filter TEXT]   the planks of the sprite
//     browser of sprite type TYPE, "plank ID w=W h=H text=T" each, then
//     "columns=N"
//   asset-path DATADIR PATH   the name an imported image gets, or
//     "refused=TEXT"
#include <cstdio>
#include <memory>
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/palettes.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/sprite_browsers.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

int thing_planks(const EngineArgs& args) {
  int32_t type = 0;
  try {
    size_t used = 0;
    type = std::stoi(args[1], &used);
    // stoi accepts a leading number and ignores the rest: "3x" gives used 1 against a length of 2
    // and is refused. Text without a number, or out of range, throws.
    if (used != args[1].size()) return engine_fail("TYPE must be a number");
  } catch (...) {
    return engine_fail("TYPE must be a number");
  }
  bool or_none = false;
  std::string filter;
  // "filter" takes the following word as its text; as the last word it has none and is reported as
  // an unknown option. All options are checked before the temporary folder exists, so these
  // returns need no clean-up.
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "ornone") or_none = true;
    else if (args[i] == "filter" && i + 1 < args.size()) filter = args[++i];
    else return engine_fail("unknown option " + args[i]);
  }
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  // The working folder lies inside tmpdir, so the single killdir at the end removes both.
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(args[0]);
  load_master_and_uicolors(0);
  setdrawpalette(master_palette);
  Frame* f = frame_new(320, 200, 1, true);
  const int page = register_page(f);
  // Drops only the local reference; the registered page stays in use as vpage until free_page.
  frame_unload(&f);
  vpage = page;
  std::unique_ptr<ThingBrowser> browser(new_sprite_browser(type));
  int rc = 0;
  // A type without a browser prints its explanation and sets exit code 1, but still goes through
  // the clean-up below.
  if (!browser) {
    std::printf("%s\n", no_sprite_browser_text(type).c_str());
    rc = 1;
  } else {
    // Set before open, so that the planks are built with the filter in place.
    browser->filter_text = filter;
    browser->open(or_none, false, false);
    for (Slice* plank : browser->planks()) {
      // Only plank holders directly under thinglist are printed; other entries of planks() are
      // passed over.
      if (plank->Parent != browser->thinglist || plank->Lookup != SL_PLANK_HOLDER) continue;
      std::printf("plank %d w=%d h=%d text=%s\n", thing_plank_id(plank), plank->Width, plank->Height,
                  thing_plank_text(plank).c_str());
    }
    std::printf("columns=%d\n", browser->columns());
    browser->close();
  }
  std::fflush(stdout);
  // Destroyed by hand while the page and the game data still exist; left to the end of the
  // function, it would outlive both.
  browser.reset();
  free_page(page);
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
  return rc;
}

int asset_path(const EngineArgs& args) {
  std::string refusal;
  const std::string name = check_asset_path(args[1], args[0], refusal);
  // An empty name signals a refusal. The exit code is 0 either way, so a caller has to look for
  // "refused=" in the output.
  if (name.empty()) std::printf("refused=%s\n", refusal.c_str());
  else std::printf("%s\n", name.c_str());
  std::fflush(stdout);
  return 0;
}

const EngineCommand thing_planks_command(
    "thing-planks", "GAME TYPE [ornone] [filter TEXT]  (the sprite browser's planks of a sprite type)",
    2, thing_planks);
const EngineCommand asset_path_command(
    "asset-path", "DATADIR PATH  (the asset name an imported image gets, or refused=TEXT)", 2,
    asset_path);

}  // namespace
