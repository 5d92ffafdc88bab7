// Gamepad settings of the game and the names of its buttons.
#include "backends/gamepad_settings.h"

#include <string_view>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "gfx/gfxio.h"
#include "storage/reload.h"

namespace {

// The order is that of GamepadMap's entries. The four directions must stay first, because
// gamepad_map_from_node skips them by starting at index 4.
constexpr const char* kButtonNodes[12] = {"UP", "RIGHT", "DOWN", "LEFT", "A",  "B",
                                          "X",  "Y",     "L1",   "R1",   "L2", "R2"};

int32_t child_code(Reload::Node* node, std::string_view name, int32_t default_value) {
  return static_cast<int32_t>(Reload::GetChildInteger(node, name, default_value));
}

}  // namespace

// Player 0 has a node of its own, while 1 to 3 are looked up by number. Any other number leaves
// node null and so gets the default set too.
ArrowSet arrowset_for_multiplayer_gamepad(int player) {
  Reload::Node* root = get_general_reld();
  Reload::Node* node = nullptr;
  if (player == 0)
    node = Reload::GetChildByName(root, "gamepad");
  else if (player >= 1 && player <= 3)
    node = Reload::Ext::NodeByPath(root, "/multiplayer_gamepads/player[" + std::to_string(player) + "]");
  if (!node) {
    debug("arrowset_for_multiplayer_gamepad: failed to find node for player " +
          std::to_string(player) + ". using default arrowset instead");
    return ArrowSet{};
  }
  return arrowset_from_gamepad_node(node);
}

// A direction without a child falls back to the code ArrowSet has by default. Confirm and cancel
// are replaced as a whole, so the default Space, Enter and Esc codes are dropped even when -6 or
// -9 is put back.
ArrowSet arrowset_from_gamepad_node(Reload::Node* node) {
  ArrowSet set;
  set.up = child_code(node, "UP", -2);
  set.right = child_code(node, "RIGHT", -5);
  set.down = child_code(node, "DOWN", -3);
  set.left = child_code(node, "LEFT", -4);
  set.confirm = {child_code(node, "A", 0), 0, 0};
  set.cancel = {child_code(node, "B", 0), child_code(node, "X", 0)};
  if (set.confirm[0] == 0) {
    debugline("WARNING: gamepad node has no confirm, using default");
    set.confirm[0] = -6;
  }
  // One of B and X is enough: B unset and X = 5 gives {0, 5} with no warning.
  if (set.cancel[0] == 0 && set.cancel[1] == 0) {
    debugline("WARNING: gamepad node has no cancel, using default");
    set.cancel[0] = -9;
  }
  return set;
}

GamepadMap gamepad_map_from_node(Reload::Node* node, bool with_directions) {
  // Zeroed first, so skipped directions read as not set.
  GamepadMap map{};
  for (int i = with_directions ? 0 : 4; i < 12; ++i) map[i] = child_code(node, kButtonNodes[i], 0);
  return map;
}

void remap_android_gamepad(int32_t player, GamepadMap& scancodes) {
  io_remap_android_gamepad(player, scancodes.data());
}

void remap_touchscreen_button(int32_t button, int32_t scancode) {
  io_remap_touchscreen_button(button, scancode);
}

// Console is tested before mobile, so a device that reports both counts as a console. on_ouya
// matters only together with on_console.
std::string platform_key_for(bool on_console, bool on_ouya, bool on_mobile) {
  if (on_console) return on_ouya ? "ouya" : "console";
  if (on_mobile) return "touchscreen";
  return "keyboard";
}

std::string current_platform_key() {
  return platform_key_for(running_on_console() != 0, running_on_ouya() != 0,
                          running_on_mobile() != 0);
}

std::string default_button_name_for_platform(const std::string& platform_key, int code) {
  struct Names {
    std::string_view key;
    const char* names[3];
  };
  static constexpr Names kNames[] = {
      {"keyboard", {"Arrow Keys", "ENTER", "ESC"}},
      {"touchscreen", {"D-Pad", "(A)", "(B)"}},
      {"console", {"D-Pad", "(A)", "(B)"}},
      {"ouya", {"D-Pad", "(O)", "(A)"}},
  };
  for (const Names& entry : kNames) {
    if (entry.key != platform_key) continue;
    // A known platform with a code outside 0..2 gives an empty name without logging.
    if (code < 0 || code > 2) return "";
    return entry.names[code];
  }
  debugline("default_button_name_for_platform: Unknown platform key " + platform_key + " " +
            std::to_string(code));
  return "";
}

// The first code node whose integer equals code decides. Its child named after the current
// platform gives the text, and without that child the built-in name is used. Nodes with another
// name are logged and skipped.
std::string get_buttonname_code(int code) {
  Reload::Node* names = Reload::GetChildByName(get_general_reld(), "buttonnames");
  for (Reload::Node* child = Reload::FirstChild(names); child; child = Reload::NextSibling(child)) {
    if (Reload::NodeName(child) != "code") {
      debugline("loading:5541, in get_buttonname_code: unexpected node root_node:/buttonnames/" +
                Reload::NodeName(child));
      continue;
    }
    if (Reload::GetInteger(child) != code) continue;
    const std::string key = current_platform_key();
    if (Reload::Node* name = Reload::GetChildByName(child, key)) return Reload::GetString(name);
    return default_button_name_for_platform(key, code);
  }
  // Only codes 0..2 have built-in names, so only their absence is worth logging. Even then the
  // result is empty, not the built-in name.
  if (code >= 0 && code <= 2)
    debugline("get_buttonname_code: no code node exists for ${B" + std::to_string(code) + "}");
  return "";
}
