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
#include "support/test_files.h"

// The demo game with set in place of its scripts and gen words changed,
// written as DIR/demo.rpgdir.
void write_demo_variant(const fixtures::TempDir& dir, const fixtures::ScriptSet& set,
                        const std::vector<std::pair<int, int16_t>>& gen_words);
// Runs the player in dir on demo.rpgdir with the options and the recording
// (written to R.qndkeys), at most 60 seconds.
CommandRun run_demo_variant(const fixtures::TempDir& dir, const std::string& options, const std::string& recording);
// Key events of a recording: the key goes down at tick and up the tick after.
std::string key_presses(const std::vector<std::pair<int32_t, uint8_t>>& ticks_and_scancodes);
