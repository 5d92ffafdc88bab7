// Stand-ins for the display, input and audio back ends, until they exist.
// Queries answer "no back end, no input"; operations that need a back end
// log once that it is not available and do nothing or report failure.
#include <atomic>
#include <string>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_queries.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "core/debuglog.h"
#include "core/standin.h"
#include "core/errors.h"
#include "core/needs_backends.h"

// ---- Keys ----------------------------------------------------------------------

// get_buttonname_code: gamepad_settings.cpp

// ---- Input recording, replay and the polling thread ----------------------------------

int giffps = 30;

// ---- The back end itself ---------------------------------------------------------
// (the function table and gfx_entered: gfxio_table.cpp)

std::string gfxbackend;

