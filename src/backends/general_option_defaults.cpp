// Defaults of the mouse and touch options of a game's general settings.
#include "backends/general_option_defaults.h"

#include <string_view>

#include "core/debuglog.h"

namespace {

struct BoolDefault {
  std::string_view path;
  bool value;
};

// The cancel options and touch text boxes are on unless a game turns them
// off; everything that changes how the mouse plays is off.
constexpr BoolDefault kBoolDefaults[] = {
    {"/mouse/move_hero", false},
    {"/mouse/move_hero/display_dest", false},
    {"/mouse/move_hero/cancel_on_battle", true},
    {"/mouse/move_hero/cancel_on_textbox", true},
    {"/mouse/move_hero/cancel_on_menu", true},
    {"/mouse/menu_right_click", false},
    {"/mouse/mouse_menus", false},
    {"/mouse/mouse_battles", false},
    {"/mouse/click_textboxes", false},
    {"/mouse/click_keys", false},
    {"/mouse/show_cursor", false},
    {"/mobile_options/touch_textboxes/enabled", true},
};

}  // namespace

bool default_gen_bool(const std::string& path) {
  for (const BoolDefault& entry : kBoolDefaults)
    if (entry.path == path) return entry.value;
  debugline("default_gen_bool: no default for nodepath \"" + path + "\" falling back to NO");
  return false;
}

int32_t default_gen_int(const std::string& path) {
  if (path != max_path_length_path)
    debugline("default_gen_int: no default for nodepath \"" + path + "\" falling back to 0");
  return 0;
}

int32_t enforce_max_path_length(const std::string& path, int32_t value) {
  if (path != max_path_length_path) return value;
  if (value < 0) {
    debug(path + " " + std::to_string(value) + " is less than 0 (correcting)");
    return 0;
  }
  if (value > max_path_length_limit) {
    debug(path + " " + std::to_string(value) + " is greater than " +
          std::to_string(max_path_length_limit) + " (correcting)");
    return max_path_length_limit;
  }
  return value;
}
