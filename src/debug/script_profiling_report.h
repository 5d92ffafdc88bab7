// The reports of script and command profiling, written to the debug log
// when profiling is switched off or the interpreter is reset while it is
// on; the measure of the clock's own cost; the choice of the command to
// follow per script; and the sorting helpers the reports use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void script_profiling_report();
// total: interpreter time (seconds) without the measuring cost.
void command_profiling_report(double total, double overhead);
// The smallest measured cost of one clock reading, in seconds.
double timer_overhead();
// Asks for the command to follow; true when one was chosen.
bool prompt_profiled_command();
// The answer of that prompt: an id 0 to 815 or a command name (blanks
// removed, case ignored); false with a notice when it names none.
bool choose_profiled_command(const std::string& answer);

using RecordComparator = int (*)(const void* a, const void* b);
// indices[i] = index of the i-th record in comparator order; count 0 means
// indices.size().
void sort_record_indices(std::vector<int32_t>& indices, const void* base, int32_t count, int32_t record_size,
                         RecordComparator compare);
// -1, 0 or 1 by the doubles in the records' second eight bytes, ascending.
int compare_double_at_8(const void* a, const void* b);
// Zeroes the command table and every loaded script's counters; nothing
// while profiling is on and a script is running.
void clear_script_profiling();
