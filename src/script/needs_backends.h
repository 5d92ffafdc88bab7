// What the built-in commands ask of the on-screen keyboards (src/backends).
#pragma once
#include <cstdint>
#include <string>

// Lets the player edit text with the gamepad-driven keyboard; max_length -1
// is no limit; player -1 uses the default keys. Returns the edited text.
std::string gamepad_virtual_keyboard(const std::string& text, int32_t max_length, int32_t player);
// The same with the touch keyboard; empty_text is shown while text is empty.
std::string touch_virtual_keyboard(const std::string& text, int32_t max_length,
                                   const std::string& empty_text);
