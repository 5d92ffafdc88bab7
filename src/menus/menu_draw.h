// Drawing game-defined menus and the captions their items show.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_menus.h"

struct MenuDef;
struct MenuDefItem;

// The caption an item shows: its own, or the default of its kind, with
// ${...} codes expanded and cut to the menu's max_chars.
std::string get_menuitem_text(const MenuDefItem& item, const MenuDef& menu);
// The built-in caption of special item subtype (from the game's texts).
std::string default_special_caption(int32_t subtype);
// Every item's text from get_menuitem_text.
void refresh_menu_captions(MenuDef& menu);
// Works out menu.rect, and the state's rows rectangle, on page.
void position_menu(MenuState& state, MenuDef& menu, int page);
// Where row index's caption is drawn, with its size.
RectType menu_item_text_pos(const MenuDef& menu, const MenuState& state, const MenuDefItem& item,
                            int32_t index);
// draw_menu itself is declared in core/needs_menus.h.
