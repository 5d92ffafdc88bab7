// Stand-ins for the debug tools and prompts, until they exist. Nothing can
// be shown: a notification is refused (its text still goes to the log), a
// prompt answers "cancelled", and the frame-time profiler stays off.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "backends/display_needs.h"
#include "core/needs_debug.h"
#include "gamedata/needs_debug.h"
#include "script/needs_debug.h"

int notification(const std::string& message, bool) {
  NOT_YET("notification");
  debugline("notification: " + message);
  return 0;
}

void pop_warning(const std::string& text) {
  NOT_YET("pop_warning");
  debugline("pop_warning: " + text);
}

int multichoice_prompt(const std::string&, const std::vector<std::string>&, int, int escval,
                       const std::string&, const std::string&, XYPair, bool) {
  NOT_YET("multichoice_prompt");
  return escval;
}

bool prompt_for_string(std::string&, const std::string&, int) {
  NOT_YET("prompt_for_string");
  return false;
}

ItemizedTimer frame_timer;
ItemizedTimer slice_type_timer;
ItemizedTimer draw_type_timer;

int ItemizedTimer::switch_to(int) { return -2; }
int ItemizedTimer::start_if_idle(int) { return 0; }
void ItemizedTimer::stop_if_in(int) {}


