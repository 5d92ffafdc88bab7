// Playing one song at a time through SDL_mixer, its volume and position.
#include <algorithm>
#include <cstdio>
#include <string>

#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/os.h"
#include "core/paths.h"
#include "storage/folders.h"

namespace {

// The MIDI file a BAM song is converted to in the temporary folder. The size
// in the name tells apart songs of the same name from different games.
std::string converted_bam_name(const std::string& path) {
  // The size is read from the original BAM file, since the converted one may not exist yet.
  int64_t size = get_file_size(path);  // -1 for a missing file: named as size 0
  char hex[16];
  // Only the size modulo 4096 goes into the name, in hex: 5000 bytes gives 904, written 388. Sizes
  // a multiple of 4096 apart share a name.
  std::snprintf(hex, sizeof hex, "%llx", (unsigned long long)(size < 0 ? 0 : size % 4096));
  return tmpdir + trimpath(path) + "-" + hex + ".bmd";
}

// Older ModPlug decoders play modules twice as loud as everything else.
double module_volume_factor(int32_t format) {
  // Version 1.2.12 is stored as 1212 and is the last one halved.
  bool loud_modplug = (format & FORMAT_MODULES) && music_state.modplug &&
                      music_state.mixer_version <= 1212;
  return loud_modplug ? 0.5 : 1.0;
}

}  // namespace

// Conversion comes before the old song is stopped, but opening comes after, so a song that can't
// be opened leaves silence.
void music_play(const std::string& path, int32_t format) {
  if (music_state.audio_status != 1) return;
  std::string songname = path;
  if (format == FORMAT_BAM) {
    songname = converted_bam_name(path);
    // A converted file already on disk is reused and not listed in temp_files, which holds only
    // what this run converted.
    if (!real_isfile(songname)) {
      bam2mid(path, songname);
      std::vector<std::string>& temps = music_state.temp_files;
      if (std::find(temps.begin(), temps.end(), songname) == temps.end()) temps.push_back(songname);
    }
  }

  // The old song must go first, because its two pointers are overwritten below.
  music_stop_and_free();
  record_opened_file(songname);
  SDL_RWops* rw = SDL_RWFromFile(songname.c_str(), "rb");
  if (!rw) {
    debug("Couldn't SDL_RWFromFile(" + songname + "): " + SDL_GetError());
    return;
  }
  // The stream is kept beside the music because the mixer goes on reading from it during play.
  music_state.stream = safe_SDL_RWops(rw);
  music_state.music = Mix_LoadMUS_RW(music_state.stream);
  if (!music_state.music) {
    debug("Could not load song " + songname + " : " + SDL_GetError());
    return;
  }
  // A loop count of -1 repeats the song until it is stopped.
  if (Mix_PlayMusic(music_state.music, -1) != 0) {
    debug("Could not Mix_PlayMusic " + songname + " : " + SDL_GetError());
    music_stop_and_free();
    return;
  }
  // Passing -1 only queries the volume, so this has to run before the first song's volume is set.
  if (music_state.prior_volume == -1) music_state.prior_volume = Mix_VolumeMusic(-1);
  // At volume 0.5 the mixer gets 64, or 32 for a module that needs halving.
  set_mixer_music_volume(mixer_volume(module_volume_factor(format) * music_state.volume));
}

// The music is freed before the stream it reads from. Both pointers are cleared, so a repeated
// call does nothing.
void music_stop_and_free() {
  if (music_state.music) {
    Mix_FreeMusic(music_state.music);
    music_state.music = nullptr;
  }
  if (music_state.stream) {
    safe_RW_close(music_state.stream);
    music_state.stream = nullptr;
  }
}

void set_music_volume(float volume) {
  // The value is kept even while audio is closed; negative input becomes 0.
  music_state.volume = std::max(0.0f, volume);
  if (music_state.audio_status == 1) set_mixer_music_volume(mixer_volume(music_state.volume));
}

float get_music_volume() { return float(music_state.volume); }

double music_get_position() {
  if (!music_state.get_position) return -1;
  return music_state.get_position(music_state.music);
}

double music_get_duration() {
  if (!music_state.get_duration) return -1;
  return music_state.get_duration(music_state.music);
}

bool music_set_position(double seconds) { return Mix_SetMusicPosition(seconds) == 0; }

bool music_position_supported() {
  // False for MIDI and also when no song is loaded.
  return music_state.music && Mix_GetMusicType(music_state.music) != MUS_MID;
}

int32_t music_supported_formats() { return music_state.supported_formats & FORMAT_ALL; }
