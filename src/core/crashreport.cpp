#include "core/crashreport.h"

#include <cstdio>
#include <fstream>

#include "core/crashreport_state.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/version.h"

using namespace crashreport_state;

CrashState& crashreport_state::state() {
  static CrashState s;
  return s;
}

namespace {

constexpr const char* kEditorLogName = "c_debug.txt";
constexpr size_t kMessageMax = 399;

// The seven entry points that a usable CrashRpt must have.
constexpr const char* kCrashRptFunctions[] = {
    "crInstallA",         "crAddFile2A",         "crAddPropertyA",       "crAddScreenshot2",
    "crGetLastErrorMsgA", "crSetCrashCallbackA", "crGenerateErrorReport"};

bool file_exists(const std::string& path) { return get_file_type(path) == fileTypeFile; }

// The crash text and the back-trace file follow every change of the name.
void hand_to_handler() {
  os_set_crash_report(state().report_name, crash_message_text(true), crash_message_text(false));
}

bool load_exchndl() {
  std::string path = app_dir + "exchndl.dll";
  if (!file_exists(path)) {
    early_debug((path + " not found").c_str());
    return false;
  }
  early_debug(("Loading " + path).c_str());
  void* lib = dylib_load(path);
  if (!lib) {
    debug(path + " load failed! lasterr: " + win_error_str());
    return false;
  }
  if (!dylib_symbol(lib, "ExcHndlSetLogFileNameA")) {
    debug("ExcHndlSetLogFileNameA missing");
    dylib_free(lib);
    return false;
  }
  // Its entry point takes a Windows calling convention that this platform
  // cannot call; our own handler stays in charge.
  debug(path + " cannot be used on this platform");
  dylib_free(lib);
  return false;
}

}  // namespace

std::string crash_message_text(bool written) {
  std::string text;
  if (written) {
    text = "The engine has crashed! Sorry :(\n\nA crash report has been written to\n" +
           state().report_name + "\n\nPlease email it and g_debug.txt or " + kEditorLogName +
           "\nto " + support_email_address + "\nwith a description of what you were doing.";
  } else {
    text = std::string(
               "The engine has crashed! Sorry :(\n\nCan't generate a stacktrace, as neither\n"
               "CrashRpt1403.dll nor exchndl.dll are present.\n\nPlease email g_debug.txt or ") +
           kEditorLogName + " to\n" + support_email_address +
           "\nwith a description of what you were doing.";
  }
  if (text.size() > kMessageMax) text.resize(kMessageMax);
  return text;
}

bool setup_exception_handling() {
  os_install_crash_handlers();
  // A crash reports itself in the fault handler's words, with no fault
  // position: the handler cannot know one.
  os_set_crash_fault_texts([](int code) { return runtime_fault_text(code, 0, nullptr, nullptr); });
  os_install_quit_signal_handlers();
  hand_to_handler();
  if (load_crashrpt()) return true;
  if (load_exchndl()) return true;
  state().own_handler_active = true;
  set_crash_report_name(kDefaultReportName);
  return true;
}

std::string crashrpt_location_file() {
  return os_appdata_dir() + "/QUENDARO/crashrpt_loc_api" + "1" + ".txt";
}

bool load_crashrpt() {
  // (The Windows-version check of the Windows build has no meaning here.)
  std::string remembered = crashrpt_location_file();
  std::string candidate = app_dir + "support/CrashRpt1403.dll";
  if (file_exists(candidate) && crashrpt_install(candidate)) {
    std::ofstream out(remembered, std::ios::trunc);
    out << candidate << "\n";
    return true;
  }
  std::ifstream in(remembered);
  std::string line;
  if (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && file_exists(line) && crashrpt_install(line)) return true;
  }
  early_debug(("Couldn't find/load " + candidate).c_str());
  return false;
}

bool crashrpt_install(const std::string& dll_path) {
  early_debug(("Loading " + dll_path).c_str());
  bool ok = crashrpt_load_and_install(dll_path, "QUENDARO-Game", short_version(),
                                      long_version() + build_options_text(), short_version(),
                                      version_branch_name, "g_debug.txt", "g_debug_archive.txt");
  if (ok) state().crashrpt_active = true;
  return ok;
}

bool crashrpt_load_and_install(const std::string& dll_path, const std::string&,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&) {
  void* lib = dylib_load(dll_path);
  if (!lib) {
    debugc(errInfo, "LoadLibrary(%s) failed: %s", dll_path.c_str(), win_error_str().c_str());
    return false;
  }
  for (const char* name : kCrashRptFunctions) {
    if (!dylib_symbol(lib, name)) {
      debugc(errInfo, "Couldn't load %s: %s", name, win_error_str().c_str());
      dylib_free(lib);
      return false;
    }
  }
  // Its install record is a Windows structure that cannot be filled in on
  // this platform.
  debugc(errError, "Installing crashrpt failed: %s", "not supported on this platform");
  dylib_free(lib);
  return false;
}

bool send_bug_report(const std::string&) {
  // Only CrashRpt produces manual reports, and it cannot be installed here
  // (crashrpt_load_and_install), so the error screen asks for an e-mail.
  return false;
}

bool save_backtrace(bool) {
  if (!state().own_handler_active && !state().exchndl_active) return false;
  debug("Saving backtrace");
  bool written = os_write_backtrace(state().report_name, "Backtrace (saved on request):");
  if (!written) {
    debug("Could not write a backtrace to " + state().report_name);
    return false;
  }
  debug("Done!");
  return true;
}

void set_crash_report_name(const char* path) {
  state().report_name = path ? path : kDefaultReportName;
  hand_to_handler();
}

void reset_crash_report_name() { set_crash_report_name(nullptr); }

const std::string& crash_report_name() { return state().report_name; }

void break_into_debugger() {
  if (!os_debugger_attached()) {
    debugline("break_into_debugger: no debugger attached");
    return;
  }
  os_break_into_debugger();
}
