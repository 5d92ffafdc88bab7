#include "core/crashreport.h"

#include "core/crashreport_state.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"

using namespace crashreport_state;

CrashState& crashreport_state::state() {
  static CrashState s;
  return s;
}

namespace {

constexpr const char* kEditorLogName = "c_debug.txt";
constexpr size_t kMessageMax = 399;

// The crash text and the back-trace file follow every change of the name.
void hand_to_handler() {
  os_set_crash_report(state().report_name, crash_message_text(true), crash_message_text(false));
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
  state().own_handler_active = true;
  set_crash_report_name(kDefaultReportName);
  // CrashRpt and exchndl are Windows libraries: nothing is looked for, and
  // so no library is ever loaded from the folder a game is started in.
  early_debug("Crash handler: our own, no crash reporter library on this platform; a crash "
              "appends a back-trace to the debug log (to crash-report.txt while none is open)");
  return true;
}

bool send_bug_report(const std::string&) {
  // Only CrashRpt produces manual reports, and there is none here, so the
  // error screen asks for an e-mail.
  return false;
}

bool save_backtrace(bool) {
  if (!state().own_handler_active) return false;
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


void break_into_debugger() {
  if (!os_debugger_attached()) {
    debugline("break_into_debugger: no debugger attached");
    return;
  }
  os_break_into_debugger();
}
