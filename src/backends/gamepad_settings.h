// How a game's gamepads map onto keys, read from its general settings
// document ("general.reld"), and the names of the direction, confirm and
// cancel buttons that "${B0}".."${B2}" expand to (get_buttonname_code, in
// core/needs_backends.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace Reload {
struct Node;
}

// The codes (key codes or control codes) a gamepad-driven screen takes for
// each direction, confirm and cancel.
struct ArrowSet {
  int32_t up = -2;
  int32_t right = -5;
  int32_t down = -3;
  int32_t left = -4;
  std::array<int32_t, 3> confirm{-6, 57, 28};   // Use, Space, Enter
  std::array<int32_t, 2> cancel{-9, 1};         // Cancel, Esc
  bool operator==(const ArrowSet&) const = default;
};

// Scancodes of UP, RIGHT, DOWN, LEFT, A, B, X, Y, L1, R1, L2, R2 (0 = not set).
using GamepadMap = std::array<int32_t, 12>;

// Player 0: the root's "gamepad" node; players 1..3:
// "/multiplayer_gamepads/player[n]". A missing node (or another player) is
// logged and gives the default ArrowSet.
ArrowSet arrowset_for_multiplayer_gamepad(int player);
ArrowSet arrowset_from_gamepad_node(Reload::Node* node);
// A..R2 from the node's children; the directions only with with_directions.
GamepadMap gamepad_map_from_node(Reload::Node* node, bool with_directions);

// Passed on to the back end, which ignores them without touch or mobile
// gamepads.
void remap_android_gamepad(int32_t player, GamepadMap& scancodes);
void remap_touchscreen_button(int32_t button, int32_t scancode);

// "keyboard", "touchscreen", "ouya" or "console", from the answers of the
// platform queries; current_platform_key asks them.
std::string platform_key_for(bool on_console, bool on_ouya, bool on_mobile);
std::string current_platform_key();
// Built-in names of button codes 0..2 (directions, confirm, cancel); other
// codes, and unknown keys (logged), give "".
std::string default_button_name_for_platform(const std::string& platform_key, int code);
