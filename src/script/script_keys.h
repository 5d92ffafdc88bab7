// The key query of scripts: the key bits (bit 0 held, bit 1 new press or
// repeat, bit 2 new press) of a scancode 0..163 or a control code -1..-9,
// with the keypad twins and the arrow keys' control codes read alike.
#pragma once
#include <cstdint>

int32_t script_keyval(int32_t key, int32_t player = 0);
