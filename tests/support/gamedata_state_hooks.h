// Resets of the game-data modules' state, for the tests: each puts a module
// back to how a new process starts.
#pragma once

// Empties the global string table.
void clear_global_strings();
