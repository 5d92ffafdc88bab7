// The full-screen editor of a set of option bits, and the game's own
// preference bits through it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One row: bit < 0 is a heading that cannot be selected. Caption prefixes:
// "!" an inverted bit (the option is on when the bit is clear), "##" a row
// shown only with show_hidden; leading "#" characters are never shown.
struct BitsetItem {
  int32_t bit = -1;
  std::string caption;
};

// Returns 0 when cancelled, 1 when the back row (cursor -1) or a heading
// was confirmed, 2 when a bit changed and return_on_change is set. Bit N
// is bit N mod 16 of word word_offset + N / 16 of bits. cursor is the row
// to start on and, afterwards, the row the cursor was on.
int bitset_menu(std::span<int32_t> bits, int word_offset, const std::vector<BitsetItem>& items,
                const std::string& help_key, int32_t& cursor, bool return_on_change = false,
                const std::string& title = "", const std::string& back_caption = "Previous Menu",
                bool show_numbers = false, bool show_hidden = false);
// Rows from names: bit = the name's index; empty names are left out
// unless show_hidden.
int bitset_menu(std::span<int32_t> bits, int word_offset, const std::vector<std::string>& names,
                const std::string& help_key, int32_t& cursor, bool return_on_change = false,
                const std::string& title = "", const std::string& back_caption = "Previous Menu",
                bool show_numbers = false, bool show_hidden = false);

// The game's 112 preference bits (general data words 101, 177, 178, 222 to
// 225) edited through bitset_menu.
void general_bitsets_menu(const std::vector<std::string>& names, const std::string& help_key);
void general_bitsets_menu(const std::vector<BitsetItem>& items, const std::string& help_key);
