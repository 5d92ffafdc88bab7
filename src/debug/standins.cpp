// Stand-ins for the debug tools, until they exist: the frame-time profiler
// stays off and the script debugger is never active.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "backends/display_needs.h"
#include "core/needs_debug.h"
#include "gamedata/needs_debug.h"
#include "script/needs_debug.h"

ItemizedTimer frame_timer;
ItemizedTimer slice_type_timer;
ItemizedTimer draw_type_timer;

int ItemizedTimer::switch_to(int) { return -2; }
int ItemizedTimer::start_if_idle(int) { return 0; }
void ItemizedTimer::stop_if_in(int) {}


