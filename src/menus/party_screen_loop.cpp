/*
 * Splits a modal loop's tick in two; callers handle input and draw between the halves.
 */
#include "menus/party_screen_loop.h"

#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "menus/needs_game.h"

void party_screen_tick_start() {
  setwait(speedcontrol);
  setkeys();
  play_time_tick();
}

void party_screen_tick_end(int page) {
  setvispage(page);
  check_fade_in();
  dowait();
}
