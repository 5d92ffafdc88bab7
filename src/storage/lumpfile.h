// Lumped game files (".rpg", and the ".qlp" script lumps): a plain run of
// named files with no header and no index. Each record is the name (1 to 50
// bytes of 32 and above, no "/" or "\"), a 0 byte, the data length as two
// 16-bit little-endian halves, high half first (bytes B0 B1 B2 B3 give
// B0*2^16 + B1*2^24 + B2 + B3*2^8), then the data.
//
// The player never reads lumps in place: it copies them out ("unlumps")
// into a folder under their lower-cased names (A to Z only) and reads the
// files there. Nothing is ever written outside the destination folder.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

// Unlumps every lump; the same as unlumpfile(lumpfile, "", destdir, ...).
// Always true.
bool unlump(const std::string& lumpfile, const std::string& destdir, bool showerrors);

// Unlumps the lumps that mask selects. A corrupt file is reported as
// lumpfile + " appears to be corrupt: " + the walk's message (the error
// screen with a hint when showerrors, else a debug error line); the lumps
// before the fault stay extracted.
void unlumpfile(const std::string& lumpfile, const std::string& mask, const std::string& destdir,
                bool showerrors);

// The walk: "" when it reached the end of the file (or, for a mask without
// wildcards, its one lump), else what is wrong with the file. destdir gets
// a trailing "/" when it lacks one.
std::string unlump_lumps(const std::string& lumpfile, const std::string& mask, std::string& destdir,
                         bool showerrors);

// Copies length bytes from the current position of the open file number
// source into a new file destpath (sourcename names the lumped file in
// messages). False when destpath cannot be opened (nothing is read then) or
// a write to it fails.
bool extract_lump(int source, const std::string& sourcename, const std::string& destpath,
                  uint32_t length, bool showerrors);

// False for a name holding "/", "\" or a byte below 32, and for "." and
// ".."; true otherwise, the empty name included.
bool lump_name_allowed(const std::string& name);

// The lump mask test: "?" one character, "*" a run of them (one or more
// when more mask text follows, any number at the end). Case-sensitive.
bool mask_match(const std::string& name, const std::string& mask);

// Copies one lump of a game (a lumped file or a game folder) into destdir
// under its lower-cased name; with a wildcard, every matching lump of a
// lumped file, or the first matching file of a folder.
void copylump(const std::string& game, const std::string& lumpname, std::string& destdir,
              bool ignore_missing = false);

// Copies every file (no folders, no links) of srcdir into destdir; hidden
// files only with findhidden; lowercase gives each copy the lower-cased name.
void copyfiles(const std::string& srcdir, const std::string& destdir, bool findhidden = false,
               bool lowercase = false);
