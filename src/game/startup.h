// What start-up sets once per process for the rest of the game flow.
#pragma once
#include <string>
#include <vector>

// The program file's name without folder and extension, and its folder.
extern std::string exename;
extern std::string exepath;
// The plain arguments that no option handler took, in order; device set-up
// looks at them in its first pass only.
extern std::vector<std::string> commandline_leftovers;

// The start-up steps up to and including the devices (display, music).
// start_up_sequence (core/needs_game.h) runs them; main then enters the
// device set-up loop.
void early_init(int argc, char* argv[]);
