// Bringing the record counts of the general data into line with the lumps
// that hold the records, before the upgrader converts anything. A count word
// is the index of a `gen` word that holds (number of records - offset - 1):
// offset 0 when the word is the highest record number, -1 when it is the
// number of records. These change `gen` and, where a lump is too short or
// empty, pad the lump with zero bytes; they never delete data.
#pragma once
#include <cstdint>
#include <string>

// Sets gen(count_word) so that it describes `records` records (at least 1),
// with an upgrade message when the count changes.
void adjust_record_count(int count_word, int64_t records, const std::string& path,
                         const std::string& description, int offset);
// The count of the lump at path read as header_size bytes and records of
// record_size bytes; a lump whose length is not a whole number of records
// is padded to the next one and reported at error level `level`.
void fix_record_count(int count_word, int32_t record_size, const std::string& path,
                      const std::string& description, int32_t header_size, int offset,
                      int level);
// A lump with no record after its header (or none at all) gets one empty
// record.
void fix_recordless_lump(const std::string& path, int32_t record_size, int32_t header_size);

// The count word of sprite type sprite_type describes `records` records.
void fix_sprite_record_count(int32_t sprite_type, int64_t records);
// The old ".pt" + type lump of the game and its count.
void fix_sprite_lump(int32_t sprite_type);
// The count of a sprite type from its sprite-set document, or from its old
// lump when the game has no such document yet.
void fix_spriteset_record_count(int32_t sprite_type);

// gen(0), the highest map number, from the map lumps in the working folder.
void fix_map_count();
