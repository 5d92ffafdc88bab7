// Tag names and the stored text forms of the binary lumps: counted strings in
// word arrays and record files, counted byte and word strings in files, and
// attack captions. Every reader keeps to the bounds of what it was given: a
// stored length is clamped and characters beyond the data are never read.
// Main thread only.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// "" for tag 0, "Never" for 1, "Always" for -1; otherwise the name of tag
// |tag| from the ".tmn" lump, "" above gen[56] or when it cannot be read.
std::string load_tag_name(int tag);

// The counted string whose length word is words[offset] (clamped to
// 0..limit), characters one per word from offset + 1 + gap; characters
// outside 0..255 are dropped.
std::string readbinstring(std::span<const int32_t> words, int offset, int limit, int gap);
// readbinstring on record `record` (record_words words long) of a record
// file; warn is handed to the record reader. "" for a negative record or a
// failed read.
std::string read_record_string(int record, const std::string& filename, int record_words,
                               int offset, int limit, int gap, bool warn);
// At the open file's current position: a 16-bit length, then `size` bytes
// (readcountedstring) or `size` 16-bit words (read_counted_word_string), one
// character each. All of them are consumed; the first length are kept.
std::string readcountedstring(int fnum, int size);
std::string read_counted_word_string(int fnum, int size);

// Words 0 to 39 from record `attack` of the ".dt6" lump, the words from 40
// on from record `attack` of "attack.bin" (getbinsize(0) bytes, at most what
// words holds); words not read are 0.
void read_attack_record(std::span<int32_t> words, int attack);
// How many attack ids ".dt6" or "attack.bin" reaches: from there on every
// record reads as zeros, whatever the attack count says.
int32_t stored_attack_records();
// The attack's caption: the packed string of at most 38 characters whose
// length word is word 73 of its record.
std::string readattackcaption(int attack);
