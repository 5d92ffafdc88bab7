// The song-number layer over the music back end: what the game, the menus,
// battles and scripts call to change the music.
#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/needs_game.h"
#include "core/needs_debug.h"

int32_t current_song = -1;

namespace {
// The frame-time profiler's category for sound and music.
constexpr int kSoundCategory = 8;
}  // namespace

void music_play_file(const std::string& path) {
  int previous = frame_timer.switch_to(kSoundCategory);
  music_play(path, music_file_format(path));
  frame_timer.switch_to(previous);
}

void play_song_by_id(int song) {
  int previous = frame_timer.switch_to(kSoundCategory);
  std::string path = find_music_file(song);
  if (!path.empty()) music_play(path, music_file_format(path));
  frame_timer.switch_to(previous);
}

void wanted_song_play(int song) {
  if (song != current_song) {
    play_song_by_id(song);
    current_song = song;
  }
  queued_music_change.countdown = 0;
}

void stopsong() {
  current_song = -1;
  music_stop_and_free();
  queued_music_change.countdown = 0;
}
