// Turn timing.
#include "battle/turn_timing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/death.h"
#include "core/bitarray.h"
#include "core/random.h"
#include "game/game_state.h"

namespace {

// Decides who may act and when, in both battle modes. In active time, active_time_step fills the
// ready meters and offers turns as they fill; in turn-based play, turn_based_step collects
// everyone's choices, turns speed order into queue delays and begins a new round when no attack is
// due. Both hand out turns through bat.hero_turn and bat.enemy_turn, where -1 means nobody is
// choosing. Poison, regen, mute and stun advance along with this timing.
constexpr int kMeterFull = 1000;
constexpr int kRegisterFires = 1499;
constexpr int kMinStep = 7;
constexpr int kGenDamageCap = 63;
constexpr int kGenHarmTicks = 186;
constexpr int kUIHealing = 39, kUIPoison = 41, kUIRegen = 42;

// Whether the slot may be offered a turn now.
bool may_choose(const BattleState& bat, const BattleSlot& s) {
  // Being ready is not enough: a slot whose queued attack is still waiting must not choose a
  // second one.
  return s.ready && s.stat.cur[statHP] > 0 && bat.outcome == 0 && !owns_waiting_entry(s.index) && !s.no_turn;
}

void give_menu(BattleState& bat, BattleSlots& bslot, int slot) {
  bat.hero_turn = slot;
  bslot[size_t(slot)].battle_menu_state.pt = 0;
  bat.menu_mode = 0;
}

// One register's turn: its harm (negative heals) lands every call, or, when
// accumulating, once the slot's speed has built up past the threshold.
void fire_register(BattleState& bat, BattleSlots& bslot, Formation& form, int i, bool accumulate,
                   int32_t step, int32_t& acc, int32_t amount, int32_t colour) {
  // At speed 50 the sum reaches 1500 on the 30th tick and fires. Any surplus is dropped, as the
  // count restarts at 0.
  if (accumulate) {
    acc += step;
    if (acc <= kRegisterFires) return;
    acc = 0;
  }
  harm_by_register(random_vary_percent(amount, 20), i, bslot, colour);
  // The harm may have brought HP to 0, so the death fade and the outcome are handled at once,
  // before another slot's register is processed.
  trigger_death_fade(i, bslot);
  check_battle_outcome(-1, bat, bslot, form);
}

void poison_and_regen(BattleState& bat, BattleSlots& bslot, Formation& form, int i, bool accumulate) {
  BattleSlot& s = bslot[size_t(i)];
  // The floor lets poison and regen go on for slots with very low, zero or negative speed: at 7
  // per tick they fire every 215 ticks.
  const int32_t step = std::max(s.stat.cur[statSpeed], kMinStep);
  // The difference is taken in opposite order for the two registers. With a maximum of 100 and a
  // current value of 80, poison yields 20 harm, while regen yields -20, which heals.
  if (register_active(s, statPoison))
    fire_register(bat, bslot, form, i, accumulate, step, s.poison_acc,
                  s.stat.max[statPoison] - s.stat.cur[statPoison], uilook[kUIPoison]);
  if (register_active(s, statRegen))
    fire_register(bat, bslot, form, i, accumulate, step, s.regen_acc,
                  s.stat.cur[statRegen] - s.stat.max[statRegen], uilook[kUIRegen]);
}

bool menu_pauses_meters(const BattleState& bat, const BattleSlots& bslot) {
  if (bat.running > 0) return true;
  // Only an open hero menu can pause the meters, and only while that hero still has foes.
  if (bat.hero_turn < 0 || count_foes(bat.hero_turn, bslot) <= 0) return false;
  return preference_bit(13) || (preference_bit(0) && bat.menu_mode > 0) || (preference_bit(35) && bat.targ.mode > 0);
}

}  // namespace

void harm_by_register(int32_t amount, int slot, BattleSlots& bslot, int32_t colour) {
  BattleSlot& s = bslot[size_t(slot)];
  const int32_t cap = gen_word(kGenDamageCap);
  // A cap of 0 means no cap. Healing is negative and therefore passes uncapped.
  if (cap > 0 && amount > cap) amount = cap;
  s.harm_ticks = gen_word(kGenHarmTicks);
  const XYPair c = slot_centre(s);
  s.harm_x = c.x;
  s.harm_y = c.y;
  if (amount < 0) {
    s.harm_text = "+" + std::to_string(-int64_t(amount));
    s.harm_color = uilook[kUIHealing];
  } else {
    s.harm_text = std::to_string(amount);
  }
  // A colour of 0 or more replaces even the healing colour set above; a negative one leaves it.
  if (colour >= 0) s.harm_color = colour;
  const int64_t before = s.stat.cur[statHP];
  const int64_t hp = before - amount;
  // HP already above the maximum is not cut down to it: 120 of 100 healed by 10 stays 120, and
  // harmed by 10 becomes 110.
  s.stat.cur[statHP] = int32_t(std::clamp<int64_t>(hp, 0, std::max<int64_t>(s.stat.max[statHP], before)));
}

