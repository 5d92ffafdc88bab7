// Victory, rewards and the victory display.
#include "battle/victory.h"

#include <algorithm>

#include "backends/audio.h"
#include "backends/keyqueries.h"
#include "backends/sfx.h"
#include "gamedata/attack_fields.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/enemy_fields.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/numformat.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "gfx/frame.h"
#include "menus/box_styles.h"
#include "script/needs_battle.h"

namespace {

// Adds up what a won battle yields, pays it to the party and then shows it page by page.
// collect_enemy_rewards gathers gold, experience and drops into bat.rew; battle_victory pays that
// out and sets vic.state to 1. From then on victory_display is called once per tick and moves the
// state through money and experience (1), level-ups (2), learned spells (3) and items (4) to -1.
// victory_advance decides when a page gives way to the next, and the display reads bat.rew again,
// so the rewards must stay untouched until it ends.
constexpr int kGenVictorySong = 3;
constexpr int kGenLastItem = 82;
constexpr int kGenAutoAdvance = 214;
constexpr int kUIText = 13;
constexpr int32_t kMaxExp = 1000000;
constexpr int64_t kMaxMoney = 2000000000;

// Entries fill from the front without gaps, so the first one with num 0 proves the item is not
// listed further on. Finding items 7, 9, 7 gives {7, 2}, {9, 1}. When no entry matches or is free,
// the drop is logged and lost.
void add_found(BattleState& bat, int32_t item) {
  for (FoundEntry& e : bat.rew.found) {
    if (e.num == 0 || e.id == item) {
      e.id = item;
      e.num += 1;
      return;
    }
  }
  debug("Found items array full!");
}

// Falls back to a width of 320 when the page has no frame.
int page_centre_x(int page, const std::string& text) {
  Frame* f = vpage_frame(page);
  return ((f ? f->w : 320) - textwidth(text)) / 2;
}

void print_centred(const std::string& text, int y, int page) {
  edgeprint(text, page_centre_x(page, text), y, uilook[kUIText], page);
}

void standard_box(int page) { centered_box_translucent(160, 30, 280, 50, 1, page); }

}  // namespace

// Ids run from 0 to gen(82) inclusive. A negative id means no item and is refused without a log
// line.
bool valid_battle_item(int32_t id, const char* where) {
  if (id < 0) return false;
  if (id > gen_word(kGenLastItem)) {
    debug(std::string(where) + ": invalid item id " + std::to_string(id) + " (the game has " +
          std::to_string(gen_word(kGenLastItem) + 1) + "); none used");
    return false;
  }
  return true;
}

void init_victory_state(VictoryState& vic) {
  vic.gold_caption = readglobalstring(125, "Found", 10);
  vic.exp_caption = readglobalstring(126, "Gained", 10);
  vic.item_name_caption = readglobalstring(139, "Found a", 20);
  vic.plural_item_caption = readglobalstring(141, "Found", 20);
  vic.exp_name = readglobalstring(33, "Experience", 10);
  vic.level_up_caption = readglobalstring(149, "Level up for", 20);
  vic.levels_up_caption = readglobalstring(151, "levels for", 20);
  // This caption carries its own spaces because it is joined directly between the hero's name and
  // the attack's name.
  vic.learned_caption = " " + readglobalstring(124, "learned", 10) + " ";
  vic.state = 0;
  vic.showing = false;
  vic.learn_who = vic.learn_list = 0;
  vic.learn_slot = -1;
  vic.text.clear();
  vic.item_num = 0;
  vic.ticks = 0;
}

void collect_enemy_rewards(BattleState& bat, BattleSlot& slot) {
  EnemyDef& e = slot.enemy;
  // The total may go negative, and battle_victory then takes that amount from the party's gold,
  // stopping at 0.
  bat.rew.gold = std::clamp<int64_t>(bat.rew.gold + foe::gold(e), -kMaxMoney, kMaxMoney);
  // The sum is made in 64 bits before the cap, so it cannot wrap around first.
  bat.rew.exp = int32_t(std::min<int64_t>(int64_t(bat.rew.exp) + foe::exp(e), kMaxExp));
  int32_t drop = -1;
  // The rare item gets its own roll, made only when the common one fails. With chances of 50 and
  // 10, and even rolls, the rare item drops about 5 times in 100.
  if (random_below(100) < foe::item_chance(e)) drop = foe::item(e);
  else if (random_below(100) < foe::rare_item_chance(e)) drop = foe::rare_item(e);
  if (drop >= 0 && valid_battle_item(drop, "collect_enemy_rewards")) add_found(bat, drop);
}

