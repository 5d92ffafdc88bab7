// Animation subcommands: play a named animation of a sprite-set record and
// print the frame id shown after each tick.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/strutil.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/rgfx.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/support_anim_owner.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"
#include "tools/enginetool/enginetool.h"

namespace {

// The sprite type whose document has this file name; the current types win
// over the old enemy sizes and the tile strip that share a file.
int sprite_type_of_file(const std::string& path) {
  // Only the last path component is compared, so the folder the file lies in does not matter.
  const std::string base = std::filesystem::path(path).filename().string();
  for (int type = sprTypeHero; type <= sprTypeTileset; ++type) {
    if (type >= sprTypeSmallEnemy && type <= sprTypeLargeEnemy) continue;
    if (base == rgfx_filename(type)) return type;
  }
  // Below sprTypeHero, which is how anim_trace recognises a name that matched no type.
  return -2;
}

bool parse_int(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    // stoi stops at the first character it cannot use, so "12x" gives used 2 against size 3 and is
    // refused; empty or out-of-range text throws and is refused below.
    return used == text.size();
  } catch (...) {
    return false;
  }
}

int anim_trace(const EngineArgs& args) {
  const std::string& path = args[0];
  const std::string& name = args[2];
  int record = 0, ticks = 0, loops = 0;
  if (!parse_int(args[1], record) || record < 0) return engine_fail("bad RECORD " + args[1]);
  if (!parse_int(args[3], ticks) || ticks < 0) return engine_fail("bad TICKS " + args[3]);
  // LOOPS stays 0 when it is not given, and unlike RECORD and TICKS it may be negative.
  if (args.size() > 4 && !parse_int(args[4], loops)) return engine_fail("bad LOOPS " + args[4]);
  const int type = sprite_type_of_file(path);
  if (type < sprTypeHero) return engine_fail(path + ": not a sprite-set file name");

  Reload::Doc* doc = rgfx_open(path, Reload::optLoadWhole);
  if (!doc) return engine_fail(path + ": could not be opened");
  Frame* frames = rgfx_load_spriteset(doc, type, record);
  Reload::FreeDocument(doc);
  if (!frames || !frames->sprset) {
    frame_unload(&frames);
    free_global_animations_cache();
    return engine_fail(path + ": no record " + args[1]);
  }

  anim_owner_install();
  AnimOwner owner(frames, frames->sprset->get_animset());
  int result = 0;
  {
    // The inner scope ends state before the owner hooks are set again and the frames are unloaded.
    AnimationState state(owner.slice());
    if (!state.start_by_name(name, loops)) {
      result = engine_fail("no animation '" + name + "' in record " + args[1]);
    } else {
      // Row 0 is the frame right after the start, before any tick, so TICKS 3 prints four rows, 0
      // to 3.
      std::printf("0 %d\n", owner.frameid());
      for (int t = 1; t <= ticks; ++t) {
        // Sampled before the tick, which may clear state.anim: the end is marked only on the row
        // where that happens, and later rows show just the frame id.
        const bool playing = state.anim != nullptr;
        const bool ok = state.tick();
        std::printf("%d %d%s\n", t, owner.frameid(),
                    playing && !state.anim ? (ok ? " finished" : " stopped") : "");
      }
    }
  }
  // An unknown animation name only sets result, so this cleanup runs for it as well.
  set_animation_owner_ops();
  frame_unload(&frames);
  free_global_animations_cache();
  return result;
}

const EngineCommand anim_trace_command(
    "anim-trace",
    "FILE.rgfx RECORD NAME TICKS [LOOPS]  (plays animation NAME (\"name variant\") of the "
    "record for TICKS ticks, printing the frame id shown after each; ends are marked "
    "\"finished\" or \"stopped\")",
    4, anim_trace);

}  // namespace
