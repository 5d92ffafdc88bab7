// The script tests' helpers (ScriptEnv, run_script_tool) serve the script
// tools' tests here too: compiled from their one source, not copied.
#include "script/support_scripts.cpp"
