// Palette, fade, music and sound commands: the master palette in the old
// 6-bit and in 32-bit form, screen fades, songs, the music volume and sound
// effects, with the old eight-entry sound table that early scripts used to
// address sounds by slot.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "backends/audio.h"
#include "backends/sfx.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/rounding.h"
#include "game/main_loop_requests.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "gfx/fades.h"
#include "gfx/palette.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/palette_audio.h"
#include "script/script_errors.h"
#include "script/script_profiling.h"
#include "script/script_wait.h"

// Script commands for the palette, screen fades, music and sound effects. Tweaking or writing
// colours changes master_palette in place without calling setpal, which cmd_updatepalette does as
// a separate step. Songs share current_song and the pending change timed by
// music_change_countdown, which cmd_playsong and cmd_stopsong cancel. Playing a sound and asking
// whether it plays first pass the number through old_sound_table, which changes nothing until a
// script fills a slot with cmd_setoldsound.
OldSoundTable old_sound_table;

int32_t map_old_sound_slot(int32_t n) {
  if (!old_sound_table.in_use) return n;
  // An empty entry gives -1, which valid_sound refuses, so playing or querying it does nothing.
  if (n >= 0 && n <= 7) return old_sound_table.entry[size_t(n)] - 1;
  return 0;
}

int32_t colour_6bit_to_8bit(int32_t v) {
  if (v <= 0) return 0;
  if (v >= 63) return 255;
  // Spreads the steps so that 1 gives 7 and 62 gives 251, while the cases above make the ends
  // exactly 0 and 255.
  return v * 4 + 3;
}

int32_t colour_8bit_to_6bit(int32_t byte) {
  return int32_t(std::nearbyint(double(byte) * 0.25));  // halves to even
}

void tweak_master_palette(int32_t red, int32_t green, int32_t blue, int32_t first, int32_t last) {
  // 4 x amount in 64 bits: a huge amount saturates instead of overflowing.
  auto add = [](uint8_t& byte, int32_t amount) {
    // Byte 250 with amount 3 makes 262 and is stored as 255.
    int64_t v = int64_t(byte) + 4 * int64_t(amount);
    byte = uint8_t(std::clamp<int64_t>(v, 0, 255));
  };
  // The indexes are not checked here, so callers must keep first and last in 0..255 as
  // cmd_tweakpalette does. With first above last nothing changes.
  for (int32_t i = first; i <= last; ++i) {
    RGBcolor& c = master_palette[i];
    add(c.r, red);
    add(c.g, green);
    add(c.b, blue);
  }
}

