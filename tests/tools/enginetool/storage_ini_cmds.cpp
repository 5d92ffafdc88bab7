// Settings-file subcommands: look a key up the way the program reads its
// settings ("game." + key first), and set one the way it writes them.
#include <cstdio>
#include <string>

#include "core/errors.h"
#include "storage/settings.h"
#include "tools/enginetool/enginetool.h"

namespace {

int ini_get(const EngineArgs& args) {
  int index = -1;
  std::string value = read_ini_file(args[0], args[1], "", index);
  if (index < 0) return 1;
  std::printf("%s\n", value.c_str());
  return 0;
}

int ini_set(const EngineArgs& args) {
  if (!write_ini_value(args[0], args[1], args[2], true)) {
    return engine_fail("could not set " + args[1] + " in " + args[0]);
  }
  return 0;
}

const EngineCommand get_command("ini-get", "FILE KEY  (prints the value; exit 1 when absent)", 2,
                                ini_get);
const EngineCommand set_command("ini-set", "FILE KEY VALUE  (sets or appends the key)", 3, ini_set);

}  // namespace
