// The default modal services of the replay controls, the ones
// input_menu_services starts with, shared with the module's tests.
#pragma once
#include "backends/input_replay_controls.h"

namespace input_replay_controls_state {

extern const InputMenuServices kDefaultServices;

}  // namespace input_replay_controls_state
