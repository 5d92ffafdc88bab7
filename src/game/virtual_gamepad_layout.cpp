#include "game/virtual_gamepad_layout.h"

#include "backends/gamepad_settings.h"
#include "core/needs_gamedata.h"
#include "game/walkabouts.h"
#include "storage/reload.h"

using namespace Reload;

void set_virtual_gamepad_layout(const std::string& name) {
  Node* general = get_general_reld();
  if (!general) return;
  Node* options = GetChildByName(general, "mobile_options");
  if (!options) options = appendchildnode(general, "mobile_options");
  Node* layout = GetChildByName(options, name);
  if (!layout) {
    layout = appendchildnode(options, name);
    appendchildnode_int(layout, "button", 28);   // Enter
    appendchildnode_int(layout, "button", 1);    // Esc
  }
  int button = 0;
  for (Node* b = FirstChild(layout, "button"); b; b = NextSibling(b, "button"))
    remap_touchscreen_button(button++, static_cast<int32_t>(GetInteger(b)));
  for (; button <= 5; ++button) remap_touchscreen_button(button, 0);
  update_virtual_gamepad_display();
}
