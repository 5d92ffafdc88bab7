// Battle set-up and tear-down.
#include "battle/battle_setup.h"

#include <algorithm>
#include <cmath>

#include "backends/audio.h"
#include "backends/keyqueries.h"
#include "battle/battle_loop.h"
#include "battle/battle_menudef.h"
#include "battle/battle_slices.h"
#include "battle/death.h"
#include "battle/enemy_fields.h"
#include "battle/victory.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intstack.h"
#include "core/needs_backends.h"
#include "core/random.h"
#include "core/tags.h"
#include "game/virtual_gamepad_layout.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "gamedata/formations.h"
#include "gamedata/needs_game.h"
#include "gfx/fades.h"
#include "script/needs_battle.h"
#include "slices/slice.h"
#include "slices/types/sprite_slice.h"

// Prepares a battle's state and takes it down again. setup_battle_state comes first: it creates
// the scene slices, notes the script stack depth and the current song, and gives all slots their
// defaults. battle_setup then loads the formation and fills hero slots 0 to 3 and enemy slots from
// 4 up. setup_enemy_slot also serves enemies that join later, with extra checks.
// battle_exit_cleanup copies HP and MP back to the party, unwinds the stack to the noted depth and
// deletes the scene.
int32_t battle_stack_base = 0;

namespace {

constexpr int kGenLastEnemy = 36;
constexpr int kGenDeathDissolve = 59;
constexpr int kGenElements = 89;
constexpr int kGenWeakPercent = 188;
constexpr int kGenAnimTick = 198;
constexpr int kUIDamage = 38;

// Limited to 64, the number of entries the elemental loops in these set-up functions go up to.
int element_count() { return std::clamp(gen_word(kGenElements), 0, 64); }

// Gives percentages from 0 to 100: 30 of 120 is 25, and 150 of 100 stops at 100. A maximum of 0 is
// divided as 1.
void set_meters(BattleSlot& s) {
  auto meter = [](int32_t v, int32_t m) {
    return std::clamp(double(v) / std::max(1, m), 0.0, 1.0) * 100.0;
  };
  s.hp_meter = meter(s.stat.cur[statHP], s.stat.max[statHP]);
  s.mp_meter = meter(s.stat.cur[statMP], s.stat.max[statMP]);
}

// Slices are created before the position is worked out, because that needs the sprite's size. def
// has to outlive the battle menu, whose entries keep pointers to its nodes.
void setup_hero_slot(int s, BattleState& bat, BattleSlot& slot, HeroDef& def, const HeroFormation& heroform) {
  HeroState& hero = gam.hero[size_t(s)];
  loadherodata(def, hero.id);
  new_slot_slices(slot, bat, 0, hero.battle_pic, hero.battle_pal);
  const HeroFormationSlot& point = heroform.slots[size_t(s)];
  // The formation point is the bottom centre of the sprite: at point 0, 0 a picture 32 wide and 40
  // high gets base 224, 42.
  slot.base_x = point.x + 240 - slot_width(slot) / 2;
  slot.base_y = point.y + 82 - slot_height(slot);
  set_slot_x(slot, slot.base_x);
  set_slot_y(slot, slot.base_y);
  slot.vis = true;
  slot.manual = !hero.auto_battle;
  slot.death_sound = -1;
  slot.cursor_x = slot.cursor_y = 0;
  slot.bequesting = slot.attacking = false;
  populate_battle_menu_menudef(s, slot.battle_menu, def);
  slot.battle_menu_state.active = -1;
  for (int i = 0; i < 64; ++i) slot.elemental_counters[size_t(i)] = def.elemental_counter_attacks[size_t(i)];
  // counters holds the non-elemental counter at 0 and the twelve stat counters at 1 to 12; enemy
  // slots use the same layout.
  slot.counters[0] = def.nonelemental_counter_attack;
  for (int i = 0; i < 12; ++i) slot.counters[size_t(1 + i)] = def.stat_counter_attacks[size_t(i)];
  for (int i = 0; i < 12; ++i) {
    // The battle works on copies of the stats. battle_hp_mp_to_party returns only current HP and
    // MP, so changes to the other stats end with the battle.
    slot.stat.cur[size_t(i)] = hero.cur[size_t(i)];
    slot.stat.max[size_t(i)] = hero.max[size_t(i)];
  }
  calc_hero_elementals(slot.elementals, s);
  slot.name = hero.name;
}

}  // namespace

