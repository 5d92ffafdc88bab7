// One pass of device set-up before a game is opened: a neutral display,
// input and window, a fresh working folder, and the choice of the game.
#pragma once

// The pass. Ends with a game chosen (game_path), or ends the program when
// there is none to play.
void device_setup_and_choice();
// The working folder tmpdir + "playing.tmp", made afresh: whatever stands
// there (a folder, a file, a link) is removed as itself first (a link is
// never followed) and logged as " already exists!". Fatal when it cannot be
// made.
void make_fresh_working_folder();
// Opens the chosen game and plays it until it is quit (game/open_game.cpp).
void open_chosen_game();
