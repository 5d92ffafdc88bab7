// Names of slice lookup codes: the engine's special (negative) codes with
// their fixed names, and the game author's own (positive) codes, named by
// the lines of "slicelookup.txt" in the game's working folder.
#pragma once
#include <string>
#include <vector>

// Display name of any code: "" for 0, the special code's name, or the
// author's name for it; otherwise "Lookup" + the code when show_unknown, else
// "". Positive codes re-read the names file every time: for messages and
// editor displays, not for every frame.
std::string SpecialLookupCodeName(int code, bool show_unknown = true);

// Reads a text file into list, one element per line with backslash escapes
// decoded (line i at index i). A missing or empty file gives one empty element.
void load_string_list(std::vector<std::string>& list, const std::string& filename);

