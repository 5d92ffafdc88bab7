// The key query of scripts: the key bits (bit 0 held, bit 1 new press or
// repeat, bit 2 new press) of a scancode 0..163 or a control code -1..-9
// for one player (0: every player), with the keypad twins and the arrow
// keys' control codes read alike, and mouse buttons as keys when the game
// says so ("/mouse/click_keys").
#pragma once
#include <cstdint>

int32_t script_keyval(int32_t key, int32_t player = 0);
// Whether the game lets mouse buttons count as keys.
bool mouse_buttons_are_keys();
// A script reading keys keeps the on-screen gamepad up for half a second.
void keep_virtual_gamepad_for_keys();
