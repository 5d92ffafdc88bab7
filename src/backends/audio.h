// The audio device and music playback: one music back end, "sdl", built on
// SDL_mixer, playing one song at a time from a file (looping endlessly); and
// the song-number layer the game uses on top of it.
//
// Audio failures never stop the game: each is one line in the debug log and
// the song is simply not heard. Volumes are floats, 1.0 full, given to the
// mixer x 128 rounded. Main thread only (the mixer plays on its own thread,
// which never calls into this module).
#pragma once
#include <cstdint>
#include <string>

// The music back end's name ("sdl") and the description music_init built.
extern std::string musicbackend;
extern std::string musicbackendinfo;
// The song last asked for through wanted_song_play; -1 for none. Script
// commands and battles read and set it too.
extern int32_t current_song;

// Start-up: logs "Initialising music_sdl...", opens the audio device, starts
// the sound effects and logs the back end's description.
void music_init();
// Opens the audio device unless it was opened or failed to open before.
void music_ensure_audio();
// Opens the audio device (22050 Hz, signed 16-bit, stereo, 1024 frames).
void music_open_audio();
// The back end's description for the log; also learns which formats the
// mixer's decoders can play and binds its optional position queries.
std::string music_describe_backend();
// Puts the mixer's music volume back as it was found, frees the song, closes
// the audio device and deletes the MIDI files converted from BAM songs.
void music_close();

// Plays a file from its start, looping, replacing the current song; format
// is its format code (backends/music_files.h). BAM songs are converted to
// MIDI in the temporary folder once per run. Nothing when audio is not open.
void music_play(const std::string& path, int32_t format);
// Frees the current song, which stops it.
void music_stop_and_free();
// Negative volumes become 0; there is no upper limit.
void set_music_volume(float volume);
float get_music_volume();
// Seconds into / length of the current song; -1 when the mixer cannot tell.
double music_get_position();
double music_get_duration();
// True when the mixer moved the song to that many seconds.
bool music_set_position(double seconds);
// A song is loaded and it is not MIDI.
bool music_position_supported();
// The format codes the mixer can play as music.
int32_t music_supported_formats();
// music_play with the format of the file's name.
void music_play_file(const std::string& path);

// Song numbers (0-based). Plays song n's file; when it has none, the current
// song keeps playing.
void play_song_by_id(int song);
// Plays song n unless it is current_song already (even when stopped since),
// then cancels a queued map-music change.
void wanted_song_play(int song);
// current_song = -1, the song freed, a queued map-music change cancelled.
void stopsong();