void ready_meters_tick(BattleState& bat, BattleSlots& bslot, Formation& form) {
  for (int i = 0; i < kCombatants; ++i) {
    // Runs before the test below, so poison and regen also work on slots whose meter stands still,
    // such as stunned or ready ones.
    poison_and_regen(bat, bslot, form, i, true);
    BattleSlot& s = bslot[size_t(i)];
    if (s.attack != 0 || s.dissolve > 0 || register_active(s, statStun) || s.ready || has_pending_attack(bat, i))
      continue;
    s.ready_meter = std::min(kMeterFull, s.ready_meter + s.stat.cur[statSpeed]);
    if (s.ready_meter == kMeterFull && bat.atk.wait == 0) {
      // The slot is still waiting on an attack with a turn delay, so a full meter counts as one
      // turn passed instead of offering a new choice.
      if (owns_waiting_entry(i)) {
        s.ready_meter = 0;
        lose_turn_delay(i);
      } else {
        s.ready = true;
      }
    }
  }
  // Once a second: 18.3 ticks, so every 19th tick.
  if (bat.tick >= bat.second_tick + 18.3) {
    for (int i = 0; i < kCombatants; ++i) {
      BattleSlot& s = bslot[size_t(i)];
      // Mute and stun recover one point at a time toward their maximum.
      s.stat.cur[statMute] = std::min(s.stat.cur[statMute] + 1, s.stat.max[statMute]);
      s.stat.cur[statStun] = std::min(s.stat.cur[statStun] + 1, s.stat.max[statStun]);
      // A stun also takes away a turn already offered, so the slot cannot finish choosing.
      if (register_active(s, statStun)) {
        s.ready = false;
        if (bat.hero_turn == i) bat.hero_turn = -1;
        if (bat.enemy_turn == i) bat.enemy_turn = -1;
      }
    }
    bat.second_tick = bat.tick;
  }
  count_down_delays(bslot);
}

void pick_next_hero_turn(BattleState& bat, BattleSlots& bslot) {
  // Advances on every call, even when no turn is given, so the search starts from a different hero
  // each tick and no slot keeps priority.
  bat.next_hero = (bat.next_hero + 1) % 4;
  if (bat.hero_turn >= 0) return;
  if (bat.enemy_turn >= 0 && bslot[size_t(bat.enemy_turn)].manual) return;
  if (preference_bit(23) && bat.atk.id >= 0) return;
  for (int k = 0; k < 4; ++k) {
    const int h = (bat.next_hero + k) % 4;
    if (may_choose(bat, bslot[size_t(h)])) {
      give_menu(bat, bslot, h);
      return;
    }
  }
}

void active_time_step(BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (bat.atk.id == -1 && bat.vic.state == 0 && !(preference_bit(21) && bat.caption_ticks > 0)) {
    // Paused meters do not hold back the queue: an attack that is already due can still start.
    if (!menu_pauses_meters(bat, bslot)) ready_meters_tick(bat, bslot, form);
    pick_next_attack(bat, bslot);
  }
  check_battle_outcome(-1, bat, bslot, form);
  pick_next_hero_turn(bat, bslot);
  bat.next_enemy = bat.next_enemy >= 11 || bat.next_enemy < 4 ? 4 : bat.next_enemy + 1;
  if (bat.enemy_turn == -1) {
    for (int k = 0; k < 8; ++k) {
      // Wraps within slots 4 to 11: starting from 10, the order is 10, 11, 4, 5 and so on.
      const int e = 4 + (bat.next_enemy - 4 + k) % 8;
      if (may_choose(bat, bslot[size_t(e)])) {
        bat.enemy_turn = e;
        break;
      }
    }
  }
}

void reset_round_turns(BattleSlots& bslot, const Formation& form) {
  for (int i = 0; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    s.no_turn = false;
    if (slot_occupied(i, form) && s.stat.cur[statHP] > 0) {
      s.ready = true;
      s.ready_meter = kMeterFull;
    }
  }
}

