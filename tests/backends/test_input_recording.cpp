// The input recorder: the file it writes, and replaying that file back.
#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "fixtures/input_recordings.h"
#include "recording_test_env.h"
#include "storage/filelayer.h"
#include "support/storage_state_hooks.h"
#include "support/test_files.h"

namespace {

using fixtures::RecordedTick;

// Drives the input recorder through start, tick, pause and stop, and checks the file it leaves,
// the log and the overlay message. Some tests queue keys and let tick() collect and record them;
// another sets real_input by hand and calls record_input_tick() itself. Where the contents matter,
// the recording is stopped before the file is read back or replayed.
class InputRecordingTest : public RecordingTest {};

TEST_F(InputRecordingTest, ScriptedKeysReplayTickByTick) {
  const std::string path = dir->at("run.qndkeys");
  tick();   // settle the interval measurement
  start_recording_input(path);
  ASSERT_TRUE(recording_running());
  // These are the first draws after the recording starts, to be matched by the first three after
  // the replay starts. Another draw before them would shift the sequence and break the comparison.
  const int32_t first_draws[3] = {random_below(1000000), random_below(1000000),
                                  random_below(1000000)};

  // The script covers a key held over idle ticks, one key going up in the same tick as another
  // goes down, a single queued press, and a key typed together with shift.
  headless_queue_step({{30, true}});
  headless_queue_idle(2);
  headless_queue_step({{30, false}, {31, true}});
  headless_queue_step({{31, false}});
  headless_queue_press(32);
  headless_queue_step({{scLeftShift, true}, {33, true}});
  headless_queue_step({{scLeftShift, false}, {33, false}});
  headless_queue_idle(3);
  std::vector<std::vector<int32_t>> recorded;
  std::vector<int32_t> recorded_ms;
  std::vector<std::string> recorded_text;
  for (int i = 0; i < 12; ++i) {
    // The times run from 10 to 21 ms, so no two ticks match and none equals the 40 ms used during
    // the replay.
    tick(10 + i);
    recorded.push_back(keyboard(real_input));
    recorded_ms.push_back(real_input.elapsed_ms);
    recorded_text.push_back(real_input.kb.inputtext);
  }
  stop_recording_input("", 5);
  EXPECT_TRUE(log->contains("Recording keyboard input to: \"" + path + "\""));
  EXPECT_TRUE(log->contains("STOP recording input"));

  start_replaying_input(path);
  ASSERT_TRUE(replay_running());
  EXPECT_EQ(random_below(1000000), first_draws[0]);   // the run's seed is back
  EXPECT_EQ(random_below(1000000), first_draws[1]);
  EXPECT_EQ(random_below(1000000), first_draws[2]);
  for (int i = 0; i < 12; ++i) {
    tick(40);   // the replay's times come from the file, not the clock
    EXPECT_EQ(keyboard(replay_input), recorded[size_t(i)]) << "tick " << i;
    EXPECT_EQ(replay_input.kb.inputtext, recorded_text[size_t(i)]) << "tick " << i;
    bool any_down = false;
    for (int32_t w : recorded[size_t(i)]) any_down = any_down || w != 0;
    // A tick with no key down may have no record in the file, and then its time is lost. The time
    // is therefore compared just where a key was down, because such ticks are written even when
    // nothing changed.
    if (any_down) {
      EXPECT_EQ(replay_input.elapsed_ms, recorded_ms[size_t(i)]) << "tick " << i;
    }
  }
  // Nothing after the final release was written, so the file ended early.
  EXPECT_FALSE(replay_open());
  EXPECT_TRUE(log->contains("The end of the playback file was reached."));
  EXPECT_TRUE(log->contains("STOP replaying input"));
}

TEST_F(InputRecordingTest, WritesChangedKeysHeldKeysAndText) {
  const std::string path = dir->at("bytes.qndkeys");
  // The recorder takes its seed from the clock, so the expected value is computed before the
  // start, and no tick() may move the clock in between.
  const double seed = now * 1e9;
  start_recording_input(path);
  std::vector<int32_t>& k = real_input.kb.keys;
  real_input.elapsed_ms = 17;
  std::string long_text;
  for (int i = 0; i < 150; ++i) long_text += "\xC3\xA9";   // 300 bytes of two-byte characters

  // The text is cleared after each step, or the next step would be written for its text alone. The
  // keys stay as they are, which is how step 3 comes to hold key 30.
  auto step = [&](auto change) {
    change();
    record_input_tick();
    real_input.kb.inputtext.clear();
  };
  step([] {});                                        // 0: nothing, not written
  step([&] { k[30] = 7; });                           // 1: pressed
  step([&] { k[30] = 1; });                           // 2: bits change
  step([] {});                                        // 3: held, N = 0
  step([&] { k[30] = 0; });                           // 4: released
  step([] {});                                        // 5: not written
  step([] { real_input.kb.inputtext = "h\xC3\xA9"; });  // 6: text alone
  step([&] { k[40] = 7; k[2] = 6; k[127] = 0x1FF; }); // 7: ascending, low 8 bits
  step([&] {                                          // 8: text cut to 255 bytes or less
    k[40] = 0; k[2] = 0; k[127] = 0;
    real_input.kb.inputtext = long_text;
  });
  stop_recording_input("", 5);

  // Ticks 0 and 5 have no record but still use up their numbers, so the gaps show where nothing
  // happened. Key 30 is listed when its bits change; while it is merely held, tick 3 is written
  // without pairs.
  const std::vector<RecordedTick> expected = {
      {1, 17, {{30, 7}}, ""},
      {2, 17, {{30, 1}}, ""},
      {3, 17, {}, ""},
      {4, 17, {{30, 0}}, ""},
      {6, 17, {}, "h\xC3\xA9"},
      {7, 17, {{2, 6}, {40, 7}, {127, 0xFF}}, ""},
      {8, 17, {{2, 0}, {40, 0}, {127, 0}}, long_text.substr(0, 254)},
  };
  // A 255-byte cut would split a character, since 127 two-byte characters take 254 bytes and the
  // next one needs bytes 255 and 256. The text therefore ends at 254.
  EXPECT_EQ(read_file(path), fixtures::input_recording_bytes(expected, seed));
}

TEST_F(InputRecordingTest, UntouchedRecordingIsOnlyTheHeaderAndReplacesTheOldFile) {
  const std::string path = dir->at("again.qndkeys");
  // The old file is longer than a bare header, so leftover bytes would show up in the size check.
  write_file(path, std::string(100, 'x'));
  start_recording_input(path);
  EXPECT_TRUE(log->contains("Replacing the input recording that already existed at \"" + path +
                            "\""));
  for (int i = 0; i < 5; ++i) tick();
  stop_recording_input("", 5);
  const std::string bytes = read_file(path);
  // The header is 12 bytes of magic, 4 of version and 8 of seed. The seed depends on the clock, so
  // just the first 16 bytes are compared below.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 16), fixtures::input_recording_header().substr(0, 16));
}

TEST_F(InputRecordingTest, RefusedStarts) {
  // Into a folder that does not exist.
  const std::string bad = dir->at("missing/run.qndkeys");
  // A failed open must leave the file number at -1 and tell the user through the overlay as well
  // as the log.
  start_recording_input(bad);
  EXPECT_FALSE(recording_open());
  EXPECT_EQ(input_recording.file, -1);
  EXPECT_TRUE(log->contains("Couldn't open " + bad));
  EXPECT_EQ(overlay_state.message, "Couldn't open " + bad);

  // While a replay runs.
  const std::string replay = dir->at("replay.qndkeys");
  write_file(replay, fixtures::input_recording_bytes({{0, 5, {{30, 1}}, ""}}));
  start_replaying_input(replay);
  ASSERT_TRUE(replay_running());
  start_recording_input(dir->at("other.qndkeys"));
  EXPECT_TRUE(log->contains("Can't record input because already replaying input!"));
  EXPECT_FALSE(recording_open());
  // The refusal has to come before the file is created, or a rejected start would leave an empty
  // file behind or replace an existing recording.
  EXPECT_FALSE(std::filesystem::exists(dir->at("other.qndkeys")));
}

TEST_F(InputRecordingTest, KeysPressedWhilePausedReachNeitherFileNorGame) {
  // Pausing with nothing recorded changes nothing.
  suspend_input_recording();
  EXPECT_FALSE(recording_open());
  resume_input_recording();
  EXPECT_FALSE(recording_running());

  const std::string path = dir->at("paused.qndkeys");
  tick();   // settle the interval measurement
  start_recording_input(path);
  headless_queue_step({{30, true}});
  tick();   // tick 0: 30 pressed, "a" typed
  suspend_input_recording();
  EXPECT_FALSE(recording_running());
  EXPECT_TRUE(recording_open());
  // Key 31 goes down and up again entirely within the pause, so these two steps are used up by
  // ticks the recorder doesn't see.
  headless_queue_step({{31, true}});
  headless_queue_step({{31, false}});
  tick();   // neither counted nor written
  tick();
  resume_input_recording();
  EXPECT_EQ(real_input.kb.keys[31], 0);
  // Resuming brings back the key bits from the moment of the pause, including the new-press bits
  // of key 30, although two ticks have passed since then.
  EXPECT_EQ(real_input.kb.keys[30], kKeyHeld | kKeyPressed | kKeyNewPress);
  tick();   // tick 1: 30 only held now

  stop_recording_input("Stopped here", 1);
  EXPECT_EQ(overlay_state.message, "Stopped here");
  EXPECT_FALSE(overlay_state.show_replay);
  EXPECT_FALSE(file_is_open(input_recording.file));
  EXPECT_NE(input_recording.file, -1);   // the number is left as it was
  const int32_t pressed = kKeyHeld | kKeyPressed | kKeyNewPress;
  // Skipping the 24 header bytes leaves the records alone. The paused ticks took no numbers, so
  // the second record is tick 1, written because key 30 went from pressed to merely held.
  EXPECT_EQ(read_file(path).substr(24),
            fixtures::input_recording_record({0, 16, {{30, uint8_t(pressed)}}, "a"}) +
                fixtures::input_recording_record({1, 16, {{30, kKeyHeld}}, ""}));
}

}  // namespace
