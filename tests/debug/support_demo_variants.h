// Variants of the demo game for the script tools' player runs: the demo's
// own scripts replaced by a set of a test's, general data words changed, and
// the player run on it with a replayed recording.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/test_files.h"

// A set of one script, the new game's, beside the demo map's each-step and
// NPC scripts (2 and 3) doing nothing, so that nothing else changes the game.
fixtures::ScriptSet demo_scripts_with(fixtures::ScriptSource new_game);
// The demo game with set in place of its scripts and gen words changed,
// written as DIR/demo.rpgdir.
void write_demo_variant(const fixtures::TempDir& dir, const fixtures::ScriptSet& set,
                        const std::vector<std::pair<int, int16_t>>& gen_words);
// Runs the player in dir on demo.rpgdir with the options and the recording
// (written to R.qndkeys), at most 60 seconds.
CommandRun run_demo_variant(const fixtures::TempDir& dir, const std::string& options, const std::string& recording);
// Key events of a recording: the key goes down at tick and up the tick after.
std::string key_presses(const std::vector<std::pair<int32_t, uint8_t>>& ticks_and_scancodes);
// Plays DIR/demo.rpgdir headless ("-autotest -runfast -print" after the
// options given) on the recording up to tick last, every tick recorded so
// that held keys stay down, with a checkpoint every tick and the settings in
// the folder; closed once `lines` lines of its output start with prefix.
test_support::PlayerRun play_demo_until(const fixtures::TempDir& dir, const test_support::KeyRecording& plan,
                                        int last, const std::string& options, const std::string& prefix,
                                        int lines);
