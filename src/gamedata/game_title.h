// A game's display title: the lump "browse.txt", a record file of 40-byte
// records: 0 the long name, 1 the about line, each a length word and up to
// 38 characters packed two per word, low byte first. getdisplayname and
// read_fixed_string are declared in core/needs_gamedata.h.
#pragma once
#include <string>

// Record `record` of the "browse.txt" at file, or of the working folder's
// when file is ""; "" when it cannot be read.
std::string read_browse_record(const std::string& file, int record);
// Record 0 of file: the long name of a game, also of one not being played.
std::string load_game_title(const std::string& file);
