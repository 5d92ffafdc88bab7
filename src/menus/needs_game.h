// What the menus ask of the game flow (src/game): the pending fade-in that
// a modal screen runs when it is due, and whether the player may leave.
#pragma once

// True while a fade-in queued by the game flow has not run yet.
bool fade_in_pending();
// Runs the queued fade-in when its delay is over.
void check_fade_in();
// Whether the player may leave the game from here.
bool exit_allowed();
