// The record-size table "binsize.bin" and the applied-fixes table
// "fixbits.bin" of the game in the working folder.
//
// "binsize.bin" holds one little-endian signed 16-bit size in bytes per
// record kind (kind k at byte 2k): how long the records of that kind were
// when the data was written. Kinds past its end, and all kinds when it is
// missing, take the size their lump had before the kind was recorded.
//
// "fixbits.bin" is a bit array: bit n is bit n mod 8 of byte n / 8. A set bit
// records that a one-time correction of old data was applied. Bits beyond
// the file read as clear.
//
// Both are read on first use and kept until dropped (game reset, live
// reload). getfixbit is declared in core/needs_gamedata.h. Main thread only.
#pragma once
#include <cstdint>

// ---- Record sizes ---------------------------------------------------------------------

// The record kinds: 0 "attack.bin", 1 ".stf", 2 "songdata.bin", 3
// "sfxdata.bin", 4 ".map", 5 "menus.bin", 6 "menuitem.bin", 7 "uicolors.bin",
// 8 ".say", 9 map NPC definitions, 10 ".dt0", 11 ".dt1", 12 ".itm", 13
// ".tap", 14 "lookup1.bin".
constexpr int binsize_kinds = 15;
// A current "binsize.bin" is exactly this long.
constexpr int current_binsize_length = binsize_kinds * 2;

// The stored record size of kind; a kind outside 0..14 is reported (level
// 8) and gives 0.
int32_t getbinsize(int kind);
// The size that this build writes; 0 for other kinds.
int32_t curbinsize(int kind);
// The last word index of a buffer that holds a record of kind whether it is
// stored or current: max(getbinsize, curbinsize) / 2 - 1.
int32_t dimbinsize(int kind);
int32_t dimbinsize_attack();
// Fills the cache from the working folder's "binsize.bin".
void load_binsize();
// Stores size (as a 16-bit word) for kind in "binsize.bin", growing the file
// with zero words, and in the cache. An unknown kind is reported (level 8)
// and nothing is written; an unwritable file is shown on the error screen
// and the cache keeps its value.
void setbinsize(int kind, int32_t size);
// Drops the cache; the next query reads the file again.
void clear_record_sizes_cache();

// ---- Applied fixes -----------------------------------------------------------------------

// The highest fix bit that this build knows.
constexpr int last_known_fixbit = 33;

// Fills the cache from the working folder's "fixbits.bin".
void load_fixbits();
// Drops the cache; the next query reads the file again.
void clear_stored_fixbits();
// Sets or clears bit in "fixbits.bin", growing the file with zero bytes, and
// drops the cache. A bit outside 0..last_known_fixbit, or a file that cannot
// be written, ends the program through the fatal error screen: an upgrade
// must not go on without recording its fixes.
void setfixbit(int bit, bool value);
// The highest bit that the cached "fixbits.bin" can hold (length x 8 - 1);
// -1 for a missing or empty file.
int64_t fixbits_highest_bit();

// Extends the open file fnum with zero bytes to length bytes when it is
// shorter, keeping the file position.
void ensure_file_length(int fnum, int64_t length);
