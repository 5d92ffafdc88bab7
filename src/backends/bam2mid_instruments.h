// The FM instrument definitions of BAM songs and the MIDI programs that
// stand for them (used by bam2mid).
#pragma once
#include <cstdint>

// The MIDI program (0..127) of an 11-byte FM instrument definition: the
// index of the first matching entry of the program table, else the program
// of the first matching entry of the second table, else 0.
int bam_instrument_program(const uint8_t definition[11]);
