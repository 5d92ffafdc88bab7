// The audio device and music playback on SDL's dummy audio driver: start-up
// and description, volumes and the module halving, songs played by number,
// BAM songs converted once per run, failures, and the guarded streams.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <filesystem>
#include <string>

#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/needs_game.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "backends/sfx.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "fixtures/audio_files.h"
#include "fixtures/lumps.h"
#include "storage/folders.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"

// SDL_mixer 1.2's FluidSynth loader keeps the copy of a MIDI file it read
// when it then fails to load it (as it does with no sound font installed):
// the mixer's leak, not ours. The mixer has no frame pointers, so the full
// unwinder is needed to see the loader's name in the allocation's stack.
extern "C" const char* __lsan_default_suppressions() { return "leak:fluidsynth_loadsong_RW\n"; }
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0:malloc_context_size=6";
}

namespace {

namespace fs = std::filesystem;

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_workingdir_ = workingdir;
    saved_tmpdir_ = tmpdir;
    saved_gfxbackend_ = gfxbackend;
    workingdir = game.path() + "/";
    tmpdir = temp.path() + "/";
    reset_music_state();
    reset_sound_state();
  }
  void TearDown() override {
    music_close();
    reset_sound_state();
    reset_music_state();
    workingdir = saved_workingdir_;
    tmpdir = saved_tmpdir_;
    gfxbackend = saved_gfxbackend_;
  }
  // A short WAV file in the game folder; the mixer recognises it by its
  // contents whatever the name says.
  std::string wav(const std::string& name) {
    fixtures::write_file_bytes(game.at(name), fixtures::wav_bytes(2205));
    return game.at(name);
  }

  fixtures::TempDir game{"qnd_audio_game"};
  fixtures::TempDir temp{"qnd_audio_tmp"};

 private:
  std::string saved_workingdir_, saved_tmpdir_, saved_gfxbackend_;
};

TEST_F(Audio, StartUpOpensTheDeviceAndDescribesTheBackend) {
  LogCapture log;
  gfxbackend = "";
  music_init();
  EXPECT_EQ(music_state.audio_status, 1);
  EXPECT_FLOAT_EQ(get_music_volume(), 0.5f);
  EXPECT_EQ(Mix_AllocateChannels(-1), 16);
  EXPECT_TRUE(log.contains("Initialising music_sdl..."));
  EXPECT_TRUE(log.contains(musicbackendinfo));

  // This mixer has no position queries.
  EXPECT_TRUE(log.contains("Lacking Mix_GetMusicPosition"));
  EXPECT_TRUE(log.contains("Lacking Mix_MusicDuration"));
  EXPECT_EQ(music_get_position(), -1);
  EXPECT_EQ(music_get_duration(), -1);

  const SDL_version* v = Mix_Linked_Version();
  std::string mixer = "SDL_Mixer " + std::to_string(v->major) + "." + std::to_string(v->minor) +
                      "." + std::to_string(v->patch) + " (22050Hz, Music decoders:";
  // Under another display back end the SDL version leads.
  EXPECT_EQ(musicbackendinfo.rfind("SDL ", 0), 0u) << musicbackendinfo;
  EXPECT_NE(musicbackendinfo.find(", " + mixer), std::string::npos) << musicbackendinfo;
  EXPECT_NE(musicbackendinfo.find(" Sample decoders:"), std::string::npos);
  EXPECT_EQ(musicbackendinfo.back(), ')');
  EXPECT_EQ(music_state.mixer_version, v->major * 1000 + v->minor * 100 + v->patch);

  gfxbackend = "sdl";
  EXPECT_EQ(music_describe_backend().rfind(mixer, 0), 0u);
  // Every mixer plays WAV; nothing outside the eleven codes is claimed.
  EXPECT_NE(music_supported_formats() & FORMAT_WAV, 0);
  EXPECT_EQ(music_supported_formats() & ~FORMAT_ALL, 0);
}