namespace {

int32_t gen_at(size_t word) { return word < gen.size() ? gen[word] : 0; }
int32_t last_sound() { return gen_at(77); }
bool valid_colour(int32_t c) { return c >= 0 && c <= 255; }

uint32_t colour_word(const RGBcolor& c) {
  return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

void cmd_resetpalette() {
  current_master_palette = gen_at(78);
  load_master_and_uicolors(current_master_palette);
}

void cmd_loadpalette() {
  int32_t pal = command_arg(0);
  // An id out of range leaves both the palette and current_master_palette alone; gen_at(79) itself
  // is allowed.
  if (pal < 0 || pal > gen_at(79)) return;
  current_master_palette = pal;
  load_master_and_uicolors(pal);
}

void cmd_tweakpalette() {
  int32_t first = command_arg(3), last = command_arg(4);
  if (!bounds_check_arg(first, 0, 255, "start pal index", "", serrBound)) return;
  if (!bounds_check_arg(last, 0, 255, "end pal index", "", serrBound)) return;
  tweak_master_palette(command_arg(0), command_arg(1), command_arg(2), first, last);
}

void cmd_readcolor() {
  int32_t c = command_arg(0);
  if (!valid_colour(c)) return;
  const RGBcolor& col = master_palette[c];
  switch (command_arg(1)) {
    case 0: command_result = colour_8bit_to_6bit(col.r); break;
    case 1: command_result = colour_8bit_to_6bit(col.g); break;
    case 2: command_result = colour_8bit_to_6bit(col.b); break;
    default: break;
  }
}

void cmd_writecolor() {
  int32_t c = command_arg(0);
  if (!valid_colour(c)) return;
  // Clamped before conversion, so -5 writes 0 and 100 writes 255.
  uint8_t v = uint8_t(colour_6bit_to_8bit(std::clamp(command_arg(2), 0, 63)));
  RGBcolor& col = master_palette[c];
  switch (command_arg(1)) {
    case 0: col.r = v; break;
    case 1: col.g = v; break;
    case 2: col.b = v; break;
    default: break;
  }
}

void cmd_updatepalette() { setpal(master_palette); }

void cmd_greyscalepalette() {
  greyscalepal(std::clamp(command_arg(0), 0, 255), std::clamp(command_arg(1), 0, 255));
}

void cmd_getcolor() {
  int32_t c = command_arg(0);
  if (valid_colour(c)) command_result = int32_t(colour_word(master_palette[c]));
}

void cmd_setcolor() {
  int32_t c = command_arg(0);
  if (!valid_colour(c)) return;
  uint32_t v = uint32_t(command_arg(1));
  master_palette[c] = RGBcolor{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
}

void cmd_rgb() {
  uint32_t r = uint32_t(std::clamp(command_arg(0), 0, 255));
  uint32_t g = uint32_t(std::clamp(command_arg(1), 0, 255));
  uint32_t b = uint32_t(std::clamp(command_arg(2), 0, 255));
  // The alpha byte is 255, so the signed result is negative: 255, 0, 0 gives -65536.
  command_result = int32_t(0xFF000000u | r << 16 | g << 8 | b);
}

void cmd_extractcolor() {
  uint32_t v = uint32_t(command_arg(0));
  switch (command_arg(1)) {
    case 0: command_result = int32_t((v >> 16) & 255); break;
    case 1: command_result = int32_t((v >> 8) & 255); break;
    case 2: command_result = int32_t(v & 255); break;
    // The shift is on an unsigned value, so alpha comes out as 0..255 and is not sign-extended:
    // -65536 gives 255.
    case 3: command_result = int32_t(v >> 24); break;
    default: break;
  }
}

void cmd_fadescreenout() {
  untimed([] {
    fadeout_to_rgb(colour_6bit_to_8bit(command_arg(0)), colour_6bit_to_8bit(command_arg(1)),
                   colour_6bit_to_8bit(command_arg(2)), 500);
  });
  if (fade_in_pending && fade_in_cancelable) fade_in_pending = false;
}

void cmd_fadescreenin() {
  // With a 32-bit page and a changed palette the fade is queued and the script waits, instead of
  // fading at once. The early return also skips the clearing of fade_in_pending below.
  if (vpage_bitdepth == 32 && draw_palette_changed(master_palette)) {
    queue_fade_in(0, false);
    fading_in = true;
    script_start_waiting(0, 0);
    return;
  }
  untimed([] { fadein(500); });
  if (fade_in_delay < 1) fade_in_pending = false;
}

void cmd_playsong() {
  int32_t song = command_arg(0);
  // Asking for the song already current does not restart it, but the countdown is cleared either
  // way, which drops a song change still waiting.
  if (song != current_song) {
    play_song_by_id(song);
    current_song = song;
  }
  music_change_countdown = 0;
}

void cmd_stopsong() {
  // With -1 here, a later cmd_playsong for the same song sees a difference and starts it again.
  current_song = -1;
  music_stop_and_free();
  music_change_countdown = 0;
}

void cmd_currentsong() {
  // While a change is counting down, the song about to start is reported rather than the one still
  // set as current.
  command_result = music_change_countdown >= 1 ? music_change_song : current_song;
}

void cmd_getmusicvolume() {
  // A volume of 0.5 makes 127.5, which rounds to the even 128.
  command_result = round_half_even_int32(double(get_music_volume()) * 255.0);
}
void cmd_setmusicvolume() {
  set_music_volume(float(std::clamp(command_arg(0), 0, 255)) / 255.0f);
}

bool valid_sound(int32_t s) { return s >= 0 && s <= last_sound(); }

void cmd_playsound() {
  int32_t s = map_old_sound_slot(command_arg(0));
  if (!valid_sound(s)) return;
  // The stop has to come first: after play_sfx_by_id it would end the sound just started.
  if (command_arg(2) != 0) stopsfx(s);
  play_sfx_by_id(s, command_arg(1) != 0 ? -1 : 0, 1.0f);
  command_result = -1;
}

void cmd_pausesound() {
  int32_t s = command_arg(0);
  if (!valid_sound(s)) return;
  pausesfx(s);
  command_result = -1;
}

void cmd_stopsound() {
  int32_t s = command_arg(0);
  if (!valid_sound(s)) return;
  stopsfx(s);
  command_result = -1;
}

void cmd_soundisplaying() {
  int32_t s = map_old_sound_slot(command_arg(0));
  if (valid_sound(s)) command_result = sfx_is_playing(s);
}

void cmd_setoldsound() {
  int32_t slot = command_arg(0);
  if (slot < 0 || slot > 7) return;
  // Setting one slot switches the whole table on, also for slots never filled, which then map to
  // -1.
  old_sound_table.in_use = true;
  old_sound_table.entry[size_t(slot)] = command_arg(1) + 1;
}

void cmd_clearoldsound() {
  int32_t slot = command_arg(0);
  // in_use stays as it is, so once the table is on a cleared slot maps to -1 rather than back to
  // its own number.
  if (slot >= 0 && slot <= 7) old_sound_table.entry[size_t(slot)] = 0;
}

void cmd_oldsoundslots() { command_result = old_sound_table.in_use ? 8 : 0; }

}  // namespace

int32_t sfx_is_playing(int32_t sound) { return sound_playing(sound_slot_with_id(sound)) ? -1 : 0; }

// The handlers are private to this file and are reached through these numbers; sfx_is_playing and
// the conversions above can also be called directly.
void register_palette_audio_commands() {
  register_command(103, cmd_resetpalette);
  register_command(268, cmd_loadpalette);
  register_command(104, cmd_tweakpalette);
  register_command(105, cmd_readcolor);
  register_command(106, cmd_writecolor);
  register_command(107, cmd_updatepalette);
  register_command(109, cmd_greyscalepalette);
  register_command(263, cmd_getcolor);
  register_command(264, cmd_setcolor);
  register_command(265, cmd_rgb);
  register_command(266, cmd_extractcolor);
  register_command(75, cmd_fadescreenout);
  register_command(76, cmd_fadescreenin);
  register_command(28, cmd_playsong);
  register_command(29, cmd_stopsong);
  register_command(203, cmd_currentsong);
  register_command(187, cmd_getmusicvolume);
  register_command(188, cmd_setmusicvolume);
  register_command(197, cmd_playsound);
  register_command(198, cmd_pausesound);
  register_command(199, cmd_stopsound);
  register_command(236, cmd_soundisplaying);
  register_command(195, cmd_setoldsound);
  register_command(196, cmd_clearoldsound);
  register_command(237, cmd_oldsoundslots);
}
