// "enginetool browse-list MODE DIR [MASK]": the file browser's listing of
// DIR in browse mode MODE, one entry a line as KIND<tab>CAPTION<tab>ABOUT,
// then "cursor=N". Mode 0 without a MASK lists every file.
#include <cstdio>
#include <string>
#include <vector>

#include "core/strutil.h"
#include "core/paths.h"
#include "menus/browse_listing.h"
#include "storage/folders.h"
#include "tools/enginetool/enginetool.h"

namespace {

int browse_list(const EngineArgs& args) {
  int32_t mode = 0;
  if (!parse_int(args[0].c_str(), &mode, true)) return engine_fail("MODE must be a number: " + args[0]);
  if (!isdir(args[1])) return engine_fail("not a folder: " + args[1]);
  const bool own_tmp = tmpdir.empty();
  if (own_tmp) tmpdir = create_temp_dir();
  BrowserState state;
  state.mode = mode;
  state.is_game_browser = mode == browseGames;
  // Every caller of the browser's mode 0 gives it a mask; so does the tool,
  // every file, when none is named.
  const bool any_mask = args.size() > 2 && !args[2].empty();
  state.fmask = any_mask ? args[2] : state.mode == browseAny ? std::string("*") : std::string();
  state.nowdir = add_trailing_slash(simplify_path(absolute_path(args[1])));
  std::vector<BrowseMenuEntry> entries;
  build_listing(entries, state);
  for (int i = 0; i <= state.menu.last; ++i)
    std::printf("%d\t%s\t%s\n", entries[i].kind, entries[i].caption.c_str(), entries[i].about.c_str());
  std::printf("cursor=%d\n", state.menu.pt);
  if (own_tmp) {
    killdir(tmpdir, true);
    tmpdir.clear();
  }
  return 0;
}

const EngineCommand browse_list_command("browse-list", "MODE DIR [MASK]", 2, browse_list);

}  // namespace
