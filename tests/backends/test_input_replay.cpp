// The input replayer on files written by the fixtures: headers, gaps, late
// records, repeats, damaged files, and the replay controls and menu.
#include <string>
#include <vector>

#include "backends/display_startup.h"
#include "core/needs_backends.h"
#include "core/random.h"
#include "fixtures/input_recordings.h"
#include "recording_test_env.h"
#include "storage/filelayer.h"
#include "support/test_files.h"

namespace {

using fixtures::input_recording_bytes;
using fixtures::input_recording_header;
using fixtures::input_recording_record;
using fixtures::RecordedTick;

// Plays back recordings built byte by byte, so that each test controls exactly which ticks, keys,
// times and damage the replayer meets. A test writes a file, starts the replay, then calls tick()
// once per game tick and looks at replay_input, input_replay, the overlay and the log. The control
// and menu tests instead put keys into real_input, because the user's own keyboard steers a
// running replay.
class InputReplayTest : public RecordingTest {
 protected:
  std::string write(const std::string& bytes, const std::string& name = "in.qndkeys") {
    const std::string path = dir->at(name);
    write_file(path, bytes);
    return path;
  }
  // Starts a replay of the bytes; its file must then be open.
  void replay(const std::string& bytes, int repeat = 1) {
    start_replaying_input(write(bytes), repeat);
    ASSERT_TRUE(replay_running());
  }
  // Player 1's keys for one tick as if the user pressed them.
  static void press_real(std::vector<int> scancodes) {
    // Clearing the whole array first means the listed keys are the only ones down, so a key from
    // an earlier call can't trigger a second control.
    for (int32_t& w : real_input.kb.keys) w = 0;
    for (int sc : scancodes) real_input.kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
  }
};

TEST_F(InputReplayTest, HeaderFailuresLeaveTheReplayerIdle) {
  // Each case stops the header check at another point: the 12 magic bytes, the version, or the
  // 8-byte seed. Cutting the header to 20 bytes, for example, leaves a valid version and half a
  // seed.
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;   // "%" stands for the path
  };
  const std::vector<Case> cases = {
      {"empty", "", "No QUENDAROkeys header in \"%\""},
      {"short magic", "QUENDARO", "No QUENDAROkeys header in \"%\""},
      {"wrong magic", input_recording_header(1, 4, "QUENDAROkeyz"), "No QUENDAROkeys header in \"%\""},
      {"version 3", input_recording_header(1, 3),
       "Unknown qndkey version code 3 in \"%\". Only know how to understand version 4"},
      {"version cut", "QUENDAROkeys\x04", "Truncated QUENDAROkeys header in \"%\""},
      {"no seed", input_recording_header().substr(0, 20), "Truncated QUENDAROkeys header in \"%\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the stop line of an earlier case from satisfying the check
    // for this one.
    LogCapture case_log;
    const std::string path = write(c.bytes);
    std::string message = c.message;
    // Every message in the table needs its one percent sign, because the position found here is
    // passed straight to replace().
    message.replace(message.find('%'), 1, path);
    start_replaying_input(path, 1);
    EXPECT_FALSE(replay_open());
    EXPECT_EQ(input_replay.file, -1);
    EXPECT_TRUE(case_log.contains(message));
    EXPECT_TRUE(case_log.contains("STOP replaying input"));
    EXPECT_EQ(overlay_state.message, message);
    EXPECT_FALSE(overlay_state.show_replay);
  }
  LogCapture missing_log;
  const std::string missing = dir->at("nothing-here.qndkeys");
  // A file that can't be opened fails before any header is read, so the message names the path and
  // not the header.
  start_replaying_input(missing, 1);
  EXPECT_FALSE(replay_open());
  EXPECT_TRUE(missing_log.contains("Couldn't open " + missing));
}

TEST_F(InputReplayTest, HeaderOnlyFileEndsOnTheFirstTick) {
  // A file without records is a valid replay and starts normally. Its end is noticed when the
  // first tick looks for a record.
  replay(input_recording_header());
  EXPECT_TRUE(overlay_state.show_replay);
  tick();
  EXPECT_FALSE(replay_open());
  EXPECT_TRUE(log->contains("The end of the playback file was reached."));
  EXPECT_EQ(overlay_state.message, "The end of the playback file was reached.");
  EXPECT_EQ(use_speed_control, -1);
}

// The end of a replay turns frame pacing back on, unless the command line
// asked for a run without it ("-runfast"): that run stays unpaced.
TEST_F(InputReplayTest, TheEndOfAReplayKeepsARunWithoutPacingUnpaced) {
  for (const bool runfast : {false, true}) {
    SCOPED_TRACE(runfast);
    // Without this reset, pacing state left by one round could decide the result of the next.
    reset_pacing_state();
    if (runfast) {
      EXPECT_EQ(allgfx_option_handler("runfast", ""), 1);
    }
    replay(input_recording_header());
    tick();
    EXPECT_FALSE(replay_open());
    EXPECT_EQ(use_speed_control, runfast ? 0 : -1);
  }
}

// Records exist for ticks 0, 1 and 5, so ticks 2 to 4 have to be filled in. The keys keep their
// last bits, while text belongs to a single tick and comes out empty.
TEST_F(InputReplayTest, MissingTicksKeepTheKeysAndCountTheirTime) {
  replay(input_recording_bytes({{0, 10, {{30, 7}}, "a"},
                                {1, 20, {{30, 1}}, ""},
                                {5, 30, {{30, 0}, {31, 7}}, "s"}}));
  EXPECT_EQ(input_replay.total_ticks, 5);
  // Each record's time is multiplied by its distance from the record before it. The first has
  // distance 0 and adds nothing, the second adds 20 and the last 4 times 30, which gives 140.
  EXPECT_EQ(input_replay.total_ms, 10 * 0 + 20 * 1 + 30 * 4);
  tick();
  EXPECT_EQ(replay_input.kb.keys[30], 7);
  EXPECT_EQ(replay_input.kb.inputtext, "a");
  EXPECT_EQ(replay_input.elapsed_ms, 10);
  tick();
  EXPECT_EQ(replay_input.kb.keys[30], 1);
  // The position adds up the time of the ticks played so far, here 10 for tick 0 and 20 for tick
  // 1.
  EXPECT_EQ(input_replay.position_ms, 30);
  for (int t = 2; t <= 4; ++t) {
    tick();
    // The game sees 1 ms for a missing tick, while the position advances by the 30 ms of the next
    // record.
    EXPECT_EQ(replay_input.elapsed_ms, 1) << t;
    EXPECT_EQ(replay_input.kb.keys[30], 1) << t;
    EXPECT_EQ(replay_input.kb.inputtext, "") << t;
    // The recorder writes a record for every tick with a key down, so a gap while key 30 is held
    // means that a record is lost, and each missing tick is reported.
    EXPECT_TRUE(log->contains("bad recorded key input: key 30 is down, but expected tick " +
                              std::to_string(t) + " is missing"));
  }
  EXPECT_EQ(input_replay.position_ms, 30 + 3 * 30);
  tick();
  EXPECT_EQ(replay_input.kb.keys[30], 0);
  EXPECT_EQ(replay_input.kb.keys[31], 7);
  EXPECT_EQ(replay_input.kb.inputtext, "s");
  // Three missing ticks and tick 5 itself each add 30 to the earlier 30, which makes the 150 that
  // the overlay shows.
  EXPECT_EQ(input_replay.position_ms, 30 + 4 * 30);
  EXPECT_EQ(overlay_state.replay_tick, 5);
  EXPECT_EQ(overlay_state.replay_elapsed_ms, 150);
  tick();
  EXPECT_FALSE(replay_open());
}

TEST_F(InputReplayTest, LateRecordsAreAppliedInTheSameTick) {
  replay(input_recording_bytes({{0, 5, {{30, 7}}, ""},
                                {2, 5, {{31, 7}}, ""},
                                {1, 5, {{32, 7}}, ""},
                                {1, 5, {{33, 7}}, ""},
                                {4, 5, {{34, 7}}, ""}}));
  EXPECT_TRUE(log->contains("Replay corrupt: tick 1 occurs after 2"));
  // The scan made at the start stops at the first record that goes backwards and keeps that
  // record's number as the total, so the later record for tick 4 isn't counted.
  EXPECT_EQ(input_replay.total_ticks, 1);
  EXPECT_TRUE(replay_running());   // it goes on as far as the file allows
  tick();   // 0
  tick();   // 1: the record for 2 is ahead
  EXPECT_EQ(replay_input.kb.keys[31], 0);
  tick();   // 2
  EXPECT_EQ(replay_input.kb.keys[31], 7);
  tick();   // 3: both late records, then the one for 4 is ahead
  // The number in brackets is the record's tick minus the current one, here 1 - 3 = -2.
  EXPECT_TRUE(log->contains("input replay late for tick 1 (-2)"));
  EXPECT_EQ(log->count("input replay late for tick 1"), 2);
  // Late records are applied one after another until one lies in the future, so a single tick can
  // take in several of them without delaying the rest of the file.
  EXPECT_EQ(replay_input.kb.keys[32], 7);
  EXPECT_EQ(replay_input.kb.keys[33], 7);
  EXPECT_EQ(replay_input.kb.keys[34], 0);
  tick();   // 4
  EXPECT_EQ(replay_input.kb.keys[34], 7);
}

TEST_F(InputReplayTest, DamagedFilesNeverReadPastTheirEnd) {
  const std::string good = input_recording_record({0, 5, {{30, 7}}, ""});
  const std::string head = input_recording_header();
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, int>> keys_after;   // {scancode, bits} after the first tick
    std::string text_after;
    std::vector<std::string> logged;
  };
  // Each case shows how much of a broken record still counts. Complete key pairs and the text
  // bytes that are present are applied, a pair cut in half is dropped, and a bad scancode loses
  // just its own pair: key 30 after the invalid 200 is still set.
  const std::vector<Case> cases = {
      {"tick number cut", head + good + "\x01\x00", {{30, 7}}, "", {}},
      {"record head cut", head + input_recording_record({0, 5, {}, ""}).substr(0, 5), {}, "", {}},
      {"key pairs cut", head + input_recording_record({0, 5, {{30, 7}, {31, 7}}, "xy"}).substr(0, 9),
       {{30, 7}, {31, 0}}, "", {}},
      {"text cut", head + input_recording_record({0, 5, {{30, 7}}, "hello"}).substr(0, 12),
       {{30, 7}}, "hel", {}},
      {"too many presses",
       head + input_recording_record({0, 5, {}, "", 200}),
       {}, "",
       {"Replay corrupt: presses=200", "input replay tick 0 has invalid number of keypresses 200"}},
      {"scancode out of range", head + input_recording_record({0, 5, {{200, 7}, {30, 3}}, ""}),
       {{30, 3}}, "", {"input replay tick 0 has invalid scancode 200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture case_log;
    // The cases share one replayer, so key bits from the previous file must be gone before the
    // next one is judged.
    reset_input_replay();
    // Two passes make the replayer meet the damage a second time, after going back to the start of
    // the file.
    start_replaying_input(write(c.bytes), 2);
    // Unlike a bad header, damage inside the records doesn't prevent the start.
    ASSERT_TRUE(replay_open());
    tick();
    for (const auto& [sc, bits] : c.keys_after) EXPECT_EQ(replay_input.kb.keys[size_t(sc)], bits);
    EXPECT_EQ(replay_input.kb.inputtext, c.text_after);
    for (const std::string& line : c.logged) EXPECT_TRUE(case_log.contains(line)) << line;
    // Whatever is left, a few more ticks finish both passes cleanly.
    for (int i = 0; i < 6 && replay_open(); ++i) tick();
    EXPECT_FALSE(replay_open());
    EXPECT_EQ(input_replay.file, -1);
  }
}

TEST_F(InputReplayTest, RepeatsReseedAndCountPasses) {
  const double seed = 777.0;
  // Seeding by hand and drawing once gives the value that must come first in each pass when the
  // file carries the same seed.
  reseed_random(seed);
  const int32_t expected_draw = random_below(1000000);
  start_replaying_input(write(input_recording_bytes({{0, 5, {{30, 7}}, ""}, {1, 5, {{30, 0}}, ""}},
                                                    seed)),
                        3);
  ASSERT_TRUE(replay_running());
  EXPECT_EQ(random_below(1000000), expected_draw);
  EXPECT_EQ(overlay_state.replay_loops, 3);
  std::vector<int> passes_seen;
  for (int i = 0; i < 20 && replay_open(); ++i) {
    // A finished pass is noticed by comparing this counter across the tick. The test draws a
    // number just in those ticks, when the generator has been freshly seeded.
    const int before = input_replay.plays_done;
    tick();
    if (!replay_open()) break;
    if (input_replay.plays_done != before) {
      // A new pass began within this tick: the seed is back.
      EXPECT_EQ(random_below(1000000), expected_draw);
    }
    // Only changes of the displayed pass number are stored, so the list shows the order of the
    // passes whatever their length in ticks. Three passes appear as 0, 1 and 2.
    if (passes_seen.empty() || passes_seen.back() != overlay_state.replay_loop)
      passes_seen.push_back(overlay_state.replay_loop);
  }
  EXPECT_EQ(passes_seen, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(replay_open());
  EXPECT_EQ(input_replay.plays_done, 3);
  // The start message is logged again for each pass, not once for the whole replay.
  EXPECT_EQ(log->count("Replaying keyboard input from: "), 3);
}

TEST_F(InputReplayTest, QueriesAnswerFromTheReplayUnlessHeld) {
  replay(input_recording_bytes({{0, 5, {{30, 7}}, ""}, {1, 5, {{30, 1}}, ""}, {2, 5, {}, ""}}));
  tick();
  EXPECT_EQ(keyval(30), 7);
  EXPECT_TRUE(hold_replay());
  // While the replay is held, key queries must come from the player's own keyboard, or a menu
  // opened in the meantime would be steered by the recording.
  EXPECT_EQ(keyval(30), real_input.kb.keys[30]);
  tick();   // held: the file does not advance
  // The tick number still names the last tick played, so after resuming the next tick plays record
  // 1 and nothing in the file is skipped.
  EXPECT_EQ(input_replay.tick, 0);
  resume_replay();
  tick();
  EXPECT_EQ(keyval(30), 1);

  start_recording_input(dir->at("rec.qndkeys"));   // refused while replaying
  EXPECT_FALSE(recording_open());
}

TEST_F(InputReplayTest, StartingWhileRecordingIsRefused) {
  start_recording_input(dir->at("rec.qndkeys"));
  ASSERT_TRUE(recording_running());
  // The file has a valid header, so the running recording is the one reason for the refusal, and
  // that recording must carry on undisturbed.
  start_replaying_input(write(input_recording_header()), 1);
  EXPECT_TRUE(log->contains("Can't replay input because already recording input!"));
  EXPECT_FALSE(replay_open());
  EXPECT_TRUE(recording_running());
}

TEST_F(InputReplayTest, SpeedAndOverlayControls) {
  replay(input_recording_header() + input_recording_record({0, 5, {}, ""}));
  ASSERT_TRUE(overlay_state.show_replay);
  press_real({scSpace});
  replay_controls();
  EXPECT_FALSE(overlay_state.show_replay);
  replay_controls();   // the same tick's bits again: a repeat counts as well
  EXPECT_TRUE(overlay_state.show_replay);

  press_real({scLeft});
  // Each call halves the speed. Four calls from 1.0 would give 0.0625, so the result shows the
  // lower limit of 0.125.
  for (int i = 0; i < 4; ++i) replay_controls();
  EXPECT_EQ(replay_speed, 0.125);
  replay_speed = 1.0;
  press_real({scRight});
  // Each call doubles the speed. Ten calls would give 1024, and the upper limit holds it at 512.
  for (int i = 0; i < 10; ++i) replay_controls();
  EXPECT_EQ(replay_speed, 512.0);
  press_real({});
  replay_speed = 1.0;

  // Left shows the progress again after Space hid it.
  set_replay_overlay(false);
  press_real({scLeft});
  replay_controls();
  EXPECT_TRUE(overlay_state.show_replay);
  EXPECT_EQ(replay_speed, 0.5);

  // A message from stopping hides the progress.
  stop_replaying_input("Stopped", 5);
  EXPECT_FALSE(overlay_state.show_replay);
  EXPECT_EQ(overlay_state.message, "Stopped");
  // Stopping sets the speed back to normal, so the 0.5 chosen during the replay doesn't carry over
  // into the game.
  EXPECT_EQ(replay_speed, 1.0);
}

// Keeps what the menu asked together with the replay's state at that moment, since both the hold
// and the speed change again once the prompt returns.
struct Prompted {
  std::string question;
  std::vector<std::string> choices;
  int escval = 0;
  bool replay_held = false;
  double speed = 0;
};
Prompted last_prompt;
// A negative value plays the part of a cancelled prompt and returns the menu's own escape value;
// any other value is the index of the choice taken.
int prompt_answer = 0;
int scripted_prompt(const std::string& question, const std::vector<std::string>& choices, int,
                    int escval, const std::string&) {
  last_prompt = {question, choices, escval, input_replay.paused != 0 && !replay_running(),
                 replay_speed};
  return prompt_answer < 0 ? escval : prompt_answer;
}
std::string help_key_shown;
bool held_during_help = false;
void scripted_help(const std::string& key) {
  help_key_shown = key;
  // The hold has to be sampled inside the callback, because the replay is running again by the
  // time replay_controls() returns.
  held_during_help = !replay_running() && input_replay.paused != 0;
}

TEST_F(InputReplayTest, MenuResumesOrEnds) {
  input_menu_services.multichoice_prompt = scripted_prompt;
  replay(input_recording_header() + input_recording_record({0, 5, {}, ""}));
  replay_speed = 4.0;
  prompt_answer = -1;   // cancelled
  press_real({});
  real_input.kb.keys[scEsc] = kKeyHeld | kKeyPressed | kKeyNewPress;
  replay_controls();
  EXPECT_EQ(last_prompt.question, "Stop replaying recorded input?");
  EXPECT_EQ(last_prompt.choices, (std::vector<std::string>{"Resume Replay", "End Replay"}));
  // Cancelling must be harmless, so the escape value is the index of "Resume Replay".
  EXPECT_EQ(last_prompt.escval, 0);
  EXPECT_TRUE(last_prompt.replay_held);
  // The prompt runs at normal speed although the replay was at 4.0, and resuming puts the 4.0
  // back.
  EXPECT_EQ(last_prompt.speed, 1.0);
  EXPECT_TRUE(replay_running());
  EXPECT_EQ(replay_speed, 4.0);

  prompt_answer = 1;
  replay_menu();
  EXPECT_FALSE(replay_open());
  EXPECT_TRUE(log->contains("Playback cancelled."));
  EXPECT_EQ(replay_speed, 1.0);
}

TEST_F(InputReplayTest, HelpHoldsTheReplay) {
  input_menu_services.show_help_viewer = scripted_help;
  replay(input_recording_header() + input_recording_record({0, 5, {}, ""}));
  replay_speed = 8.0;
  press_real({scF1});
  replay_controls();
  EXPECT_EQ(help_key_shown, "share_replay");
  EXPECT_TRUE(held_during_help);
  EXPECT_TRUE(replay_running());
  EXPECT_TRUE(overlay_state.show_replay);   // restored after the help
  // Unlike resuming from the menu, returning from the help leaves the speed at 1.0 instead of
  // going back to 8.0.
  EXPECT_EQ(replay_speed, 1.0);
}

}  // namespace
