// Tile animations: the two patterns of each tileset, read from the game's
// ".tap" lump, and the per-tick step that runs their commands.
//
// ".tap" (game_lump_prefix + ".tap"): two records per tileset, record 2N
// pattern 0 and 2N + 1 pattern 1 of tileset N, getbinsize(13) bytes each (314
// in the current format). Words: 0 range start, 1 disable tag, 2-10 / 11-19 /
// 20-28 the op / arg / arg_b of commands 0-8, 29-31 the carried words
// (tileset, 48, 1), 32-33 unused, 34-156 commands 9-49 as {op, arg, arg_b}.
//
// Command ops: 0 end (restart; cycle 0 unless it is command 0), 1 up
// (cycle -= arg * 16), 2 down (+= arg * 16), 3 right (+= arg), 4 left
// (-= arg), 5 wait arg ticks, 6 go on only while tag condition arg holds
// (else restart with cycle 0), 7 cycle 0, 8 repeat (pt 0, cycle kept), 9 set
// the pixel offset (xoff arg, yoff arg_b).
#pragma once
#include <cstdint>
#include <span>

struct TileAnimPattern;
struct TilesetData;

constexpr int kTileAnimCommands = 50;
// Commands run per pattern per tick when none of them waits.
constexpr int kTileAnimCommandsPerTick = 10;

// Reads the two patterns of tileset from ".tap". A negative tileset is
// reported once and leaves the patterns as they are. Words that the lump
// does not hold read as 0. Games without fix bit 32 get the carried words
// (tileset, 48, 1) and command 9 turned into a repeat, so that only the nine
// commands of the old format run.
void loadtanim(int32_t tileset, std::span<TileAnimPattern, 2> patterns);

// Advances the two patterns of one tileset by one tick.
void cycletile(TilesetData& tilesetdata);

// Advances every layer's tileset by one tick; a TilesetData that two slots
// share is advanced once.
void animatetilesets(std::span<TilesetData*> tilesets);
