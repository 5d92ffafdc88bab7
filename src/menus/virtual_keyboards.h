// The two on-screen keyboards (touch and gamepad) and what the touch one
// counts as its active buttons. touch_virtual_keyboard and
// gamepad_virtual_keyboard are declared in script/needs_backends.h.
#pragma once
#include <vector>

struct Slice;

// Appends the buttons under slice that can be pressed now: keys, Enter,
// Del, Shift and Symbols; only the shown page of the page select counts.
void get_virtual_keyboard_buttons(Slice* slice, std::vector<Slice*>& list);
