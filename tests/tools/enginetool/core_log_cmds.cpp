// "enginetool log DIR LINE...": writes a debug log the way the player's
// start-up does, and leaves it on disk for a check to read.
#include <string>

#include "core/debuglog.h"
#include "tools/enginetool/enginetool.h"

namespace {

int cmd_log(const EngineArgs& args) {
  program_start_time = debug_clock_seconds();
  log_dir = args[0] + "/";
  debug_in_startup = true;
  start_debug_log("Starting QUENDARO Game");
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& line = args[i];
    if (!line.empty() && line[0] == '!') {
      debug(line.substr(1));
    } else {
      debugline(line);
    }
  }
  // No end_debug: the log stays as written, errors or not.
  return 0;
}

const EngineCommand log_command("log", "DIR LINE...  (a LINE starting with \"!\" is an error line)",
                                1, cmd_log);

}  // namespace