void set_turn_order(BattleSlots& bslot, const Formation& form) {
  std::array<int64_t, kCombatants> key{};
  for (int i = 0; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    s.turn_order = 0;
    if (!slot_occupied(i, form) || s.stat.cur[statHP] < 1) {
      key[size_t(i)] = -1;
    } else {
      key[size_t(i)] = s.stat.cur[statSpeed];
      // The random part is below 100, so it only breaks ties: speed 21 gives 2100 to 2199 and
      // beats speed 20 with 2000 to 2099.
      if (!preference_bit(51)) key[size_t(i)] = key[size_t(i)] * 100 + random_below(100);
    }
  }
  std::array<int, kCombatants> order{};
  for (int i = 0; i < kCombatants; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
  int place = 0;
  // The sort is ascending, so reading from the back hands place 0 to the fastest. On equal keys
  // the higher slot goes first.
  for (int k = kCombatants - 1; k >= 0; --k) {
    const int slot = order[size_t(k)];
    if (key[size_t(slot)] == -1) break;
    bslot[size_t(slot)].turn_order = place++;
  }
}

void start_new_round(BattleState& bat, BattleSlots& bslot, Formation& form) {
  bat.turn.number += 1;
  bat.turn.choosing = true;
  bat.next_hero = 0;
  bat.next_enemy = 4;
  reset_round_turns(bslot, form);
  for (int i = 0; i < kCombatants; ++i) {
    // Comes after the slots are made ready and before the order is set, so a combatant killed by
    // poison here gets no place in the round.
    poison_and_regen(bat, bslot, form, i, false);
    BattleSlot& s = bslot[size_t(i)];
    if (register_active(s, statStun) || owns_waiting_entry(i)) {
      s.ready = false;
      s.ready_meter = 0;
      s.no_turn = true;
    }
  }
  set_turn_order(bslot, form);
  // Counted down only after the loop above has asked who owns a waiting entry, so that test sees
  // the delays as the last round left them.
  for (int i = 0; i < kCombatants; ++i) lose_turn_delay(i);
  battle_trace_round(bat, bslot, form);
}

void turn_based_step(BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (bat.vic.state != 0 || bat.outcome != 0 || bat.atk.id >= 0 || bat.hero_turn >= 0 || bat.enemy_turn >= 0)
    return;
  if (bat.turn.choosing) {
    // Steps back to the nearest earlier hero who is alive, manual and not skipped this round. Its
    // blocking attacks are cancelled so that the new choice replaces them. Enemies start over from
    // slot 4.
    if (bat.turn.reverse) {
      bat.next_enemy = 4;
      bool found = false;
      while (bat.next_hero > 0) {
        bat.next_hero -= 1;
        BattleSlot& h = bslot[size_t(bat.next_hero)];
        if (h.stat.cur[statHP] > 0 && !h.no_turn && h.manual) {
          cancel_blocking_attacks(bat.next_hero);
          h.ready = true;
          h.ready_meter = kMeterFull;
          found = true;
          break;
        }
      }
      if (!found) bat.next_hero = 0;
      bat.turn.reverse = false;
    }
    // One combatant is offered a turn per call. The next position is saved before returning, so
    // later calls resume after it, with enemies following only when the heroes are done.
    for (int h = std::max(0, bat.next_hero); h <= 3; ++h) {
      if (may_choose(bat, bslot[size_t(h)])) {
        give_menu(bat, bslot, h);
        bat.next_hero = h + 1;
        return;
      }
    }
    bat.next_hero = 4;
    for (int e = std::max(4, bat.next_enemy); e <= 11; ++e) {
      if (may_choose(bat, bslot[size_t(e)])) {
        bat.enemy_turn = e;
        bat.next_enemy = e + 1;
        return;
      }
    }
    bat.next_enemy = 12;
    // Mute and stun recover here once per round, after all choices, in place of the once-a-second
    // step of active time.
    for (int i = 0; i < kCombatants; ++i) {
      BattleSlot& s = bslot[size_t(i)];
      s.stat.cur[statMute] = std::min(s.stat.cur[statMute] + 1, s.stat.max[statMute]);
      s.stat.cur[statStun] = std::min(s.stat.cur[statStun] + 1, s.stat.max[statStun]);
    }
    for (AttackQueueEntry& e : attack_queue) {
      if (!e.used || e.turn_delay != 0 || e.attacker < 0 || e.attacker >= kCombatants) continue;
      // Spaces the attackers 1000 apart so that speed order outweighs ordinary attack delays:
      // delay 30 at place 2 becomes 2030. Attacks still waiting on a turn delay were skipped
      // above.
      e.delay = int32_t(std::min<int64_t>(INT32_MAX, int64_t(e.delay) + 1000LL * bslot[size_t(e.attacker)].turn_order));
    }
    // Choosing is over: the round's first attack starts in this same tick.
    bat.turn.choosing = false;
  }
  // With nothing left to run the round is over. The new one sets choosing again, and its first
  // turn is offered on the next call.
  if (!any_attack_due(bat, bslot)) {
    start_new_round(bat, bslot, form);
  } else if (bat.atk.id < 0 && bat.caption_ticks <= 0 && bat.running == 0) {
    bring_delays_forward(bslot);
    pick_next_attack(bat, bslot);
  }
}
