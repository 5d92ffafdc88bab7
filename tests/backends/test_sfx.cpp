// Sound effects on SDL's dummy audio driver: effect files, the 16-slot cache
// and its round-robin eviction, playing, pausing and stopping, volumes, and
// the mixer's channel-finished callback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "backends/sfx.h"
#include "core/needs_game.h"
#include "fixtures/audio_files.h"
#include "fixtures/lumps.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

class Sfx : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_workingdir_ = workingdir;
    workingdir = game.path() + "/";
    reset_music_state();
    reset_sound_state();
    sound_init();  // opens the device, as it was never tried
    ASSERT_EQ(music_state.audio_status, 1);
  }
  void TearDown() override {
    // The shutdown's order: music first, then the sounds.
    music_close();
    reset_sound_state();
    reset_music_state();
    workingdir = saved_workingdir_;
  }
  // "sfx<n>.wav" of one second, so that a looping play lasts until stopped.
  std::string effect_file(int n, int frames = 22050) {
    std::string path = game.at("sfx" + std::to_string(n) + ".wav");
    fixtures::write_file_bytes(path, fixtures::wav_bytes(frames));
    return path;
  }
  static int slot_effect(int slot) {
    SoundSlot* s = sound_slotdata(slot);
    return s ? s->effect : -99;
  }

  fixtures::TempDir game{"qnd_sfx_game"};

 private:
  std::string saved_workingdir_;
};

TEST_F(Sfx, EffectFilesByNumber) {
  EXPECT_EQ(find_sfx_file(4), "");
  // Added in reverse order of preference: each newcomer wins.
  for (const char* ext : {".wav", ".mp3", ".flac", ".ogg"}) {
    fixtures::write_file_bytes(game.at(std::string("sfx4") + ext), "x");
    EXPECT_EQ(find_sfx_file(4), game.at(std::string("sfx4") + ext)) << ext;
  }
  EXPECT_EQ(find_sfx_file(40), "");
}

TEST_F(Sfx, PlayingAnEffectThatStillSoundsOnlyResumesAndSetsTheVolume) {
  effect_file(3);
  play_sfx_by_id(3, -1, 1.0f);
  int slot = sound_slot_with_id(3);
  ASSERT_EQ(slot, 0);
  EXPECT_TRUE(sound_playing(slot));
  EXPECT_EQ(Mix_Playing(slot), 1);
  EXPECT_EQ(Mix_Volume(slot, -1), 128);

  pausesfx(3);
  EXPECT_EQ(Mix_Paused(slot), 1);
  EXPECT_TRUE(sound_playing(slot));  // a paused channel still counts as playing
  play_sfx_by_id(3, -1, 0.5f);
  EXPECT_EQ(sound_slot_with_id(3), slot);
  EXPECT_EQ(sound_slotdata(1), nullptr);  // no second slot
  EXPECT_EQ(Mix_Paused(slot), 0);
  EXPECT_EQ(Mix_Volume(slot, -1), 64);
  EXPECT_FLOAT_EQ(sound_slotdata(slot)->volume, 0.5f);
}

TEST_F(Sfx, StoppedEffectsStayCachedUntilTheSlotsAreReset) {
  std::string path = effect_file(2);
  stopsfx(2);  // not loaded: nothing
  pausesfx(2);
  play_sfx_by_id(2, -1, 1.0f);
  stopsfx(2);
  int slot = sound_slot_with_id(2);
  ASSERT_EQ(slot, 0);
  EXPECT_FALSE(sound_playing(slot));
  EXPECT_EQ(Mix_Playing(slot), 0);

  // Played again from the cache, though the file has gone.
  fs::remove(path);
  play_sfx_by_id(2, -1, 1.0f);
  EXPECT_TRUE(sound_playing(slot));

  // After a reset the file is needed again.
  reset_sound_slots();
  EXPECT_EQ(sound_slot_with_id(2), -1);
  EXPECT_EQ(sound_slotdata(slot), nullptr);
  play_sfx_by_id(2, -1, 1.0f);
  EXPECT_EQ(sound_slot_with_id(2), -1);
  effect_file(2);
  play_sfx_by_id(2, 0, 1.0f);
  EXPECT_EQ(sound_slot_with_id(2), 0);
}

TEST_F(Sfx, ASeventeenthEffectWaitsForASlotThatIsNotPlaying) {
  for (int n = 0; n < 18; ++n) effect_file(n);
  for (int n = 0; n < 16; ++n) play_sfx_by_id(n, -1, 1.0f);
  for (int n = 0; n < 16; ++n) ASSERT_EQ(sound_slot_with_id(n), n);

  LogCapture log;
  play_sfx_by_id(16, -1, 1.0f);
  EXPECT_TRUE(log.contains("sound_load(\"" + find_sfx_file(16) +
                           "\", 16) no more sound slots available"));
  EXPECT_EQ(sound_slot_with_id(16), -1);
  for (int n = 0; n < 16; ++n) EXPECT_TRUE(sound_playing(n)) << n;

  // Once some stop, the first not playing after the last evicted is taken.
  stopsfx(9);
  stopsfx(5);
  play_sfx_by_id(16, -1, 1.0f);
  EXPECT_EQ(sound_slot_with_id(16), 5);
  EXPECT_EQ(sound_slot_with_id(5), -1);
  play_sfx_by_id(17, -1, 1.0f);
  EXPECT_EQ(sound_slot_with_id(17), 9);
}

