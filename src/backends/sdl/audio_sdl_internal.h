// The music back end's state and the SDL stream registry, shared by the
// files of the audio side and their tests. SDL and SDL_mixer types appear
// only in src/backends/sdl.
#pragma once
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdint>
#include <string>
#include <vector>

struct MusicBackendState {
  // 0 not opened yet, 1 open, -1 opening failed (not tried again).
  int32_t audio_status = 0;
  double volume = 0;  // 0 until audio opens, then 0.5; never below 0
  Mix_Music* music = nullptr;
  SDL_RWops* stream = nullptr;  // the stream the current music was loaded from
  // The mixer's music volume as found when the first song played; -1 before.
  int32_t prior_volume = -1;
  int32_t mixer_version = 0;  // major x 1000 + minor x 100 + patch
  bool modplug = false;       // the mixer lists a "MODPLUG" music decoder
  int32_t supported_formats = 0;
  // Optional mixer entry points (newer mixers only); null when lacking.
  double (*get_position)(Mix_Music*) = nullptr;
  double (*get_duration)(Mix_Music*) = nullptr;
  // MIDI files converted from BAM songs in this run.
  std::vector<std::string> temp_files;
  // The value last handed to Mix_VolumeMusic (-1 none), for inspection.
  int32_t last_mixer_volume = -1;
};
extern MusicBackendState music_state;

// Mix_VolumeMusic(volume), remembered in last_mixer_volume.
void set_mixer_music_volume(int32_t volume);
// volume x 128 rounded to the nearest integer (the mixer's volume scale).
int32_t mixer_volume(double volume);

// The sound-effect side's part of closing the audio: its channel-finished
// callback counts as not registered any more.
void sound_forget_channel_callback();

// Streams whose close operation is guarded: closing one twice is logged
// instead of freeing it twice.
SDL_RWops* safe_SDL_RWops(SDL_RWops* stream);
void safe_RW_close(SDL_RWops* stream);
int SDLCALL safe_rwops_close(SDL_RWops* stream);
