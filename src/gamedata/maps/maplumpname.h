// The file names of the lumps a game keeps one per map: the map number and
// a letter ("t" tiles, "p" pass map, "e" foe map, "l" NPC instances, "n" NPC
// definitions, "d" door links, "z" zones).
#pragma once
#include <string>

// game_lump_prefix + "." + letter + the number in two digits for maps 0-99;
// the working folder + the number + "." + letter above 99. A negative number
// is reported as a bug and still gives a name.
std::string maplumpname(int map, const std::string& letter);
