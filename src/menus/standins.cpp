// Stand-ins for menus, text boxes and the file browser, until they exist.
// Nothing can be drawn or chosen: draws log once, pickers and editors
// answer "cancelled" or "unchanged".
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_menus.h"
#include "gamedata/needs_menus.h"
#include "menus/value_editors.h"
#include "script/needs_menus.h"

int bare_textbox_fullwidth(const std::string& text, int colour, int page, int y, bool shrink) {
  return bare_textbox(text, colour, page, y, -1, shrink, false, 1);
}
void draw_menu(MenuDef&, MenuState&, int) { NOT_YET("draw_menu"); }
bool menu_use_attack_target(int, int, int, const std::string&, int, bool) {
  NOT_YET("menu_use_attack_target");
  return false;
}
std::string browse(int, std::string&, const std::string&, const std::string&, bool, bool) {
  NOT_YET("browse");
  return "";
}
void show_help_viewer(const std::string&) { NOT_YET("show_help_viewer"); }
int multichoice_prompt(const std::string&, const std::string*, int, int, int cancel_choice,
                       const std::string&) {
  NOT_YET("multichoice_prompt");
  return cancel_choice;
}
void fill_battle_menu_defaults(Reload::Node*) { NOT_YET("fill_battle_menu_defaults"); }

// The script error dialog: without menus a report closes as "Ignore once".
int script_error_dialog(const std::string&, const std::string&, const std::vector<std::string>&) {
  NOT_YET("script_error_dialog");
  return -1;
}