// A negative id means an empty slot and is refused silently; one above the last enemy is logged.
// With a last id of 20, 20 passes and 21 is reported against a count of 21.
bool valid_battle_enemy(int32_t id, const char* where) {
  if (id < 0) return false;
  if (id > gen_word(kGenLastEnemy)) {
    debug(std::string(where) + ": invalid enemy id " + std::to_string(id) + " (the game has " +
          std::to_string(gen_word(kGenLastEnemy) + 1) + "); none used");
    return false;
  }
  return true;
}

void reset_battle_state(BattleState& bat) {
  create_battle_slices(bat);
  bat.item_menu_state.first = 0;
  // The last row of a list three items wide: 10 slots, numbered 0 to 9, would give row 3.
  bat.item_menu_state.last = (kInventorySlots - 1) / 3;
  bat.item_menu_state.size = 8;
  bat.item_drag_top = -1;
  bat.spell_hover = bat.item_slot_state.hover = -1;
  bat.level_mp_caption = readglobalstring(160, "Level MP", 20);
  bat.cancel_caption = readglobalstring(51, "(CANCEL)", 10);
  bat.cannot_run_caption = readglobalstring(147, "CANNOT RUN!", 20);
  bat.caption.clear();
  bat.alert.clear();
  bat.atk.phase = bat.atk.wait = 0;
  bat.tick = bat.acting = bat.menu_mode = bat.next_hero = bat.next_enemy = 0;
  bat.caption_ticks = bat.caption_delay = bat.alert_ticks = bat.second_tick = 0;
  bat.atk.counter_flag = false;
  // These use -1 for none, because 0 is a real slot or attack id.
  bat.hero_turn = bat.enemy_turn = bat.atk.id = bat.atk.finished = bat.spawn_slot = -1;
  bat.targ.mode = 0;
  bat.targ.mask.fill(0);
  bat.targ.selected.fill(0);
  bat.targ.opt_spread = bat.targ.interactive = bat.targ.roulette = bat.targ.force_first = false;
  bat.targ.hit_dead = false;
  init_victory_state(bat.vic);
  bat.rew = RewardsState{};
  last_battle_rewards = BattleRewards{};
}

void setup_battle_state(BattleState& bat, BattleSlots& bslot) {
  battle_stack_base = stackpos();
  // Noted before battle_setup has a chance to change the music.
  song_before_battle = current_song;
  reset_battle_state(bat);
  for (int i = 0; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    s.index = i;
    s.lmp_level = s.item_slot = s.last_harmed_by = s.last_cured_by = s.last_attacked_by = -1;
    s.harm_color = uilook[kUIDamage];
    for (int r = statPoison; r <= statMute; ++r) s.stat.cur[size_t(r)] = s.stat.max[size_t(r)] = 1000;
    // Random starting points from 0 to 1999 keep the combatants' poison and regen from running in
    // step.
    s.poison_acc = random_below(2000);
    s.regen_acc = random_below(2000);
  }
  // Values below 1 count as unset and get a default. The size test covers the highest index used
  // here.
  if (gen.size() > 202) {
    if (gen[61] < 1) gen[61] = 161;
    if (gen[62] < 1) gen[62] = 159;
    if (gen[64] < 1) gen[64] = 163;
    if (gen[202] < 1) gen[202] = 32;
  }
}

