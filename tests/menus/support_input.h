// Setting one tick's keys, typed text and mouse directly, for the per-tick
// cursor and editor functions.
#pragma once
#include <initializer_list>
#include <string>

#include "core/needs_backends.h"

// Default bindings, no keys, no text, the mouse reset and outside the window.
void input_reset();
// This tick: the listed scancodes are pressed (new press, held), everything
// else up; typed is this tick's text.
void input_tick(std::initializer_list<int> pressed, const std::string& typed = "");
// Keys held since an earlier tick, without a new press.
void input_hold(std::initializer_list<int> held);
MouseInfo& test_mouse();
// This tick, no keys, and the pointer (in the window) at (x, y): buttons
// held now, released the buttons that went up this tick after a drag of
// drag pixels.
void mouse_tick(int x, int y, int buttons, int released, int drag = 0);
