// "enginetool script-srcpos GAME WORD BASE [LIMIT]": opens GAME's compiled
// scripts and decodes the source-position word WORD with the script base
// offset BASE. Prints "found=0|1", then "file=", "line=", "column=",
// "length=", "virtual=", "text=" (the line's text) and, when found,
// "position=" with the position text for a limit of LIMIT characters
// (default 40; colour markup kept, its line break kept). Decoding errors go
// to stderr; a word of 0 or a game without "source.lumped" gives found=0
// and no message.
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "core/strutil.h"
#include "debug/script_srcpos.h"
#include "gamedata/game_opening.h"
#include "script/script_data.h"
#include "script/script_names.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

int cmd_script_srcpos(const EngineArgs& args) {
  int64_t word = 0;
  int32_t base = 0, limit = 40;
  try {
    size_t used = 0;
    word = std::stoll(args[1], &used, 0);
    if (used != args[1].size() || word < 0 || word > 0xFFFFFFFFll) throw 0;
  } catch (...) {
    return engine_fail("not a position word: " + args[1]);
  }
  if (!parse_int(args[2], base, true)) return engine_fail("not a number: " + args[2]);
  if (args.size() > 3 && (!parse_int(args[3], limit, true) || limit < 1))
    return engine_fail("not a limit: " + args[3]);
  log_dir = os_get_cwd() + "/";
  headless = true;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(args[0]);
  load_qlp();
  read_srcfiles_txt();

  ScriptSourcePos pos;
  const bool found = decode_script_srcpos(pos, uint32_t(word), base);
  std::printf("found=%d\n", found ? 1 : 0);
  std::printf("file=%s\n", pos.filename.c_str());
  std::printf("line=%d\n", pos.line);
  std::printf("column=%d\n", pos.column);
  std::printf("length=%d\n", pos.length);
  std::printf("virtual=%d\n", pos.is_virtual ? 1 : 0);
  std::printf("text=%s\n", pos.linetext.c_str());
  if (found) std::printf("position=%s\n", script_position_text(pos, limit, nullptr).c_str());
  std::fflush(stdout);
  killdir(tmpdir, true);
  tmpdir.clear();
  return 0;
}

const EngineCommand script_srcpos_command("script-srcpos", "GAME WORD BASE [LIMIT]", 3, cmd_script_srcpos);

}  // namespace