void battle_setup(int f, BattleState& bat, BattleSlots& bslot, BattleHeroDefs& herodefs, Formation& form) {
  load_formation_tmp(form, f);
  for (BattleSlot& s : bslot) {
    set_slot_frame(s, 0);
    s.attack = 0;
  }
  // -1 stops the music and any lower value leaves it alone. A song that is already playing is not
  // started again.
  if (form.music == -1) stopsong();
  else if (form.music >= 0 && current_song != form.music) wanted_song_play(form.music);
  HeroFormation heroform;
  for (HeroFormationSlot& p : heroform.slots) p = {-1, 0, 0};
  load_hero_formation(heroform, form.hero_form);
  for (int s = 0; s < 4; ++s)
    if (gam.hero[size_t(s)].id >= 0) setup_hero_slot(s, bat, bslot[size_t(s)], herodefs[size_t(s)], heroform);
  // Cleared so that level gains and learned spells from an earlier battle do not carry over into
  // this one.
  for (HeroState& hero : gam.hero) {
    hero.lev_gain = 0;
    hero.learnmask.fill(0);
  }
  for (int i = 0; i < 8; ++i) setup_enemy_slot(i, form, bat, bslot, true);
  // Has to follow the enemy set-up, which resets each meter to 0. Unless the preference is set,
  // each slot starts with 0 to 499.
  if (!preference_bit(22))
    for (int i = 0; i < kCombatants; ++i) bslot[size_t(i)].ready_meter = random_below(500);
  bat.backdrop_num = form.background;
  ChangeSpriteSlice(bat.backdrop, 9, bat.backdrop_num);
  for (int s = 0; s < 4; ++s) {
    BattleSlot& slot = bslot[size_t(s)];
    // The tiny subtraction keeps a hero exactly at the limit out of the weak pose: at 20 percent
    // of 100 HP, 20 is not weak but 19 is.
    const double weak = gen_word(kGenWeakPercent) * double(slot.stat.max[statHP]) * 0.01 - 0.00000001;
    if (weak > slot.stat.cur[statHP] && bat.vic.state == 0) set_slot_frame(slot, 6);
    // Comes after the weak test, since a hero with no HP can pass that too and must end up in
    // frame 7.
    if (gam.hero[size_t(s)].id >= 0 && slot.stat.cur[statHP] < 1) {
      slot.dissolve = 1;
      set_slot_frame(slot, 7);
    }
  }
  for (int i = 0; i < kCombatants; ++i) set_meters(bslot[size_t(i)]);
  // setup_enemy_slot does not check HP at the start of a battle, so enemies without any are sent
  // into their death fade here.
  for (int i = 4; i < kCombatants; ++i)
    if (bslot[size_t(i)].stat.cur[statHP] < 1) trigger_death_fade(i, bslot);
  check_battle_outcome(-1, bat, bslot, form);
}

void enemy_slot_from_def(BattleSlot& s) {
  EnemyDef& e = s.enemy;
  s.name = e.name;
  // 0 picks the game's default dissolve; other values are stored one higher, so 3 means type 2.
  s.death_type = foe::death_dissolve(e) == 0 ? gen_word(kGenDeathDissolve) : foe::death_dissolve(e) - 1;
  s.death_time = foe::death_time(e);
  s.appear_type = foe::appear_dissolve(e) - 1;
  s.appear_time = foe::appear_time(e);
  s.death_sound = foe::death_sound(e);
  s.cursor_x = -foe::cursor_x(e);
  s.cursor_y = foe::cursor_y(e);
  // Bits 54 to 65 go to flags 0 to 11, so bit 57 is flag 3.
  for (int b = 54; b <= 65; ++b) s.enemy_flags[size_t(b - 54)] = foe::bit(e, b) != 0;
  for (int i = 0; i < element_count(); ++i) s.elementals[size_t(i)] = e.element_damage[size_t(i)];
  for (int i = 0; i < 64; ++i) s.elemental_counters[size_t(i)] = foe::elemental_counter(e, i);
  s.counters[0] = foe::non_elemental_counter(e);
  for (int i = 0; i < 12; ++i) s.counters[size_t(1 + i)] = foe::stat_counter(e, i);
}

