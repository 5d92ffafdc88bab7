// What the audio side asks of the game flow (src/game): the map-music change
// that a map queues for a later tick. An explicit song choice cancels it, so
// that the queued one does not override it.
#pragma once
#include <cstdint>

struct QueuedMusicChange {
  int32_t countdown = 0;  // ticks; the main loop plays the song when it is 1
  int32_t song = -1;      // negative: stop the music
};
extern QueuedMusicChange queued_music_change;
