// Lumped-file subcommands: unlump a game file into a folder.
#include <string>

#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "tools/enginetool/enginetool.h"

namespace {

// unlump GAME DIR [MASK]: the same walk as the start-up's; a corrupt file
// gives the start-up's report on stderr and exit code 1. Lumps before the
// fault stay in DIR, as they do for the player.
int cmd_unlump(const EngineArgs& args) {
  const std::string& game = args[0];
  std::string dest = args[1];
  std::string mask = args.size() > 2 ? args[2] : "";
  if (!isdir(dest)) return engine_fail(dest + " is not a folder");
  std::string message = unlump_lumps(game, mask, dest, false);
  if (!message.empty()) return engine_fail(game + " appears to be corrupt: " + message);
  return 0;
}

const EngineCommand unlump_command("unlump", "GAME DIR [MASK]", 2, cmd_unlump);

}  // namespace