// Enemy picture sizes 0 to 2 become sprite types 1 to 3, as heroes use type 0. With keep set and a
// container present, the existing slices get the new picture and stay where they are.
void create_enemy_sprite(BattleSlot& s, BattleState& bat, bool keep) {
  const int type = std::clamp(foe::picture_size(s.enemy), 0, 2) + 1;
  if (keep && s.container) {
    ChangeSpriteSlice(s.sprite, type, foe::picture(s.enemy), foe::palette(s.enemy));
    // The image is loaded here because the container takes its size from the sprite just below.
    LoadSpriteSliceImage(s.sprite, false);
    s.container->Width = s.sprite->Width;
    s.container->Height = s.sprite->Height;
    return;
  }
  new_slot_slices(s, bat, type, foe::picture(s.enemy), foe::palette(s.enemy));
}

void setup_enemy_slot(int i, Formation& form, BattleState& bat, BattleSlots& bslot, bool at_start) {
  if (i < 0 || i > 7) return;
  FormationSlot& fs = form.slots[size_t(i)];
  if (fs.id < 0) return;
  if (!valid_battle_enemy(fs.id, "setup_enemy_slot")) {
    // Written to the caller's formation, so the bad id is treated as an empty slot from now on.
    fs.id = -1;
    return;
  }
  const int slot = i + 4;
  BattleSlot& s = bslot[size_t(slot)];
  load_enemy_data(s.enemy, fs.id, 1);
  enemy_slot_from_def(s);
  s.appear_tick = -1;
  s.dissolve = 0;
  s.fleeing = s.bequesting = s.attacking = s.ready = false;
  s.ready_meter = -1;
  s.manual = foe::player_control(s.enemy) != 0 || bat.enemy_control;
  s.turncoat = foe::turncoat(s.enemy) != 0;
  s.defector = foe::defector(s.enemy) != 0;
  s.vis = true;
  s.turned = s.mirror = false;
  // Only for enemies joining later. One that cannot live is settled before it gets a sprite, and
  // leaves with its ready meter still at -1.
  if (!at_start && (spawn_dies_without_boss(slot, bslot) || foe::stat(s.enemy, statHP) < 1)) {
    spawned_enemy_dies(slot, bat, bslot, form);
    s.vis = false;
    return;
  }
  create_enemy_sprite(s, bat, false);
  s.base_x = fs.x;
  s.base_y = fs.y;
  set_slot_x(s, s.base_x);
  set_slot_y(s, s.base_y);
  // Clears what the slot's previous occupant left, so that old attackers and targets are not taken
  // for the new enemy's.
  s.last_harmed_by = s.last_attacked_by = s.last_cured_by = -1;
  s.harmed_by.fill(false);
  s.cured_by.fill(false);
  s.targeted.fill(false);
  s.stored_targets.fill(false);
  s.ready_meter = 0;
  for (int k = 0; k < 12; ++k) s.stat.cur[size_t(k)] = s.stat.max[size_t(k)] = foe::stat(s.enemy, k);
  if (!at_start && battle_hooks && battle_hooks->joined) battle_hooks->joined(bat, bslot, slot);
}

// One living boss in any enemy slot is enough to let the newcomer stay. Otherwise an enemy bound
// to a boss has its HP set to 0 here, so a true answer also changes the slot.
bool spawn_dies_without_boss(int slot, BattleSlots& bslot) {
  for (int i = 4; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    if (s.is_boss() && s.stat.cur[statHP] >= 1) return false;
  }
  BattleSlot& s = bslot[size_t(slot)];
  if (!s.die_without_boss()) return false;
  s.stat.cur[statHP] = 0;
  return true;
}

