// Finding an open menu's item handle by its place on the stack.
#include "menus/menu_stack.h"

int32_t menu_item_handle_by_slot(int32_t menu_slot, int32_t index, bool visible_only) {
  if (menu_slot < 0 || menu_slot > topmenu || menu_slot >= int32_t(menus.size())) return 0;
  const MenuDef& menu = *menus[size_t(menu_slot)];
  if (index < 0 || index >= int32_t(menu.items.size())) return 0;
  const MenuDefItem& item = *menu.items[size_t(index)];
  if (visible_only && !menu_item_visible(item)) return 0;
  return item.handle;
}
