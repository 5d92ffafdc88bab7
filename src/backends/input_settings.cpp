// Input settings of the game: the safe-zone margin and the right-click menu.
#include "backends/input_settings.h"

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "storage/reload.h"

int32_t default_margin() { return running_on_console() ? 8 : 0; }

int32_t default_margin_for_console() {
  Reload::Node* options = Reload::GetChildByName(get_general_reld(), "console_options");
  // The node's presence decides, not its value: a stored 0 overrides the console default of 8.
  if (Reload::Node* margin = Reload::GetChildByName(options, "safe_margin"))
    return static_cast<int32_t>(Reload::GetInteger(margin));
  return default_margin();
}

bool menu_key_or_right_click() {
  if (game_menu_key()) return true;
  // Bit value 2 is the right button. Testing the release means a button still held down does not
  // open the menu yet.
  return get_general_reld_bool("/mouse/menu_right_click") && (readmousestate()->release & 2);
}
