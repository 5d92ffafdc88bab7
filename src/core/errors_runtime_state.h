// The run-time fault handler's state (the fault being handled, the end hook
// it installed), shared with the module's tests.
#pragma once
#include <exception>
#include <string>

namespace errors_runtime_state {

struct RuntimeState {
  bool in_fault_handler = false;
  // The text of a fault that is being handled and has not ended yet; the end
  // hook shows it when the run time aborts meanwhile.
  std::string pending_fault_text;
  bool hook_installed = false;
  std::terminate_handler previous_hook = nullptr;
};
extern RuntimeState runtime;

}  // namespace errors_runtime_state
