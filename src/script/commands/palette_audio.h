// What the palette and sound commands share with the rest of the
// interpreter: the old sound-slot table and the colour scale conversions.
#pragma once
#include <array>
#include <cstdint>

// Early scripts addressed sounds by one of eight slots; entries hold the
// sound number + 1 (0 none). The table counts only once a slot was set.
struct OldSoundTable {
  std::array<int32_t, 8> entry{};
  bool in_use = false;
};
extern OldSoundTable old_sound_table;

// n itself while the old table is unused; else entry n - 1 for n 0..7 (so
// -1 for an empty entry) and 0 for any other n.
int32_t map_old_sound_slot(int32_t n);
// 0..63 to a byte: 0 and below 0, 1..62 v * 4 + 3, 63 and above 255.
int32_t colour_6bit_to_8bit(int32_t v);
// A byte to 0..63 (x 0.25 rounded, halves to even).
int32_t colour_8bit_to_6bit(int32_t byte);
// Adds 4 x the amounts to the red, green and blue of master-palette entries
// first..last (0..255), clamped to 0..255.
void tweak_master_palette(int32_t red, int32_t green, int32_t blue, int32_t first, int32_t last);
// The playing flag of the sound slot holding sound; 0 when none holds it.
int32_t sfx_is_playing(int32_t sound);
