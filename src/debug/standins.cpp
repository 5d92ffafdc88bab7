// Tools of the debug menu that are not built yet: each says so once.
#include "core/standin.h"
#include "debug/debug_tools.h"

bool teleport_tool() {
  NOT_YET("teleport_tool");
  return false;
}
