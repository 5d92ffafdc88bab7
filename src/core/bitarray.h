// Bit arrays: flags packed sixteen to an element of an integer array (a layout
// the game data keeps from its 16-bit origins). Flag N counted from element w
// is bit N mod 16 of element w + N div 16; bits 16 to 31 are never used.
#pragma once
#include <cstdint>
#include <span>

// 0 or 1. Outside the array (a negative word or bit number included) reports
// "readbit overflow: ..." and gives 0.
int readbit(std::span<const int32_t> bits, int wordnum, int bitnum);
// Sets the flag for a non-zero value, clears it for 0; outside the array
// reports "setbit overflow: ..." and changes nothing.
void setbit(std::span<int32_t> bits, int wordnum, int bitnum, int value);
// readbit as -1 or 0 (mind the argument order).
int xbit_is_set(std::span<const int32_t> bits, int bitnum, int wordnum);

// -1 or 0: option bit n of the game's general data (words 101, 177-178, 222...).
int preference_bit(int n);
// -1 or 0: flag n of the 32-element bit set embedded in a game record.
int record_bitset_readbit(std::span<const int32_t> bitset, int n);

// Passed as default to readblock when the caller has no default: a cell
// outside the grid is then reported once and reads as 0.
constexpr int readblock_no_default = 112343211;
// Cell (x, y) of a byte grid of width x height cells stored row by row.
int readblock(const uint8_t* cells, int width, int height, int x, int y,
              int default_value = readblock_no_default);
