// Finishing a text box: its after-actions in their fixed order, then the
// next box or closing.
#include <algorithm>

#include "backends/audio.h"
#include "backends/sfx.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/tags.h"
#include "gamedata/needs_game.h"
#include "menus/menu_stack.h"
#include "menus/needs_battle.h"
#include "menus/needs_game.h"
#include "menus/needs_savegame.h"
#include "menus/needs_script.h"
#include "menus/shop_screens.h"
#include "menus/textbox.h"
#include "slices/slice.h"

namespace {
// Runs the after-actions of the box held in txt, one after another, and then chains to the next
// box or closes. Each condition is tested only when its step is reached, so tags changed by the
// choice or by an item step can decide later steps. Moving a step can therefore change the
// outcome. Loading a next box returns early and skips the closing work.
constexpr int64_t kMaxMoney = 2000000000;

bool holds(int32_t condition) { return tag_is_set(condition, 0) != 0; }

void refresh_after_tags() {
  update_menu_items();
  update_achievements_from_tags();
}

void close_textbox() {
  // Tags are brought up to date before the menu items and achievements that are refreshed from
  // them.
  eval_item_tags();
  eval_hero_tags();
  watch_npc_visibility_tags();
  refresh_after_tags();
  if (textbox_speaker_npc >= 0) restore_sayer_direction(textbox_speaker_npc);
  const int32_t saved_song = txt.saved_song;
  reset_textbox_state();
  txt.saved_song = saved_song;   // kept for a later box's restore_music
  setkeys();
  txt.description.clear();
}
}  // namespace

void after_textbox_actions() {
  // This refers to the shared box, not a copy, so resetting or replacing txt.box must wait until
  // the last field has been read.
  TextBox& box = txt.box;
  txt.description = "Textbox " + std::to_string(txt.box_number);
  gen[58] = 0;
  if (box.has_choices) {
    if (gen[173] != 0) {
      stopsfx(gen[173] - 1);
      play_sfx_by_id(gen[173] - 1, 0, 1.0f);
    }
    const int chosen = std::clamp(txt.choice_state.pt, 0, 1);
    set_tag(box.choice_tag[chosen], tag_by_sign);
    refresh_after_tags();
  }
  if (box.restore_music) {
    // A positive map value is a song number plus one, so 5 plays song 4. Zero means silence, and a
    // negative value falls back on the saved song, if there is one.
    const int32_t music = gmap.size() > 1 ? gmap[1] : 0;
    if (music > 0) wanted_song_play(music - 1);
    else if (music == 0) stopsong();
    else if (txt.saved_song >= 0) wanted_song_play(txt.saved_song);
    else stopsong();
  }
  if (box.sound_effect > 0 && box.stop_sound_on_close) stopsfx(box.sound_effect - 1);
  // The sum is made in 64 bits and then limited: 100 with a change of -250 gives 0, not a debt.
  if (holds(box.money_condition))
    party_money = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{party_money} + box.money_change, 0, kMaxMoney));
  if (holds(box.battle_condition)) {
    set_last_battle_result(battle_fight(box.battle_formation));
    after_battle_map_refresh();
    random_battle_countdown = random_vary_percent(100, 60);
  }
  // The sign picks give or take, and the item number is stored plus one: 3 gives one of item 2, -3
  // takes one away.
  if (holds(box.item_condition) && box.item_change != 0) {
    if (box.item_change > 0) getitem(box.item_change - 1, 1, 0);
    else deplete_item(-box.item_change - 1, 1);
    eval_item_tags();
    refresh_after_tags();
  }
  if (holds(box.shop_condition)) {
    if (box.shop_or_inn > 0) shop(box.shop_or_inn - 1);
    else if (box.shop_or_inn < 0) inn_screen(-box.shop_or_inn);
    else innrestore(-2);
  }
  if (holds(box.hero_condition))
    add_remove_hero_by_textbox(box.hero_add_remove, box.hero_swap, box.hero_lock);
  if (holds(box.game_condition))
    delete_save_load_for_textbox(box.delete_slot, box.save_slot, box.load_slot);
  if (holds(box.door_condition)) usedoor(box.door);
  if (holds(box.next_condition)) {
    // A negative number runs a script and then still closes the box; zero just closes it.
    if (box.next_box < 0) {
      trigger_script(-box.next_box, {}, "textbox", "box " + std::to_string(txt.box_number));
    } else if (box.next_box > 0) {
      txt.description.clear();
      loadshowtextbox(box.next_box);
      return;
    }
  }
  close_textbox();
}
