/*
 * Applies the gamepad settings held in the general RELOAD document to the players' remap tables
 * and the on-screen buttons. Both functions do nothing when that document is absent. They may also
 * add nodes to it in memory when the ones they look for are missing.
 */
#include "game/reset_gamepads.h"

#include "backends/gamepad_settings.h"
#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "game/walkabouts.h"
#include "storage/reload.h"

namespace {

constexpr int kOnScreenButtons = 6;

}  // namespace

void reset_gamepad_remaps() {
  Reload::Node* root = get_general_reld();
  if (!root) return;
  GamepadMap single = gamepad_map_from_node(Reload::GetChildByName(root, "gamepad"), false);
  // Every player gets the shared table first, so a player without a valid entry of their own below
  // keeps it.
  for (int player = 0; player < 4; ++player) remap_android_gamepad(player, single);
  Reload::Node* players = Reload::getorcreatechild(root, "multiplayer_gamepads");
  for (Reload::Node* child = Reload::FirstChild(players); child; child = Reload::NextSibling(child)) {
    if (Reload::NodeName(child) != "player") {
      debug("moresubs:1600, in reset_game_state: unexpected node root:/multiplayer_gamepads/" +
            Reload::NodeName(child));
      continue;
    }
    const int64_t n = Reload::GetInteger(child);
    // Player 0 can't be overridden here, as its table comes only from the "gamepad" node. If an id
    // occurs twice, the later child is applied last.
    if (n < 1 || n > 3) {
      debug("Ignore invalid multiplayer_gamepads.player id of " + std::to_string(n));
      continue;
    }
    GamepadMap map = gamepad_map_from_node(child, false);
    remap_android_gamepad(int32_t(n), map);
  }
}

void load_virtual_gamepad_buttons(const std::string& node_name) {
  Reload::Node* root = get_general_reld();
  if (!root) return;
  Reload::Node* options = Reload::getorcreatechild(root, "mobile_options");
  Reload::Node* buttons = Reload::GetChildByName(options, node_name);
  // The defaults are added as nodes so that the loop below reads them like stored ones. A node
  // that exists but has no "button" children gets no defaults, and its buttons all become 0.
  if (!buttons) {
    buttons = Reload::appendchildnode(options, node_name);
    Reload::appendchildnode_int(buttons, "button", 28);
    Reload::appendchildnode_int(buttons, "button", 1);
  }
  int button = 0;
  for (Reload::Node* b = Reload::FirstChild(buttons, "button"); b; b = Reload::NextSibling(b, "button"))
    remap_touchscreen_button(button++, int32_t(Reload::GetInteger(b)));
  // Carries on from the count reached above: after the two default buttons, 2 to 5 are set to 0,
  // which clears what an earlier call left there.
  for (; button < kOnScreenButtons; ++button) remap_touchscreen_button(button, 0);
  update_virtual_gamepad_display();
}
