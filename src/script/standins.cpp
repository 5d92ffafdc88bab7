// Stand-ins for the script interpreter, until it exists. No script ever
// runs, so the interpreter is never active and its tables stay zero.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_script.h"
#include "menus/needs_script.h"

bool interpreter_active = false;
std::vector<int32_t> global_variables(global_variables_count, 0);
std::vector<Plotstring> plotstrings(plotstrings_count);

std::string interpreter_context_name() {
  NOT_YET("interpreter_context_name");
  return "";
}

void scripterr_filtered(const std::string& message, int level, Slice*) {
  NOT_YET("scripterr_filtered");
  // Without the script error dialog the report is still kept in the log.
  debugline("script error (level " + std::to_string(level) + "): " + message);
}

Slice* get_handle_slice_quick(int32_t, int) {
  NOT_YET("get_handle_slice_quick");
  return nullptr;
}

void interpreter_setup() { NOT_YET("interpreter_setup"); }

// Nothing reads the archive yet, so no header is ever valid.
void load_qlp_header(const std::string&, QLPHeader& header) {
  NOT_YET("load_qlp_header");
  header = QLPHeader{};
}

// ---- What the menus ask of the interpreter (menus/needs_script.h) -----------------------
std::string scriptname(int32_t id) {
  NOT_YET("scriptname");
  return "script " + std::to_string(id);
}
void trigger_script(int32_t id, const std::vector<ScriptArgument>&, const std::string& reason,
                    const std::string&) {
  NOT_YET("trigger_script");
  debugline("script " + std::to_string(id) + " (" + reason + ") not run: no interpreter");
}
