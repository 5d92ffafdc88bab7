// Replayed plays of the demo game that read the party back through the
// demo's report script (traced with "-print").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace demo_replay {

constexpr uint8_t kEnter = 28, kEsc = 1, kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kBackspace = 14;

// The demo's setup script in these games.
constexpr int kSetupScript = 5;
// The party starts one tile left of these: from there the shopkeeper (text
// box keeper_box) is east, the reporter (the report script) south and the
// setup NPC (script 5: the given commands) north.
constexpr int kStandX = 5, kStandY = 4;
// The demo game with those three NPCs on map 0.
std::vector<fixtures::Lump> demo_with_npcs(int keeper_box, std::vector<fixtures::ScriptNode> setup);

// The 16-bit little-endian word at byte `at` of a lump's data set to value.
void put_word(std::string& bytes, size_t at, int16_t value);
// Plays the game with the recording (a test_support::KeyRecording's bytes)
// until the report's party line was traced `reports` times (or a minute went
// by), then closes the player as a window manager would. The run keeps its
// standard output and checkpoint screenshots until it goes.
test_support::PlayerRun play_until_reports(const fixtures::TempDir& dir, const std::string& game,
                                           const std::string& input, int reports, const std::string& extra = "");
// The lines of text that start with start, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start);
// The first of them; empty when there is none.
std::string line_starting(const std::string& text, const std::string& start);
// The value of "name = V" in a report line; -99999 when absent.
int report_value(const std::string& line, const std::string& name);

}  // namespace demo_replay
