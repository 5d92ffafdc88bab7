// Sound effects by number: their files in the game's working folder, and
// playing, pausing, stopping and forgetting them through the sound slots.
#include "backends/music_files.h"
#include "backends/audio.h"
#include "backends/sfx.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "storage/folders.h"

namespace {
constexpr int kSoundCategory = 8;  // the frame-time profiler's sound and music
}  // namespace

std::string find_sfx_file(int effect) {
  std::string base = add_trailing_slash(workingdir) + "sfx" + std::to_string(effect);
  // The first match wins, so if both sfx5.ogg and sfx5.wav exist, the .ogg is played.
  for (const char* ext : {".ogg", ".flac", ".mp3", ".wav"})
    if (real_isfile(base + ext)) return base + ext;
  return "";
}

void play_sfx_by_id(int effect, int loops, float volume) {
  int previous = frame_timer.switch_to(kSoundCategory);
  int slot = sound_slot_with_id(effect);
  // With no file the path is empty and sound_load gives -1, so the request ends silently, as it
  // does when every slot is playing.
  if (slot == -1) slot = sound_load(find_sfx_file(effect), effect);
  if (slot != -1) {
    sound_play(slot, loops, volume * get_global_sfx_volume());
    // The slot keeps the volume before the global factor: 0.5 asked for at a global 0.5 plays at
    // 0.25 but is recorded as 0.5.
    if (SoundSlot* s = sound_slotdata(slot)) s->volume = volume;
  }
  frame_timer.switch_to(previous);
}

void stopsfx(int effect) {
  int slot = sound_slot_with_id(effect);
  if (slot != -1) sound_stop(slot);
}

void pausesfx(int effect) {
  int slot = sound_slot_with_id(effect);
  if (slot != -1) sound_pause(slot);
}

void freesfx(int effect) {
  // Unlike stopsfx and pausesfx, which act on the lowest matching slot, this goes on after a
  // match.
  for (int slot = 0; slot <= sound_lastslot(); ++slot) {
    SoundSlot* s = sound_slotdata(slot);
    if (s && s->effect == effect) sound_unload(slot);
  }
}

int32_t sound_supported_formats() {
  return music_supported_formats() &
         (FORMAT_OGG | FORMAT_MP3 | FORMAT_WAV | FORMAT_FLAC | FORMAT_OPUS);
}
