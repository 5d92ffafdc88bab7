// The script-visible tables that the rest of the program reads.
#include <vector>

#include "core/needs_script.h"

bool interpreter_active = false;
std::vector<int32_t> global_variables(global_variables_count, 0);
std::vector<Plotstring> plotstrings(plotstrings_count);
