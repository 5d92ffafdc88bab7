// Activating a menu item.
#include "menus/menu_activate.h"

#include <algorithm>

#include "backends/events.h"   // note_user_fullscreen_toggle
#include "backends/sfx.h"
#include "menus/display_settings.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "gamedata/needs_game.h"
#include "gfx/gfxio.h"
#include "menus/menu_draw.h"
#include "menus/menu_stack.h"
#include "menus/needs_game.h"
#include "menus/needs_savegame.h"
#include "menus/textbox.h"
#include "script/command_support.h"   // platform_capability

namespace {
// Carries out a chosen menu item: activate_menu_item first runs the screen, setting or script that
// the type and subtype select, and only notes a menu or text box to open. Items that actionable
// rejects stop there, with no tag changes and no closing. For the others the order is tags,
// closing the item's menu, opening the noted menu or box, and last the refresh of whatever depends
// on tags. Script items get their arguments from menu_script_arguments.
bool actionable(const MenuDefItem& item) {
  if (item.type == 0) return item.subtype != 1 && item.subtype != 2;
  if (item.type == 1) return item.subtype != 14 && item.subtype != 18 && item.subtype != 19;
  return true;
}

// The item handle is passed according to the menu on top of the stack, while the caption and
// record number come from the item's own menu.
void run_script_item(const MenuDefItem& item, int32_t record, const MenuDef& menu) {
  const bool with_handle = topmenu >= 0 && menus[topmenu]->allow_gameplay != 0;
  trigger_script(item.subtype, menu_script_arguments(item, with_handle), "menuitem",
                 "item '" + get_menuitem_text(item, menu) + "' in menu " + std::to_string(record));
}
}  // namespace

// Passes at most 32 arguments, the handle included, so 40 extras with a handle send the handle and
// 31 extras. Without extras three zeros are sent. A closing item passes handle 0, since it is gone
// once its menu closes.
std::vector<ScriptArgument> menu_script_arguments(const MenuDefItem& item, bool with_handle) {
  size_t count;
  if (!item.extra.empty())
    count = std::min<size_t>(32, item.extra.size() + (with_handle ? 1 : 0));
  else
    count = with_handle ? 4 : 3;
  std::vector<ScriptArgument> args;
  if (with_handle) args.push_back({"item handle", item.close_on_select ? 0 : item.handle});
  for (size_t i = 0; args.size() < count; ++i)
    args.push_back({"extra", i < item.extra.size() ? item.extra[i] : 0});
  return args;
}

bool activate_menu_item(MenuDefItem& item, int32_t slot) {
  const bool acts = actionable(item);
  int32_t open_menu = -1, text_box = 0;
  bool close_request = false;
  // A slot outside the stack gives no owner; a script item then does nothing.
  const MenuDef* owner = slot >= 0 && slot < static_cast<int32_t>(menus.size()) ? menus[slot].get()
                                                                              : nullptr;
  const int32_t record = owner ? owner->record : -1;
  switch (item.type) {
    case 1:
      switch (item.subtype) {
        case 0:
          text_box = item_screen();
          // A text box requested by the item screen closes this menu even when the item itself is
          // not set to close it.
          if (text_box > 0) close_request = true;
          break;
        case 1: {
          const int32_t who = onwho(readglobalstring(106, "Whose Spells?", 20));
          if (who >= 0) spells_screen(who);
          break;
        }
        case 2: {
          const int32_t who = onwho(readglobalstring(104, "Whose Status?", 20));
          if (who >= 0) status_screen(who);
          break;
        }
        case 3: {
          const int32_t who = onwho(readglobalstring(108, "Equip Who?", 20));
          if (who >= 0) equip_screen(who);
          break;
        }
        case 4: hero_swap_menu(false); break;
        case 5: hero_swap_menu(true); break;
        case 6: hero_swap_menu(preference_bit(5) != 0); break;
        case 7:
        case 12: minimap_screen(); break;
        case 8:
        case 13: {
          const int32_t picked = picksave();
          if (picked >= 0) savegame(picked);
          break;
        }
        case 9: {
          const int32_t picked = pickload();
          // Slots count from 0 but the request from 1, so slot 2 is stored as 3. Nothing is loaded
          // here.
          if (picked >= 0) load_game_request = picked + 1;
          break;
        }
        case 10:
          // The entry holds a sound number plus one, and 0 means no sound. Stopping it first makes
          // it start over if it is still playing.
          if (gen[173] != 0) {
            stopsfx(gen[173] - 1);
            play_sfx_by_id(gen[173] - 1, 0, 1.0f);
          }
          verify_quit();
          break;
        case 11: {
          // The new menu must be on the stack before topmenu is used to fill it, and its state is
          // set up from the finished contents.
          add_open_menu(-1, false);
          build_volume_menu(*menus[topmenu]);
          setup_menustate_for_menudef(mstates[topmenu], *menus[topmenu]);
          break;
        }
        case 16:
        case 17:
          if (platform_capability() && gfx_setwindowed) {
            gfx_setwindowed(item.subtype == 16 ? 1 : 0);
            note_user_fullscreen_toggle();
          }
          break;
        default: break;
      }
      break;
    // Only noted here, so that the new menu opens after this one has closed.
    case 2: open_menu = item.subtype; break;
    case 3: text_box = item.subtype; break;
    case 4:
      if (owner) run_script_item(item, record, *owner);
      break;
    default: break;
  }
  if (!acts) return false;
  bool tags_changed = false;
  // 0, 1 and -1 change no tag; any other number, negative ones included, goes to set_tag.
  if (item.set_tag != -1 && item.set_tag != 0 && item.set_tag != 1) {
    set_tag(item.set_tag, tag_by_sign);
    tags_changed = true;
  }
  // Runs after set_tag, so if both name the same tag, the toggle flips the value just set.
  if (item.toggle_tag > 1) {
    set_tag(item.toggle_tag, tag_is_on(item.toggle_tag) ? 0 : 1);
    tags_changed = true;
  }
  if (item.close_on_select || close_request) {
    // The item dies with its menu: nothing of it is read after this.
    const bool run_close_script = !item.skip_close_script;
    remove_menu(slot, run_close_script);
    if (!interpreter_active) setkeys();
  }
  if (open_menu >= 0) add_open_menu(open_menu, false);
  if (text_box > 0) loadshowtextbox(text_box);
  // Comes last so that update_menu_items works on the final menu stack, and after the hero and
  // item tags have been worked out again.
  if (tags_changed) {
    eval_hero_tags();
    eval_item_tags();
    watch_npc_visibility_tags();
    update_menu_items();
    update_achievements_from_tags();
  }
  return acts;
}