// The enemy never appears, yet its on-death spawns and its rewards are still processed before its
// formation entry is emptied.
void spawned_enemy_dies(int slot, BattleState& bat, BattleSlots& bslot, Formation& form) {
  spawn_on_death(slot, -1, bat, form, bslot);
  collect_enemy_rewards(bat, bslot[size_t(slot)]);
  form.slots[size_t(slot - 4)].id = -1;
}

void battle_hp_mp_to_party(const BattleSlots& bslot) {
  for (int s = 0; s < 4; ++s) {
    HeroState& hero = gam.hero[size_t(s)];
    if (hero.id < 0) continue;
    hero.cur[0] = bslot[size_t(s)].stat.cur[statHP];
    hero.cur[1] = bslot[size_t(s)].stat.cur[statMP];
  }
}

// The reverse of battle_hp_mp_to_party: it overwrites the slots' current HP and MP and leaves the
// maxima as they are.
void party_hp_mp_to_battle(BattleSlots& bslot) {
  for (int s = 0; s < 4; ++s) {
    const HeroState& hero = gam.hero[size_t(s)];
    if (hero.id < 0) continue;
    bslot[size_t(s)].stat.cur[statHP] = hero.cur[0];
    bslot[size_t(s)].stat.cur[statMP] = hero.cur[1];
  }
}

// Walks round the set from where the last call stopped, counting filled entries only. From
// position 0 with entries 1, 3 and 4 filled, 1 step passes entry 1 and returns entry 3; the next
// call goes on from there.
int random_pick_formation(int set_number) {
  static int position = 0;
  FormationSet set;
  set.formations.fill(-1);
  loadformationset(set, set_number);
  const bool any = std::any_of(set.formations.begin(), set.formations.end(), [](int32_t f) { return f >= 0; });
  // Without this test a set with no formation would keep the loop below running forever.
  if (!any) return -1;
  const int steps = random_below(random_vary_percent(19, 27));
  position = std::clamp(position, 0, formations_per_set - 1);
  int passed = 0;
  while (true) {
    position = (position + 1) % formations_per_set;
    if (set.formations[size_t(position)] < 0) continue;
    if (++passed == steps + 1) return set.formations[size_t(position)];
  }
}

bool battle_exit_cleanup(BattleState& bat, BattleSlots& bslot, const Formation& form, bool won) {
  battle_hp_mp_to_party(bslot);
  const int32_t depth = stackpos();
  // A stack shallower than at the start is only reported: popping more would take values that were
  // there before the battle.
  if (depth < battle_stack_base) {
    showbug("bstack underflow " + std::to_string(depth) + " " + std::to_string(battle_stack_base));
  } else {
    while (stackpos() > battle_stack_base) popstack();
  }
  if (!battle_headless()) {
    const int colour = gameover_flag ? 45 : won ? 50 : 51;
    fadeout_to_master_colour(uilook[size_t(colour)], 500);
  }
  if (bat.root) DeleteSlice(&bat.root, 0);
  // These pointers led into the slice tree just deleted and must not be used again.
  for (BattleSlot& s : bslot) s.container = s.sprite = nullptr;
  bat.scene = bat.layer = bat.backdrop = nullptr;
  eval_hero_tags();
  eval_item_tags();
  // Set either way, so a battle not won also clears the tag from an earlier victory. tag_updates
  // runs after this and so sees the new value.
  if (form.victory_tag != 0) set_tag(form.victory_tag, won ? 1 : 0);
  tag_updates(-1);
  set_animation_framerate(gen_word(kGenAnimTick));
  set_virtual_gamepad_layout("virtual_gamepad");
  setkeys(false);
  // A key held as the battle ends (Esc held to run away) waits for a new
  // press on the map rather than repeating into its menus.
  absorb_held_keys();
  return won;
}