TEST_F(Audio, CloseWithoutASongSetsTheMusicVolumeTo64) {
  music_init();
  music_close();
  EXPECT_EQ(music_state.audio_status, 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // A second close does nothing.
  music_state.last_mixer_volume = -1;
  music_close();
  EXPECT_EQ(music_state.last_mixer_volume, -1);
}

TEST_F(Audio, MusicVolume) {
  // Before the device opens the volume is only stored.
  set_music_volume(0.75f);
  EXPECT_FLOAT_EQ(get_music_volume(), 0.75f);
  EXPECT_EQ(music_state.last_mixer_volume, -1);

  music_ensure_audio();
  EXPECT_FLOAT_EQ(get_music_volume(), 0.5f);  // opening sets it
  set_music_volume(-0.5f);
  EXPECT_FLOAT_EQ(get_music_volume(), 0.0f);
  EXPECT_EQ(music_state.last_mixer_volume, 0);
  set_music_volume(2.0f);
  EXPECT_EQ(music_state.last_mixer_volume, 256);
  set_music_volume(0.25f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}

TEST_F(Audio, ModulesPlayAtHalfVolumeUnderOldModPlug) {
  std::string song = wav("tune.wav");
  music_ensure_audio();
  Mix_VolumeMusic(100);
  music_state.modplug = true;
  music_state.mixer_version = 1212;

  music_play(song, FORMAT_OGG);
  ASSERT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(music_state.last_mixer_volume, 64);
  EXPECT_EQ(music_state.prior_volume, 100);  // the mixer's volume at the first song

  music_play(song, FORMAT_XM);
  EXPECT_EQ(music_state.last_mixer_volume, 32);
  set_music_volume(0.5f);  // the halving is lost until the next song
  EXPECT_EQ(music_state.last_mixer_volume, 64);
  music_play(song, FORMAT_MOD);
  EXPECT_EQ(music_state.last_mixer_volume, 32);

  music_state.mixer_version = 1213;
  music_play(song, FORMAT_XM);
  EXPECT_EQ(music_state.last_mixer_volume, 64);
  music_state.mixer_version = 1212;
  music_state.modplug = false;
  music_play(song, FORMAT_XM);
  EXPECT_EQ(music_state.last_mixer_volume, 64);

  // Closing puts back the volume found at the first song.
  music_close();
  EXPECT_EQ(Mix_VolumeMusic(-1), 100);
}

TEST_F(Audio, FailuresAreLoggedAndTheGameGoesOn) {
  music_ensure_audio();
  LogCapture log;
  std::string missing = game.at("gone.ogg");
  music_play(missing, FORMAT_OGG);
  EXPECT_TRUE(log.contains("Couldn't SDL_RWFromFile(" + missing + "): "));
  EXPECT_EQ(safe_rwops_count(), 0);

  std::string junk = game.at("junk.ogg");
  fixtures::write_file_bytes(junk, "not a song at all, just words");
  music_play(junk, FORMAT_OGG);
  EXPECT_TRUE(log.contains("Could not load song " + junk + " : "));
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  // The stream stays the current one until the next play or stop.
  EXPECT_EQ(safe_rwops_count(), 1);
  music_stop_and_free();
  EXPECT_EQ(safe_rwops_count(), 0);
}

TEST_F(Audio, NothingPlaysWhenTheDeviceFailedToOpen) {
  std::string song = wav("tune.wav");
  music_state.audio_status = -1;
  music_ensure_audio();  // not tried again
  EXPECT_EQ(music_state.audio_status, -1);
  LogCapture log;
  music_play(song, FORMAT_WAV);
  EXPECT_EQ(music_state.music, nullptr);
  EXPECT_EQ(log.text(), "");
  // The position still comes from the mixer's entry point when it has one.
  music_state.get_position = [](Mix_Music*) { return 12.5; };
  EXPECT_EQ(music_get_position(), 12.5);
}

TEST_F(Audio, SongsByNumber) {
  // The song layer finds "song<n>.ogg"; a WAV inside plays all the same.
  wav("song1.ogg");
  wav("song2.ogg");
  music_ensure_audio();
  queued_music_change = {2, 4};

  wanted_song_play(1);
  EXPECT_EQ(current_song, 1);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(queued_music_change.countdown, 0);
  EXPECT_TRUE(music_position_supported());

  // The same number changes nothing, even after the song was freed.
  music_stop_and_free();
  EXPECT_FALSE(music_position_supported());
  queued_music_change.countdown = 2;
  wanted_song_play(1);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_EQ(queued_music_change.countdown, 0);

  // After stopsong it plays again.
  queued_music_change.countdown = 2;
  stopsong();
  EXPECT_EQ(current_song, -1);
  EXPECT_EQ(queued_music_change.countdown, 0);
  wanted_song_play(1);
  EXPECT_EQ(Mix_PlayingMusic(), 1);

  // A song without a file is remembered, and the old one keeps playing.
  Mix_Music* playing = music_state.music;
  wanted_song_play(5);
  EXPECT_EQ(current_song, 5);
  EXPECT_EQ(music_state.music, playing);
  play_song_by_id(7);
  EXPECT_EQ(music_state.music, playing);
  play_song_by_id(2);
  EXPECT_NE(music_state.music, playing);
  EXPECT_EQ(current_song, 5);  // play_song_by_id does not touch it

  music_play_file(game.at("song1.ogg"));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(Audio, BamSongsAreConvertedOncePerRun) {
  fixtures::BamSong song;
  song.note_on(0, 60).delay(64).note_off(0);
  std::string bam = song.bytes();
  fixtures::write_file_bytes(game.at("song2.bam"), bam);
  music_ensure_audio();

  char hex[8];
  std::snprintf(hex, sizeof hex, "%x", unsigned(bam.size() % 4096));
  std::string converted = tmpdir + "song2.bam-" + hex + ".bmd";
  play_song_by_id(2);
  ASSERT_TRUE(fs::exists(converted));
  EXPECT_EQ(fixtures::read_file_bytes(converted).rfind("MThd", 0), 0u);
  EXPECT_EQ(music_state.temp_files, std::vector<std::string>{converted});

  // The second play uses the file already there.
  fixtures::write_file_bytes(converted, "MThd marked");
  play_song_by_id(2);
  EXPECT_EQ(fixtures::read_file_bytes(converted), "MThd marked");
  EXPECT_EQ(music_state.temp_files.size(), 1u);

  // The old song lump is found and converted the same way.
  game_lump_prefix = workingdir + "quend";
  fixtures::write_file_bytes(game_lump_prefix + ".3", bam);
  play_song_by_id(3);
  EXPECT_TRUE(fs::exists(tmpdir + "quend.3-" + hex + ".bmd"));
  game_lump_prefix.clear();

  music_close();
  EXPECT_FALSE(fs::exists(converted));
  EXPECT_FALSE(fs::exists(tmpdir + "quend.3-" + hex + ".bmd"));
  EXPECT_TRUE(music_state.temp_files.empty());
}

TEST_F(Audio, AFileThatIsNotABamPlaysNothing) {
  fixtures::write_file_bytes(game.at("song4.bam"), "RIFF....");
  music_ensure_audio();
  LogCapture log;
  play_song_by_id(4);
  EXPECT_TRUE(log.contains("File " + game.at("song4.bam") + " is not a BAM."));
  EXPECT_TRUE(log.contains("Couldn't SDL_RWFromFile("));
  EXPECT_EQ(music_state.music, nullptr);
}

TEST_F(Audio, GuardedStreamsAreClosedOnce) {
  std::string path = wav("tune.wav");
  LogCapture log;
  SDL_RWops* ours = safe_SDL_RWops(SDL_RWFromFile(path.c_str(), "rb"));
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->close, safe_rwops_close);
  EXPECT_EQ(safe_rwops_count(), 1);
  safe_RW_close(ours);
  EXPECT_EQ(safe_rwops_count(), 0);
  safe_RW_close(ours);  // gone from the registry: nothing touches it
  EXPECT_FALSE(log.contains("caught double-close"));

  // Closed by its holder first: the guard's second close only logs.
  SDL_RWops* theirs = safe_SDL_RWops(SDL_RWFromFile(path.c_str(), "rb"));
  EXPECT_EQ(SDL_RWclose(theirs), 0);
  EXPECT_EQ(safe_rwops_close(theirs), 0);
  EXPECT_TRUE(log.contains(
      "caught double-close of safe_SDL_RWops: maybe failed to use safe_RW_close?"));
  safe_RW_close(theirs);
  EXPECT_EQ(safe_rwops_count(), 0);
}

}  // namespace
