#include "menus/rename_hero.h"

#include <algorithm>

#include "backends/events.h"
#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/os.h"
#include "game/game_state.h"
#include "game/needs_menus.h"
#include "gamedata/hero_defs.h"
#include "gfx/blit.h"
#include "gfx/fades.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/modal_keys.h"
#include "script/needs_backends.h"

namespace {
constexpr int kSpace = 57;
constexpr int kUIFadeoutNewGame = 43;

// A use key still held from the screen before, or held on, must not confirm
// the name it was not meant for: only a new press counts here.
bool newly_pressed(int control) { return (keyval(control) & kKeyNewPress) != 0; }
}

RenameHeroState rename_hero_begin(int32_t slot, bool allow_cancel) {
  RenameHeroState state;
  state.slot = slot;
  state.allow_cancel = allow_cancel;
  HeroState& h = gam.hero[slot];
  if (h.id >= 0) {
    HeroDef def;
    loadherodata(def, h.id);
    if (def.max_name_length > 0) state.max_length = def.max_name_length;
  }
  state.old_name = h.name;
  return state;
}

int rename_hero_tick(RenameHeroState& state) {
  std::string& name = gam.hero[state.slot].name;
  if (newly_pressed(ccUse) && !(keyval(kSpace) & 1)) {
    if (!name.empty()) return 1;
    menu_sound(gen[174]);
  }
  if (newly_pressed(ccCancel)) {
    name = state.old_name;
    menu_sound(gen[174]);
    if (state.allow_cancel) return -1;
  }
  strgrabber(name, state.max_length);
  return 0;
}

bool rename_hero_screen(int32_t slot, int32_t allow_cancel) {
  if (slot < 0 || slot >= kPartySlots) return false;
  RenameHeroState state = rename_hero_begin(slot, allow_cancel != 0);
  std::string& name = gam.hero[slot].name;
  bool confirmed = false;
  // Opened while the screen is faded out (a hero joining during a scripted
  // fade): show the screen for the naming, and leave it faded as it was.
  const bool faded_in = palette_normal == 0;
  if (faded_in) {
    setvispage(vpage);
    fadein(500);
  }
  if (running_on_console()) {
    name = gamepad_virtual_keyboard(name, state.max_length, -1);
    confirmed = true;
  } else if (running_on_mobile()) {
    if (io_hide_virtual_gamepad) io_hide_virtual_gamepad();
    name = touch_virtual_keyboard(name, state.max_length, readglobalstring(137, "Name the Hero", 20));
    confirmed = true;
  } else {
    const std::string title = readglobalstring(137, "Name the Hero", 20);
    const int32_t holdpage = duplicate_page(vpage);
    show_virtual_keyboard();
    int result = 0;
    while (result == 0) {
      setwait(speedcontrol);
      setkeys(true);
      play_time_tick();
      result = rename_hero_tick(state);
      if (result != 0) break;
      // Nobody is left to type: the name stays as it was.
      if (getquitflag() || modal_dialog_unanswerable()) {
        name = state.old_name;
        break;
      }
      if (holdpage >= 0) copy_between_pages(holdpage, vpage);
      const XYPair res = get_resolution();
      const int cx = res.x / 2, cy = res.y / 2;
      centered_box(cx, cy, 168, 32, 1, vpage);
      edgeprint(title, cx - textwidth(title, 1) / 2, cy - 10, uilook[13], vpage);
      const int field = std::max<int>(static_cast<int>(name.size()), state.max_length);
      rectangle_page(cx - 4 * field, cy + 1, 8 * field, 10, uilook[7], vpage);
      edgeprint(name, cx - textwidth(name, 1) / 2, cy, uilook[1], vpage);
      setvispage(vpage);
      dowait();
    }
    hide_virtual_keyboard();
    if (holdpage >= 0) free_page(holdpage);
    confirmed = result == 1;
  }
  // The key that closed the screen is used up here: the caller goes on in
  // the same tick, and the main loop would take a confirming use key for a
  // word to the NPC in front, whose script opened the screen again.
  clear_key_presses();
  if (confirmed) menu_sound(gen[173]);
  if (faded_in) fadeout_to_master_colour(uilook[kUIFadeoutNewGame], 500);
  return confirmed;
}
