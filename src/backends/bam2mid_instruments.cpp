// Two tables of 128 FM instrument definitions, compared byte for byte with
// the operands of a BAM instrument change. Entry i of the first table is the
// instrument of MIDI program i; entry k of the second stands for the program
// given beside it. Only the entries whose bytes are known to us are filled;
// an empty entry never matches, so an instrument that would have matched one
// plays as program 0 (a different sound, never a fault).
#include "backends/bam2mid_instruments.h"

#include <array>
#include <cstring>
#include <optional>

namespace {

using Definition = std::array<uint8_t, 11>;

struct InstrumentTable {
  std::array<std::optional<Definition>, 128> entries;
  std::array<uint8_t, 128> programs{};
};

InstrumentTable make_program_table() {
  InstrumentTable t;
  for (int i = 0; i < 128; ++i) t.programs[i] = uint8_t(i);
  t.entries[0] = Definition{0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06};
  t.entries[1] = Definition{0x01, 0x01, 0x4B, 0x83, 0xF2, 0x92, 0x50, 0x76, 0x00, 0x00, 0x06};
  t.entries[127] = Definition{0x06, 0x84, 0x00, 0x00, 0xA0, 0xC6, 0xF0, 0x75, 0x00, 0x00, 0x0E};
  return t;
}

InstrumentTable make_mapped_table() {
  InstrumentTable t;
  t.entries[0] = Definition{0x02, 0x01, 0x50, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06};
  t.entries[1] = Definition{0x02, 0x01, 0x50, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06};
  t.entries[2] = Definition{0x01, 0x01, 0x4B, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06};
  t.entries[127] = Definition{0x24, 0x31, 0x54, 0x00, 0x55, 0x50, 0xFD, 0x2D, 0x00, 0x00, 0x0E};
  constexpr uint8_t first_programs[32] = {1,  0,  1,  4,  5,  2,  4,  3,  16, 17, 18,
                                          20, 19, 20, 19, 21, 6,  6,  6,  7,  7,  7,
                                          8,  8,  62, 63, 62, 63, 38, 39, 38, 39};
  std::memcpy(t.programs.data(), first_programs, sizeof first_programs);
  t.programs[127] = 123;
  return t;
}

}  // namespace

int bam_instrument_program(const uint8_t definition[11]) {
  static const InstrumentTable tables[2] = {make_program_table(), make_mapped_table()};
  for (const InstrumentTable& table : tables)
    for (int k = 0; k < 128; ++k) {
      const std::optional<Definition>& entry = table.entries[k];
      if (entry && std::memcmp(entry->data(), definition, entry->size()) == 0)
        return table.programs[k];
    }
  return 0;
}
