// Fixed-size record files and BSAVE arrays: the older game-data lumps.
//
// A record file is a run of records of n little-endian signed 16-bit words;
// record r (0-based) starts at byte r x n x 2. The file does not say n: the
// caller knows it. In memory a record is an array of 32-bit integers, one per
// word: words are sign-extended when read and cut to their low 16 bits when
// written.
//
// A BSAVE file is a 7-byte header (0xFD, segment 0x9999, offset 0, signed
// 16-bit data length in bytes) followed by the data as 16-bit words.
//
// File positions are 1-based as in the file layer; -1 (and 0 where said)
// means the current position.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace Reload {
struct Node;
}

// ---------------------------------------------------------------------------
// Records

// Reads record r (r = -1: at the current position) of n words into buf. True
// when all 2n bytes were read; a record partly past the end gives partial_ok,
// one wholly past it false. Words not read are 0. With warn, short reads are
// logged (a partial one only when partial_ok is false).
bool loadrecord(std::span<int32_t> buf, int fnum, int n, int r, bool warn = true,
                bool partial_ok = false);
// The same on a file opened for this call and closed with lazyclose. A file
// that cannot be opened zeroes buf's first n elements and gives false.
bool loadrecord(std::span<int32_t> buf, const std::string& filename, int n, int r,
                bool warn = true, bool partial_ok = false);

// How many records of n words the file reaches, a last partial one counted
// (loadrecord reads it with partial_ok); 0 when it cannot be opened or n < 1.
// Records from there on read as zeros, so a count in the game's data that
// names more can be answered without a read for each.
int64_t records_in_file(const std::string& filename, int n);

// Writes buf as record r (r = -1: at the current position) of n words;
// missing elements are written as 0.
void storerecord(std::span<const int32_t> buf, int fnum, int n, int r);
// The same on a file opened (created when missing) for this call.
void storerecord(std::span<const int32_t> buf, const std::string& filename, int n, int r);

// ---------------------------------------------------------------------------
// Single 16-bit values

// Writes the low 16 bits of value at pos (-1 or 0: the current position);
// below -1 nothing is written.
void write_int16_at(int fnum, int64_t pos, int32_t value);
// The signed word at pos (-1 or 0: the current position); below -1, 0.
int32_t read_short_at(int fnum, int64_t pos);
// One signed word at 1-based pos of a file opened for this call; 0 when the
// file cannot be opened.
int32_t readshort_from_file(const std::string& filename, int64_t pos);
// Writes value as one word at 1-based pos of an existing file opened for
// reading and writing for this call; nothing when it cannot be opened.
void writeshort_to_file(const std::string& filename, int64_t pos, int32_t value);

// ---------------------------------------------------------------------------
// BSAVE arrays

// Reads a BSAVE file into array (as many words as it holds, sign-extended;
// elements beyond stay as they were). A missing or unreadable file ends the
// program with fatal_error(message); a bad header (first byte not 0xFD, a
// header shorter than 7 bytes or a negative length) with message +
// " (bad header)".
void bload_array(const std::string& filename, std::span<int32_t> array, const std::string& message);
// Writes length bytes of array (as 16-bit words; 0 for elements it lacks) as
// a BSAVE file, replacing the file. Lengths outside 0..32767 cannot be held
// by the header and are refused.
void bsave_array(const std::string& filename, std::span<const int32_t> array, int length);

// ---------------------------------------------------------------------------
// Hashes of whole files

// The SHA-1 digest of the whole file; 20 zero bytes when it cannot be read.
void file_hash(const std::string& filename, uint8_t digest[20]);
// The same on an open file (read from position 1; afterwards the position is
// at the end of what was read).
void file_hash(int fnum, uint8_t digest[20]);
// The first 8 bytes of that digest as a big-endian integer.
int64_t file_hash_of(const std::string& filename);
int64_t file_hash_of_open(int fnum);

// ---------------------------------------------------------------------------
// Record fields

// buf[index] = min(length, maxlen); the text's bytes one per element from
// index + 1 + gap on; the rest of the maxlen elements 0.
void string_to_record_chars(const std::string& text, std::span<int32_t> buf, int index, int maxlen,
                            int gap = 0);
// buf[index] = min(length, bytes); then (bytes + 1) / 2 elements of two
// characters each, the first in the low byte, padded with zero bytes.
void string_to_record_pairs(const std::string& text, std::span<int32_t> buf, int index, int bytes);
// At the current position: a 16-bit min(length, maxlen), then exactly maxlen
// bytes (the text padded with zero bytes).
void write_fixed_string(int fnum, int maxlen, const std::string& text);
// The same with each character as a 16-bit word (maxlen words).
void write_fixed_string16(int fnum, int maxlen, const std::string& text);

// Stores the byte value at (x, y) of a grid of wide x high cells stored row by
// row (cells[x + y x wide]); outside the grid it is reported once per message.
void writeblock(uint8_t* cells, int wide, int high, int x, int y, int value);

// copyfile, then makes the copy writable; true only when both succeed.
bool copy_file_writable(const std::string& source, const std::string& destination);

// Child `name` of parent, with one "element" child (holding the element
// number, with a float child "damage") per element 0 .. gen[89] - 1 whose
// multiplier is not 1.0 (compared in units of 1/10000).
Reload::Node* save_element_damage_nodes(Reload::Node* parent, const std::string& name,
                                        std::span<const float> damages);

// Renames enemy id through the game data's record reader and writer; only
// for game data with applied fixes 4 and 18.
void writeenemyname(int id, const std::string& name, int source);

// Stores the game's edit password in its current form in gen: word 5 = 257,
// word 6 = 0, word 92 a check value (0 for none), bytes 14..30 filler.
void store_edit_password(const std::string& password);
