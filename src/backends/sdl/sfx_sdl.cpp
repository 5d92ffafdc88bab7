// The sound slots over SDL_mixer's channels, and the global sound volume.
#include <string>

#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "backends/sdl/sfx_sdl_state.h"
#include "backends/sfx.h"
#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "storage/folders.h"

namespace sfx_sdl_state {

// Plays sound effects with slot n tied to mixer channel n, so one number serves both the sample
// table and the SDL_mixer calls. A sample is loaded into a free or evicted slot, played by that
// slot number, and keeps its chunk until it is unloaded or evicted. The playing flag is shared
// with the mixer, whose callback clears it when a channel ends. Sound_init must run first, as it
// provides the channels and the callback.
SoundSlot slots[kSlots];
SoundState sound;

}  // namespace sfx_sdl_state

using namespace sfx_sdl_state;

namespace {

SoundSlot* slot_at(int slot) { return slot >= 0 && slot < kSlots ? &slots[slot] : nullptr; }

void unload_all() {
  for (int i = 0; i < kSlots; ++i) sound_unload(i);
}

// A slot for a new sample: the lowest unused one, else the first one that is
// not playing after the last evicted (freed here); -1 when all play.
int free_slot() {
  for (int i = 0; i < kSlots; ++i)
    if (!slots[i].used) return i;
  for (int step = 1; step <= kSlots; ++step) {
    // Continues round the table from the last eviction, so that the same slot is not always the
    // victim: after slot 15 comes (15 + 1) % 16 = 0. The last step tries the previously evicted
    // slot itself.
    int i = (sound.last_evicted + step) % kSlots;
    if (!slots[i].playing) {
      sound.last_evicted = i;
      sound_unload(i);
      return i;
    }
  }
  return -1;
}

}  // namespace

void sound_init() {
  if (sound.initialised) return;
  // The device must be open before the channels are allocated, because opening it sets SDL_mixer's
  // own default of 8 channels.
  if (music_state.audio_status == 0) music_open_audio();
  Mix_AllocateChannels(kSlots);
  if (!sound.callback_registered) {
    Mix_ChannelFinished(sound_channel_finished);
    sound.callback_registered = true;
  }
  sound.initialised = true;
}

void sound_close() {
  if (!sound.initialised) return;
  unload_all();
  sound.initialised = false;
}

void reset_sound_slots() {
  if (sound.initialised) unload_all();
}

// Only drops the note that the callback is set; the next sound_init after a sound_close registers
// it again.
void sound_forget_channel_callback() { sound.callback_registered = false; }

int sound_load(const std::string& path, int effect) {
  if (path.empty() || !isfile(path)) return -1;
  record_opened_file(path);
  // The final 1 makes SDL_mixer close the file itself, also when loading fails.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
  if (!chunk) {
    debug("Couldn't Mix_LoadWAV " + path + " : " + SDL_GetError());
    return -1;
  }
  int slot = free_slot();
  if (slot < 0) {
    // No slot took ownership of the chunk, so it is freed here.
    Mix_FreeChunk(chunk);
    debugline("sound_load(\"" + path + "\", " + std::to_string(effect) +
              ") no more sound slots available");
    return -1;
  }
  SoundSlot& s = slots[slot];
  s.chunk = chunk;
  s.used = -1;
  s.playing = 0;
  s.effect = effect;
  return slot;
}

void sound_play(int slot, int loops, float volume) {
  // Slot -1 is what a failed sound_load returns, so it is ignored quietly; other unusable slots
  // are reported.
  if (slot == -1) return;
  SoundSlot* s = slot_at(slot);
  if (!s || !s->used) {
    showbug("sound_play: not loaded");
    return;
  }
  // A sound already playing is not restarted: the call only resumes it if paused and sets its
  // volume.
  if (!s->playing) {
    // Marked before the start: a very short sample can end, and the mixer
    // clear the flag from its thread, before Mix_PlayChannelTimed returns.
    s->playing = -1;
    if (Mix_PlayChannelTimed(slot, s->chunk, loops, -1) == -1) {
      s->playing = 0;
      debug("sfx " + std::to_string(s->effect) + " Mix_PlayChannel failed:" + SDL_GetError());
      return;
    }
  }
  if (Mix_Paused(slot)) Mix_Resume(slot);
  Mix_Volume(slot, mixer_volume(volume));
}

void sound_pause(int slot) {
  SoundSlot* s = slot_at(slot);
  // The playing flag stays set during a pause, so sound_playing still says true and free_slot does
  // not evict the sample.
  if (s && s->playing) Mix_Pause(slot);
}

void sound_stop(int slot) {
  SoundSlot* s = slot_at(slot);
  if (!s || !s->playing) return;
  Mix_HaltChannel(slot);
  s->playing = 0;
}

bool sound_playing(int slot) {
  SoundSlot* s = slot_at(slot);
  return s && s->used && s->playing;
}

void sound_setvolume(int slot, float volume) {
  if (slot_at(slot)) Mix_Volume(slot, mixer_volume(volume));
}

void sound_unload(int slot) {
  SoundSlot* s = slot_at(slot);
  // Makes a second unload harmless, and lets unload_all run over empty slots.
  if (!s || !s->used) return;
  Mix_FreeChunk(s->chunk);
  s->chunk = nullptr;
  s->playing = 0;
  s->used = 0;
  s->effect = 0;
}

int sound_slot_with_id(int effect) {
  // Nothing stops an effect from being loaded twice; the lowest slot holding it wins.
  for (int i = 0; i < kSlots; ++i)
    if (slots[i].used && slots[i].effect == effect) return i;
  return -1;
}

SoundSlot* sound_slotdata(int slot) {
  SoundSlot* s = slot_at(slot);
  return s && s->used ? s : nullptr;
}

int sound_lastslot() { return kSlots - 1; }

// Called by the mixer, possibly on its own thread, so it only clears the flag and leaves the chunk
// loaded for another play.
void sound_channel_finished(int channel) {
  if (SoundSlot* s = slot_at(channel)) s->playing = 0;
}

void set_global_sfx_volume(float volume) {
  sound.global_volume = volume;
  for (int i = 0; i < kSlots; ++i)
    if (slots[i].used) sound_setvolume(i, slots[i].volume * volume);
}

float get_global_sfx_volume() { return sound.global_volume; }
