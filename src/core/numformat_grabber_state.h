// The editing field's shared state, shared with the module's tests.
#pragma once
#include <string>

namespace numformat_grabber_state {

struct GrabberState {
  const void* last_edited = nullptr;   // identity of the value edited last
  std::string edit_text;               // its text, for callers that keep none
  double saved_value = 0;              // copy and paste
  bool minus_on_zero = false;          // shared with the integer field
};
extern GrabberState grabber;

}  // namespace numformat_grabber_state
