// Sound effects: samples played on the mixer's channels beside the music.
// Sixteen sound slots, slot k played on mixer channel k, form a cache of the
// most recently used effects: a later play of the same effect reuses its
// slot, a new one takes a free slot or evicts one that is not playing, in
// round-robin order.
//
// Main thread, except sound_channel_finished, which the mixer calls on its
// audio thread; it touches only the playing flag of one slot, a single
// atomic word.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct Mix_Chunk;

struct SoundSlot {
  int32_t effect = 0;          // effect number; -1 for a sample loaded by file name
  float volume = 0;            // last asked for by play_sfx_by_id, before the global factor
  int32_t used = 0;            // -1 while a sample is loaded
  std::atomic<int32_t> playing{0};  // -1 from the channel's start until it ends or is stopped
  Mix_Chunk* chunk = nullptr;  // null exactly when not used
};

// ---- Slots (the slot number is the channel number; -1 is no slot) --------

// Opens the audio if it was never tried, allocates 16 channels and hands the
// mixer sound_channel_finished; once.
void sound_init();
// Unloads every slot and marks the sound side closed.
void sound_close();
// Unloads every slot (a game reset); the sound side stays open.
void reset_sound_slots();
// Loads a sample file into a free slot (or one evicted); effect is recorded
// in it. -1 for a missing file, a load failure or when every slot plays.
int sound_load(const std::string& path, int effect);
// Starts the slot's channel unless it plays already (a paused channel is
// resumed), then sets its volume. loops: 0 once, n n + 1 times, -1 for ever.
void sound_play(int slot, int loops, float volume);
void sound_pause(int slot);
// Halts the channel; the sample stays loaded.
void sound_stop(int slot);
bool sound_playing(int slot);
void sound_setvolume(int slot, float volume);
// Frees the sample (the mixer stops the channel) and empties the slot.
void sound_unload(int slot);
// The lowest used slot holding the effect, or -1.
int sound_slot_with_id(int effect);
// The slot's record when 0 <= slot <= 15 and it is used; else null.
SoundSlot* sound_slotdata(int slot);
int sound_lastslot();
// The format codes the mixer loads as samples (OGG, MP3, WAV, FLAC, OPUS).
int32_t sound_supported_formats();
// The mixer's channel-finished callback: the slot stops counting as playing.
void sound_channel_finished(int channel);

// ---- Effects by number --------------------------------------------------

// "sfx<n>" in the working folder with the first existing extension of ogg,
// flac, mp3, wav; "" when none.
std::string find_sfx_file(int effect);
// Plays the effect, loading it when it is not cached; volume 1.0 is full and
// is multiplied by the global sound volume.
void play_sfx_by_id(int effect, int loops, float volume);
void stopsfx(int effect);
void pausesfx(int effect);
// Unloads every slot holding the effect, so a changed file loads afresh.
void freesfx(int effect);
// Stores the global volume (not clamped) and applies it to every used slot.
void set_global_sfx_volume(float volume);
float get_global_sfx_volume();