void battle_victory(BattleState& bat, BattleSlots& bslot) {
  const int32_t song = gen_word(kGenVictorySong);
  // The song number is stored plus one, with 0 for none. A song that is already playing is left
  // alone rather than restarted.
  if (song > 0 && current_song != song - 1) wanted_song_play(song - 1);
  // Enemies still standing give their rewards here if they are marked to do so while alive.
  for (int i = 4; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    if (s.stat.cur[statHP] > 0 && s.reward_if_alive()) collect_enemy_rewards(bat, s);
  }
  // In 64 bits: gold and the rewards may both be near the limit.
  gold = int32_t(std::clamp<int64_t>(int64_t(gold) + bat.rew.gold, 0, kMaxMoney));
  // Battle HP and MP go to the party before the experience is handed out and come back afterwards,
  // so the hand-out starts from the battle's figures and its changes reach the slots.
  battle_hp_mp_to_party(bslot);
  // The returned figure replaces the total, and it is the one shown and stored in
  // last_battle_rewards.
  bat.rew.exp = distribute_party_experience(bat.rew.exp);
  party_hp_mp_to_battle(bslot);
  for (const FoundEntry& e : bat.rew.found)
    if (e.num > 0) getitem(e.id, e.num);
  last_battle_rewards.gold = int32_t(std::clamp<int64_t>(bat.rew.gold, -kMaxMoney, kMaxMoney));
  last_battle_rewards.exp = bat.rew.exp;
  for (size_t i = 0; i < bat.rew.found.size(); ++i)
    last_battle_rewards.found[i] = {bat.rew.found[i].id, bat.rew.found[i].num};
  bat.vic.state = 1;
  bat.vic.ticks = 0;
}

// An automatic setting of -1, or a headless battle, passes pages without waiting; 0 waits for a
// key or a mouse button release.
bool victory_advance(BattleState& bat) {
  const int32_t auto_ticks = gen_word(kGenAutoAdvance);
  if (auto_ticks == -1 || battle_headless()) return true;
  if (game_use_key() || game_cancel_key()) return true;
  if (readmousestate()->release & 1) return true;
  // victory_display counts the tick before asking, so from 0 a setting of 60 turns the page on the
  // 61st tick.
  if (auto_ticks > 0 && bat.vic.ticks > auto_ticks) {
    bat.vic.ticks = 0;
    return true;
  }
  return false;
}

