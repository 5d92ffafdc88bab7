// Stand-ins for the game-data readers, until they exist. Without them no
// game data is loaded: the tables stay empty or zero, readers give their
// "missing" answers and log once that they are not available.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_gamedata.h"

void load_distrib_document(DistribState&) { NOT_YET("load_distrib_document"); }
