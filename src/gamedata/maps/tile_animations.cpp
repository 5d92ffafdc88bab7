// Reading tile-animation patterns from ".tap" and running them tick by tick.
//
// The lump comes from games: the record size is whatever "binsize.bin"
// says, words past the record or the file read as 0, and command values are
// used only as numbers, never as indexes.
#include "gamedata/maps/tile_animations.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/record_sizes.h"
#include "storage/records.h"

namespace {

constexpr int kTapKind = 13;            // getbinsize kind of ".tap" records
constexpr int kTapRecordWords = 157;    // words of a record in the current format
constexpr int kStoredEarlyCommands = 9; // commands 0-8 sit in three arrays
constexpr int kLateCommandsWord = 34;   // commands 9-49 as triples from here
// Set once a game's patterns may hold 50 commands; before, only nine were
// stored and what follows them is not commands.
constexpr int kFixbitFullTileAnimations = 32;

constexpr int32_t kTilesetTiles = 160;
// A cycle only matters modulo the 160 tiles; far from zero it is brought
// back by a multiple of 160 before it could overflow.
constexpr int64_t kCycleLimit = int64_t{1} << 30;

void fill_pattern(TileAnimPattern& pattern, const std::vector<int32_t>& words) {
  pattern.range_start = words[0];
  pattern.disable_tag = words[1];
  for (int c = 0; c < kStoredEarlyCommands; ++c) {
    pattern.cmd[c].op = words[2 + c];
    pattern.cmd[c].arg = words[11 + c];
    pattern.cmd[c].arg_b = words[20 + c];
  }
  for (int i = 0; i < 3; ++i) pattern.carried[i] = words[29 + i];
  for (int c = kStoredEarlyCommands; c < kTileAnimCommands; ++c) {
    const int at = kLateCommandsWord + (c - kStoredEarlyCommands) * 3;
    pattern.cmd[c].op = words[at];
    pattern.cmd[c].arg = words[at + 1];
    pattern.cmd[c].arg_b = words[at + 2];
  }
}

void set_cycle(TileAnimState& state, int64_t cycle) {
  if (cycle > kCycleLimit || cycle < -kCycleLimit) cycle %= kTilesetTiles;
  state.cycle = static_cast<int32_t>(cycle);
}

void restart(TileAnimState& state) {
  state.cycle = 0;
  state.pt = 0;
}

void report_unknown_op(int32_t op, int32_t tileset) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  debug("Unknown tile animation op " + std::to_string(op) + " in tileset " +
        std::to_string(tileset));
}

// Runs one command; false when it leaves pt where it is (end, repeat, a
// failed tag check).
bool run_command(const TileAnimCommand& cmd, TileAnimState& state, int32_t tileset) {
  switch (cmd.op) {
    case 0:
      if (state.pt != 0) state.cycle = 0;
      state.pt = 0;
      return false;
    case 1: set_cycle(state, state.cycle - int64_t{cmd.arg} * 16); return true;
    case 2: set_cycle(state, state.cycle + int64_t{cmd.arg} * 16); return true;
    case 3: set_cycle(state, int64_t{state.cycle} + cmd.arg); return true;
    case 4: set_cycle(state, int64_t{state.cycle} - cmd.arg); return true;
    case 5: state.skip = cmd.arg; return true;
    case 6:
      if (tag_is_set(cmd.arg, 0)) return true;
      restart(state);
      return false;
    case 7: state.cycle = 0; return true;
    case 8: state.pt = 0; return false;
    case 9:
      state.xoff = cmd.arg;
      state.yoff = cmd.arg_b;
      return true;
    default: report_unknown_op(cmd.op, tileset); return true;
  }
}

void cycle_pattern(const TileAnimPattern& pattern, TileAnimState& state, int32_t tileset) {
  if (tag_is_set(pattern.disable_tag, 0)) return;
  if (state.skip > 1) {
    --state.skip;
    return;
  }
  // A wait of 1 ends now; so does a negative wait from corrupt data, which
  // would otherwise stop the pattern for good.
  state.skip = 0;
  for (int ran = 0; ran < kTileAnimCommandsPerTick && state.skip == 0; ++ran) {
    if (state.pt < 0 || state.pt >= kTileAnimCommands) state.pt = 0;
    if (run_command(pattern.cmd[state.pt], state, tileset))
      state.pt = (state.pt + 1) % kTileAnimCommands;
  }
}

}  // namespace

void loadtanim(int32_t tileset, std::span<TileAnimPattern, 2> patterns) {
  if (tileset < 0) {
    report_once(errShowError, "Corrupt map data: invalid tileset " + std::to_string(tileset) +
                                  " loading animations");
    return;
  }
  // A stored size of 0 or less reads nothing; a longer record than ours
  // keeps its extra words out of the pattern.
  const int record_words = std::max(getbinsize(kTapKind) / 2, 0);
  std::vector<int32_t> words(static_cast<size_t>(std::max(record_words, kTapRecordWords)));
  const std::string lump = game_lump_prefix + ".tap";
  const bool full_patterns = getfixbit(kFixbitFullTileAnimations);
  for (int k = 0; k < 2; ++k) {
    std::fill(words.begin(), words.end(), 0);
    const int64_t record = int64_t{tileset} * 2 + k;
    if (record_words > 0 && record <= INT_MAX)
      loadrecord(words, lump, record_words, static_cast<int>(record));
    TileAnimPattern& pattern = patterns[k];
    fill_pattern(pattern, words);
    if (!full_patterns) {
      pattern.carried[0] = tileset;
      pattern.carried[1] = 48;
      pattern.carried[2] = 1;
      pattern.cmd[kStoredEarlyCommands].op = 8;
    }
  }
}

void cycletile(TilesetData& tilesetdata) {
  for (int k = 0; k < 2; ++k)
    cycle_pattern(tilesetdata.anim[k], tilesetdata.state[k], tilesetdata.num);
}

void animatetilesets(std::span<TilesetData*> tilesets) {
  for (size_t i = 0; i < tilesets.size(); ++i) {
    TilesetData* ts = tilesets[i];
    if (!ts) continue;
    if (std::find(tilesets.begin(), tilesets.begin() + static_cast<std::ptrdiff_t>(i), ts) !=
        tilesets.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    cycletile(*ts);
  }
}
