// Writing a text box back to the game's ".say" lump, the inverse of
// LoadTextBox.
#pragma once
#include <cstdint>

#include "menus/textbox.h"

// Writes box as record number of ".say". A number outside 0..gen(39) is
// logged ("SaveTextBox: invalid record: ") and nothing is written. Lines are
// cut to 38 bytes, choices to 15.
void SaveTextBox(const TextBox& box, int32_t number);
