// The frame of every party screen's and shop's modal loop.
#pragma once

// setwait with the game's tick, setkeys, the play-time tick.
void party_screen_tick_start();
// Shows page, runs a due fade-in and waits out the tick.
void party_screen_tick_end(int page);
