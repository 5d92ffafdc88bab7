// "bam2mid IN.bam OUT.mid": the player's conversion of a BAM song into a
// format-0 MIDI file, with its bound on songs that loop for ever. Prints
// commands= (BAM commands executed), events= (MIDI events written, the tempo
// and the end of track not counted) and, when the bound cut the song short,
// bounded=1. A file that is not a BAM ends with the conversion's message and
// exit code 1.
#include <cstdio>
#include <string>

#include "backends/music_files.h"
#include "tools/enginetool/enginetool.h"
#include "tools/enginetool/logged_errors.h"

namespace {

int bam2mid_command(const EngineArgs& args) {
  const size_t mark = log_mark();
  const Bam2MidCounts counts = bam2mid_counted(args[0], args[1]);
  if (!counts.written) {
    const std::string logged = logged_errors_since(mark);
    return engine_fail(logged.empty() ? "cannot convert " + args[0] + " into " + args[1] : logged);
  }
  std::printf("commands=%lld\nevents=%lld\n", static_cast<long long>(counts.commands),
              static_cast<long long>(counts.events));
  if (counts.bounded) std::printf("bounded=1\n");
  return 0;
}

const EngineCommand bam2mid_cmd(
    "bam2mid",
    "IN.bam OUT.mid  (prints commands= executed, events= written, bounded=1 when the command "
    "bound cut a song that loops for ever short)",
    2, bam2mid_command);

}  // namespace
