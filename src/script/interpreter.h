// The interpreter step: each tick the script on top of the script stack
// runs until it waits, ends or is stopped. The code tree is walked without
// recursion; one value stack holds argument values and the saved positions
// of the nodes being evaluated.
#pragma once
#include <cstdint>
#include <vector>

struct ScriptFibre;

void execute_script_fibres(std::vector<ScriptFibre*>& fibre_group);
// True when the current script's fibre ended.
bool step_script();

int32_t read_script_var(int32_t reference);
void write_script_var(int32_t reference, int32_t value);

// Applies math operator id to its evaluated arguments, setting
// command_result (left unchanged after an error).
void script_math(int32_t id, const int32_t* args, int32_t argc);
