// The old binary save file: every slot of a game in one file beside it, two
// records of 15000 16-bit words per slot. Only read, and a slot's version
// word cleared when the slot is erased.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kOldRecordWords = 15000;
constexpr int kOldSlotBytes = 60000;

// A record of the old save file as 16-bit words (signed); words beyond the
// file's end read as 0. Empty when the file cannot be read.
std::vector<int32_t> read_old_record(const std::string& file, int record);
// A character field of a record: one code a word, words outside 1-255 left
// out.
std::string old_text(const std::vector<int32_t>& rec, int at, int length);
// Word 0 of the slot's first record; 0 when the file or slot is missing.
int old_slot_version(int slot);
// Writes 0 over the slot's version word when the file reaches that far.
void clear_old_slot_version(int slot);

// Fills the game state from an old slot (the game reset first); "" on
// success, else why the slot cannot be read. Nothing is changed on failure.
std::string old_loadgame(int slot);
// The checks old_loadgame makes before it changes anything.
std::string old_slot_loadable(int slot);
void old_load_globals_only(int slot, int first, int last);
