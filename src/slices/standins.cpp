// Stand-ins for the slice types and slice properties by name that are not
// built yet: queries answer "none", operations log that they are not
// available.
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_slices.h"


