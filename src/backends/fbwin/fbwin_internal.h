// What the two halves of the window library share.
#pragma once
#include <SDL.h>

#include <cstdint>

// Starts SDL's video (and joystick) subsystems once; false when video fails.
bool fbwin_start_sdl();
// The open screen SDL gave, or null.
SDL_Surface* fbwin_sdl_screen();
// Moves SDL's pending events into the library's queue and state, and gives a
// changed palette to the screen.
void fbwin_pump();
// Applies the palette entries when they changed since the last time.
void fbwin_flush_palette();
// Forgets the keyboard, queue and key buffer (on close).
void fbwin_reset_input();
// Joysticks opened by the library, closed before SDL's joystick subsystem.
void fbwin_close_joysticks();
