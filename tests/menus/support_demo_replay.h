// Replayed plays of the demo game that read the party back through the
// demo's report script (traced with "-print").
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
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

// Presses of key at these ticks (down, held, up).
std::string presses(const std::vector<std::pair<int, uint8_t>>& at);
// Plays the game with the recording until the report's party line was
// traced `reports` times (or a minute went by), then closes the player as a
// window manager would; the standard output. With QND_KEEP naming a folder
// the run's checkpoint screenshots are copied there, to look at.
std::string play_until_reports(const fixtures::TempDir& dir, const std::string& game, const std::string& input,
                               int reports, const std::string& extra = "");
// The lines of text that start with start, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start);
// The value of "name = V" in a report line; -99999 when absent.
int report_value(const std::string& line, const std::string& name);

}  // namespace demo_replay
