// Opening a game's data: recognising a game path, its lump-name prefix, the
// general data and the checks of the data format before and after the
// upgrade.
//
// A game is a lumped file (".rpg") or a folder of lumps (".rpgdir" by
// convention). Either way the player reads the lumps from the working folder
// (`workingdir`): a lumped game is unlumped into it and a game folder copied
// into it; only a folder handed over by the editor that spawned the player is
// read in place.
//
// The opening order, which every function here relies on:
//   choose_game_path         the game file or folder (step 1)
//   load_game_general_data   archinym, `gen`, the format version (2 to 4)
//   make_game_lumps_available                                       (5)
//   set_game_prefix_and_title                                       (6)
//   check_game_format                                               (7)
//   load_game_font                                                  (8)
//   the upgrader, unless spawned by the editor                      (9)
//   require_current_format                                          (10)
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_script.h"  // QLPHeader

// The data format that this build reads and writes (`gen` word 95).
constexpr int32_t current_gen_version = 23;

// The game's lump-name prefix: lower case, no folder, no separators.
extern std::string archinym;

// ---- Recognising a game --------------------------------------------------------------

// The path ends in ".rpg" (any letter case) and names a readable file.
bool is_rpg(const std::string& path);
// The path is a folder that holds a readable "archinym.lmp".
bool is_rpgdir(const std::string& path);

// The prefix of the game whose lumps are in folder; source names the game in
// messages. The first line of "archinym.lmp" in lower case, else the name of
// the one "*.gen" file there. A folder that is neither ends the program
// (fatal_error): it is not a game. Never returns an empty prefix, nor one
// that could name a file outside the folder.
std::string read_archinym(const std::string& folder, const std::string& source);
// Line 2 of the working folder's "archinym.lmp" (the program version that
// made it), "" when it has no second line.
std::string read_archinym_version();

// ---- The opening steps ------------------------------------------------------------------

// Sets game_path to path when it is a lumped game or a game folder (trailing
// separators removed); otherwise ends the program with path + " disappeared!".
void choose_game_path(const std::string& path);
// Reads the archinym and `gen` (from a copy in tmpdir, deleted afterwards)
// and warns about data newer than this build.
void load_game_general_data();
// Fills the working folder: unlumps a lumped game, copies a game folder into
// tmpdir + "playing.tmp"; a folder handed over by the editor stays in place.
void make_game_lumps_available();
// game_lump_prefix, the log lines "workingdir: " and "Name: ", and the
// window title.
void set_game_prefix_and_title();
// The game's font (game_lump_prefix + ".fnt") into game_font_bits; a missing
// font ends the program.
void load_game_font();

// ---- Format checks ----------------------------------------------------------------------

// Before the upgrade: record sizes, fix bits, element count and script
// format of the data as it is; data newer than this build is warned about
// once and loading goes on.
void check_game_format();
// After the upgrade: a fatal error screen unless the data is now in the
// current format (format version 23 and a 30-byte "binsize.bin").
void require_current_format();

// The warning screen for data newer than this build, shown at most once per
// game: a later call for the same game_path only returns.
void warn_unsupported_game();
// The address that the warnings send the player to for a newer build.
extern const char* const quendaro_download_address;

// ---- Script archive header ------------------------------------------------------------

// The error-marked log line for a script archive made by a newer compiler,
// "" when this build runs its scripts. Only for a valid header.
std::string future_ql_format_line(const QLPHeader& header);
