// Writers of the lumps that keep their old binary record forms: attack
// record halves, NPC definitions, the old NPC location lump, door links,
// master palettes, and two helpers that put 32-bit values into records of
// 16-bit words. (The menu writers need the menus' own records and live with
// them; gamedata/needs_menus.h.) Words are the low 16 bits of the integers.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/needs_gfx.h"  // RGBcolor
#include "gamedata/maps/doors.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/old_elementals.h"

// Record attack of "attack.bin": the first getbinsize(0) / 2 elements of
// record; nothing when that size is below 2 bytes.
void save_attack_extended_record(std::span<const int32_t> record, int attack);
// Record attack of ".dt6" (40 words).
void save_old_attack_record(std::span<const int32_t> record, int attack);

// The NPC definition lump (also the "_n.tmp" map-state file): the 7-byte
// header kept as it is (zeros in a new file), then one 19-word record per
// definition with a speed of 10 stored as 3; the file ends after the last
// record. When the stored definition size is not 19 words it is reported
// ("SAVENPCD: maxNPCDataField not updated", level 8) and nothing is written.
void savenpcd(const std::string& filename, const NPCDefPool& definitions);

// The old NPC location lump: the header bytes kept, then six arrays of 300
// words from byte 7: x / 20, y / 20 + 1 (rounded to nearest, halves to
// even), id, direction, frame, pool.
void save_npc_locations(NPCTable instances, const std::string& filename);

// The door-link lump: with_header the 7-byte array-file header, then the
// five arrays of 200 words. A file that cannot be written is shown as
// "Couldn't save " + file on the non-fatal error screen.
void SerializeDoorLinks(const std::string& filename, const MapDoorLinks& links, bool with_header);

// Palette's record of "palettes.bin" (header and record size kept, or 4 and
// 768 in a new file); for the default master palette gen(78) also ".mas".
void save_master_palette(const RGBcolor colours[256], int palette);
// ".mas" from master palette gen(78): 768 values of 0..63 as an array file.
void write_old_master_palette();

// record[word] = type, then the value's low and high 16 bits (signed).
void store_fail_condition(const AttackElementCondition& condition, std::span<int32_t> record,
                          int word);
// The bits of a 32-bit value as two signed words, low half first.
void store_float_words(std::span<int32_t> record, int word, int32_t value);
// Codes 32..126 kept, 134 and 169 as "(C)", every other code dropped.
std::string printable_ascii_text(const std::string& text);