void victory_display(BattleState& bat, BattleSlots&, int page) {
  VictoryState& vic = bat.vic;
  // Without a page the states still advance and sounds still play; only drawing is skipped.
  const bool draw = page >= 0;
  vic.ticks += 1;
  switch (vic.state) {
    case 1: {
      const bool any = bat.rew.gold > 0 || bat.rew.exp > 0;
      if (any && draw) {
        standard_box(page);
        if (bat.rew.gold > 0)
          print_centred(vic.gold_caption + " " + price_text(std::to_string(bat.rew.gold)) + "!", 16, page);
        if (bat.rew.exp > 0)
          print_centred(vic.exp_caption + " " + std::to_string(bat.rew.exp) + " " + vic.exp_name + "!", 28, page);
      }
      // With nothing positive to show, the state moves on without waiting for input.
      if (!any || victory_advance(bat)) vic.state = 2;
      break;
    }
    case 2: {
      int n = 0;
      for (const HeroState& h : gam.hero)
        if (h.lev_gain != 0) ++n;
      if (n > 0 && draw) {
        // Four rows or fewer give the same box as standard_box, centre 30 and height 50. Six rows
        // give centre 40 and height 70, so the box spans 5 to 75 and holds text lines starting at
        // 12 to 62.
        const int rows = std::max(n, 4);
        centered_box_translucent(160, rows * 5 + 10, 280, (rows * 5 + 5) * 2, 1, page);
      }
      int line = 0;
      for (const HeroState& h : gam.hero) {
        if (h.lev_gain <= 0) continue;
        const std::string text = h.lev_gain == 1 ? vic.level_up_caption + " " + h.name
                                                 : std::to_string(h.lev_gain) + " " + vic.levels_up_caption + " " + h.name;
        if (draw) print_centred(text, 12 + 10 * line, page);
        ++line;
      }
      if (line == 0 || victory_advance(bat)) {
        vic.state = 3;
        vic.showing = false;
        vic.learn_who = vic.learn_list = 0;
        // The search increments before it looks, so starting at -1 makes slot 0 the first one
        // tested.
        vic.learn_slot = -1;
      }
      break;
    }
    case 3:
      // The search rests while a message is up; once dismissed, it resumes on the next tick from
      // the saved position.
      if (vic.showing) {
        if (draw) {
          standard_box(page);
          print_centred(vic.text, 22, page);
        }
        if (victory_advance(bat)) vic.showing = false;
        break;
      }
      // Counts like an odometer: 24 slots to a list, 4 lists to a hero, then the next hero. It
      // runs until it finds a spell to announce or passes the last hero, so empty stretches cost
      // no ticks.
      while (true) {
        if (++vic.learn_slot > 23) {
          vic.learn_slot = 0;
          if (++vic.learn_list > 3) {
            vic.learn_list = 0;
            if (++vic.learn_who > kLastPartySlot) {
              vic.state = 4;
              vic.ticks = 0;
              vic.text.clear();
              vic.item_num = 0;
              break;
            }
          }
        }
        const HeroState& h = gam.hero[size_t(vic.learn_who)];
        // The mask packs 16 flags to a word: list 2, slot 5 is bit 53, which is bit 5 of word 3.
        const int bit = vic.learn_list * 24 + vic.learn_slot;
        if (!((h.learnmask[size_t(bit / 16)] >> (bit % 16)) & 1)) continue;
        const int32_t spell = h.spells[size_t(vic.learn_list)][size_t(vic.learn_slot)] - 1;
        if (spell < 0) continue;   // a learned bit on an empty entry names nothing
        AttackData attack;
        load_attack_data(attack, spell);
        vic.text = h.name + vic.learned_caption + attack.name;
        vic.showing = true;
        // The sound number is also stored plus one, and 0 plays nothing.
        if (atk::learn_sound(attack) > 0) play_sfx_by_id(atk::learn_sound(attack) - 1, 0, 1.0f);
        break;
      }
      break;
    case 4: {
      // Empty text marks an entry whose name has not been loaded yet, so the name is normally read
      // once per entry rather than on each tick.
      if (vic.text.empty()) {
        const FoundEntry& e = bat.rew.found[size_t(std::clamp(vic.item_num, 0, kFoundItems - 1))];
        // As add_found leaves no gaps, the first unused entry ends the whole display.
        if (e.num == 0) {
          vic.state = -1;
          vic.ticks = 0;
          break;
        }
        vic.text = readitemname(e.id);
      }
      const FoundEntry& e = bat.rew.found[size_t(std::clamp(vic.item_num, 0, kFoundItems - 1))];
      const std::string line = e.num == 1 ? vic.item_name_caption + " " + vic.text
                                          : vic.plural_item_caption + " " + std::to_string(e.num) + " " + vic.text;
      if (draw) {
        standard_box(page);
        print_centred(line, 22, page);
      }
      if (victory_advance(bat)) {
        // Clearing the text makes the next tick load the following entry's name.
        vic.text.clear();
        if (++vic.item_num > kFoundItems - 1) vic.state = -1;
      }
      break;
    }
    default:
      break;
  }
}

// What the last battle gave, for the script commands that ask.
BattleRewards last_battle_rewards;
