// "enginetool game-choice PROGRAM [ARG...]": the choice of a game from the
// plain command-line arguments and beside the program file PROGRAM, as
// device set-up makes it (without the browser), printed as key=value lines.
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "core/paths.h"
#include "game/game_choice.h"
#include "storage/folders.h"
#include "tools/enginetool/enginetool.h"

namespace {

int cmd_game_choice(const EngineArgs& args) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  const std::string program = absolute_path(args[0]);
  const EngineArgs rest(args.begin() + 1, args.end());
  std::string browser_folder;
  const EngineArgs ignored = choose_game_from_arguments(rest, browser_folder);
  if (!game_chosen) choose_game_beside_program(trimextension(trimpath(program)), trimfilename(program));
  std::printf("chosen=%d\n", game_chosen ? 1 : 0);
  std::printf("game_path=%s\n", game_path.c_str());
  std::printf("game_in_place=%d\n", game_in_place ? 1 : 0);
  std::printf("workingdir=%s\n", workingdir.c_str());
  std::printf("browser_folder=%s\n", browser_folder.c_str());
  for (const std::string& arg : ignored) std::printf("ignored=%s\n", arg.c_str());
  return 0;
}

const EngineCommand game_choice_command("game-choice", "PROGRAM [ARG...]", 1, cmd_game_choice);

}  // namespace
