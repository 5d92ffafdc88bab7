// The replay's memory of the records its last tick applied, shared with the
// tools that show a recording.
#pragma once
#include <vector>

#include "backends/input_replay.h"

namespace input_replay_state {

// The records that the last replay_input_tick applied, in file order: none
// for a tick without a record, more than one when records came late.
extern std::vector<ReplayedRecord> tick_records;

}  // namespace input_replay_state