TEST_F(Sfx, EvictionGoesRoundTheSlotsFromTheOneAfterTheLast) {
  std::string path = effect_file(1);
  for (int n = 0; n < 16; ++n) ASSERT_EQ(sound_load(path, n), n);
  // None plays: slot 1 goes first, then 2..15, then 0.
  for (int k = 1; k <= 16; ++k) {
    int slot = sound_load(path, 100 + k);
    EXPECT_EQ(slot, k % 16) << k;
    EXPECT_EQ(slot_effect(slot), 100 + k);
  }
}

TEST_F(Sfx, GlobalVolumeScalesEveryLoadedEffect) {
  effect_file(2);
  effect_file(3);
  play_sfx_by_id(2, -1, 0.8f);
  play_sfx_by_id(3, -1, 1.0f);
  stopsfx(3);  // loaded, not playing: still set
  set_global_sfx_volume(0.5f);
  EXPECT_FLOAT_EQ(get_global_sfx_volume(), 0.5f);
  EXPECT_EQ(Mix_Volume(sound_slot_with_id(2), -1), 51);  // 0.4 x 128 = 51.2
  EXPECT_EQ(Mix_Volume(sound_slot_with_id(3), -1), 64);
  // Later plays are scaled too; the slot keeps the volume asked for.
  play_sfx_by_id(3, -1, 0.25f);
  EXPECT_EQ(Mix_Volume(sound_slot_with_id(3), -1), 16);
  EXPECT_FLOAT_EQ(sound_slotdata(sound_slot_with_id(3))->volume, 0.25f);
}

TEST_F(Sfx, FreeingAnEffectUnloadsEveryCopy) {
  std::string path = effect_file(4);
  effect_file(5);
  ASSERT_EQ(sound_load(path, 4), 0);
  ASSERT_EQ(sound_load(path, 4), 1);
  play_sfx_by_id(5, -1, 1.0f);
  freesfx(4);
  EXPECT_EQ(sound_slot_with_id(4), -1);
  EXPECT_EQ(sound_slotdata(0), nullptr);
  EXPECT_EQ(sound_slotdata(1), nullptr);
  EXPECT_EQ(sound_slot_with_id(5), 2);
}

TEST_F(Sfx, BadSlotsAndFilesAreReportedNotFatal) {
  LogCapture log;
  sound_play(-1, 0, 1.0f);
  EXPECT_EQ(log.text(), "");
  sound_play(3, 0, 1.0f);
  EXPECT_TRUE(log.contains("sound_play: not loaded"));
  EXPECT_EQ(log.count("sound_play: not loaded"), 1);
  sound_play(99, 0, 1.0f);  // outside the table: the same report, nothing read
  EXPECT_EQ(log.count("sound_play: not loaded"), 2);
  for (int slot : {-1, 16, 99}) {
    sound_stop(slot);
    sound_pause(slot);
    sound_setvolume(slot, 1.0f);
    sound_unload(slot);
    EXPECT_FALSE(sound_playing(slot));
    EXPECT_EQ(sound_slotdata(slot), nullptr);
  }
  EXPECT_EQ(sound_lastslot(), 15);

  EXPECT_EQ(sound_load("", 1), -1);
  EXPECT_EQ(sound_load(game.at("missing.wav"), 1), -1);
  std::string junk = game.at("sfx6.wav");
  fixtures::write_file_bytes(junk, "no sound in here");
  play_sfx_by_id(6, 0, 1.0f);
  EXPECT_TRUE(log.contains("Couldn't Mix_LoadWAV " + junk + " : "));
  EXPECT_EQ(sound_slot_with_id(6), -1);
}

TEST_F(Sfx, TheMixerReportsAFinishedChannel) {
  effect_file(7, 200);  // under a hundredth of a second
  play_sfx_by_id(7, 0, 1.0f);
  int slot = sound_slot_with_id(7);
  ASSERT_EQ(slot, 0);
  // Wait for the audio thread; generous, as the machine may be busy.
  for (int i = 0; i < 500 && sound_playing(slot); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(sound_playing(slot));
  EXPECT_NE(sound_slotdata(slot), nullptr);  // the sample stays loaded
}

TEST_F(Sfx, SampleFormatsAreTheMusicFormatsTheMixerLoadsAsSamples) {
  music_describe_backend();
  EXPECT_EQ(sound_supported_formats() & ~0x718, 0);
  EXPECT_EQ(sound_supported_formats(), music_supported_formats() & 0x718);
  EXPECT_NE(sound_supported_formats() & FORMAT_WAV, 0);
}

TEST_F(Sfx, CloseUnloadsAndStartUpRunsOnce) {
  effect_file(1);
  play_sfx_by_id(1, -1, 1.0f);
  sound_close();
  EXPECT_EQ(sound_slot_with_id(1), -1);
  // Closed: a reset has nothing to do, and sound_init starts it again.
  reset_sound_slots();
  sound_init();
  play_sfx_by_id(1, -1, 1.0f);
  EXPECT_EQ(sound_slot_with_id(1), 0);
}

}  // namespace
