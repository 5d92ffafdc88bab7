// "enginetool upgrade GAME OUTDIR [full] [time]": makes the working copy of
// GAME in the new folder OUTDIR as the opening of a game does (a ".rpg" file
// unlumped, a game folder's regular files copied), upgrades it there without
// the console ("full" and "time" as the command-line options "-full-upgrade"
// and "-time-upgrade"), prints the logged "rpgfix:", "...done in" and
// "Total upgrade time" lines and then "gen95=" with the format version. A
// fatal error of the upgrader ends with exit code 1.
#include <cstdio>
#include <sstream>
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrader.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "tools/enginetool/enginetool.h"

namespace {

void print_upgrade_lines(const std::string& log) {
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = std::string::npos;
    for (const char* marker : {"rpgfix:", "...done in", "Total upgrade time"})
      at = std::min(at, line.find(marker));
    if (at != std::string::npos) std::printf("%s\n", line.substr(at).c_str());
  }
}

int cmd_upgrade(const EngineArgs& args) {
  const std::string game = args[0];
  const std::string outdir = args[1];
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "full") upgrade_options.full = true;
    else if (args[i] == "time") upgrade_options.time = true;
    else return engine_fail("unknown option " + args[i] + " (full, time)");
  }
  if (!path_is_missing(outdir)) return engine_fail(outdir + " already exists");
  tmpdir = create_temp_dir();
  log_dir = tmpdir;
  debug_in_startup = false;

  choose_game_path(game);
  load_game_general_data();
  workingdir = add_trailing_slash(outdir);
  if (makedir(workingdir) != 0 && !isdir(workingdir)) return engine_fail("cannot make " + outdir);
  if (isdir(game_path)) copyfiles(game_path, workingdir);
  else unlump(game_path, workingdir, true);
  set_game_prefix_and_title();
  clear_record_sizes_cache();
  clear_stored_fixbits();
  check_game_format();

  upgrade(false);

  close_general_reld();
  bool read = false;
  const std::string log = read_file_as_string(add_trailing_slash(tmpdir) + "g_debug.txt", false, read);
  print_upgrade_lines(log);
  std::printf("gen95=%d\n", gen[95]);
  killdir(tmpdir, true);
  tmpdir.clear();
  return 0;
}

const EngineCommand upgrade_command("upgrade", "GAME OUTDIR [full] [time]", 2, cmd_upgrade);

}  // namespace
