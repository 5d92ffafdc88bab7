// The attack queue.
#include "battle/attack_queue.h"

#include <algorithm>

#include "gamedata/attack_fields.h"
#include "battle/targets.h"
#include "core/bitarray.h"   // preference_bit
#include "core/debuglog.h"

// Holds attacks until they are due and hands them to the battle state one at a time. An entry
// first waits out its turn_delay, and only then does count_down_delays lower its delay; a stunned
// attacker freezes that count. pick_next_attack copies the first due entry into bat.atk and frees
// its place. queue_attack fills the first free place, so position in the vector, not age, decides
// between entries due together.
std::vector<AttackQueueEntry> attack_queue(16);

namespace {

constexpr size_t kGrowBy = 16;

bool stunned(const BattleSlots& bslot, int slot) {
  return slot >= 0 && slot < kCombatants && register_active(bslot[size_t(slot)], statStun);
}

// In use, its turns waited, its attacker present and not stunned.
bool counting(const AttackQueueEntry& e, const BattleSlots& bslot) {
  return e.used && e.turn_delay <= 0 && e.attacker >= 0 && !stunned(bslot, e.attacker);
}

}  // namespace

void clear_attack_queue_entry(AttackQueueEntry& e) {
  e.used = 0;
  e.attack = -1;
  e.attacker = -1;
  e.targets.fill(-1);
  e.blocking = -1;
  e.delay = 0;
  e.turn_delay = 0;
  e.dont_retarget = 0;
}

void clear_attack_queue() {
  for (AttackQueueEntry& e : attack_queue) clear_attack_queue_entry(e);
}

void queue_attack(int32_t attack, int32_t attacker, int32_t delay, int32_t turn_delay,
                  const TargetList& targets, int32_t blocking, int32_t dont_retarget) {
  // Multiplied in 64 bits so that the product can't overflow before it is clamped: 3 becomes 3003,
  // and a delay above 2145338 ends at the 32-bit maximum.
  if (current_battle && current_battle->turn.mode == 1)
    delay = int32_t(std::clamp<int64_t>(int64_t(delay) * 1001, INT32_MIN, INT32_MAX));
  auto free = std::find_if(attack_queue.begin(), attack_queue.end(),
                           [](const AttackQueueEntry& e) { return !e.used; });
  if (free == attack_queue.end()) {
    // A run-away chain of counters could otherwise grow the queue without end.
    if (attack_queue.size() >= kAttackQueueLimit) {
      debug("queue_attack: the attack queue is full; attack " + std::to_string(attack) + " of slot " +
            std::to_string(attacker) + " not queued");
      return;
    }
    const size_t first_new = attack_queue.size();
    attack_queue.resize(attack_queue.size() + kGrowBy);
    for (size_t i = first_new; i < attack_queue.size(); ++i) clear_attack_queue_entry(attack_queue[i]);
    // Growing may move the entries, so the place is found again by index. References to entries
    // held across a call that grows the queue are no longer valid.
    free = attack_queue.begin() + std::ptrdiff_t(first_new);
  }
  free->used = -1;
  free->attack = attack;
  free->attacker = attacker;
  free->delay = delay;
  free->turn_delay = turn_delay;
  free->targets = targets;
  free->blocking = blocking;
  free->dont_retarget = dont_retarget;
}

void queue_attack_by_id(int32_t attack, int32_t attacker, const TargetList& targets, int32_t blocking,
                        int32_t dont_retarget) {
  AttackData data;
  load_attack_data(data, attack);
  // A value below -1 leaves the choice to the attack's own data; 0 and -1 pass through unchanged.
  if (blocking < -1) blocking = atk::nonblocking(data) ? 0 : -1;
  queue_attack(attack, attacker, atk::attack_delay(data), atk::turn_delay(data), targets, blocking,
               dont_retarget);
}

bool attack_due(const AttackQueueEntry& e, const BattleSlots& bslot) {
  return counting(e, bslot) && e.delay <= 0;
}

bool waits_for_turns(const AttackQueueEntry& e) { return e.used && e.blocking && e.turn_delay > 0; }

void pick_next_attack(BattleState& bat, BattleSlots& bslot) {
  for (AttackQueueEntry& e : attack_queue) {
    if (!attack_due(e, bslot)) continue;
    const int target = e.targets[0];
    if (target < 0 || target >= kCombatants) {
      clear_attack_queue_entry(e);
      continue;
    }
    BattleSlot& attacker = bslot[size_t(std::clamp(e.attacker, 0, kCombatants - 1))];
    if (bslot[size_t(target)].stat.cur[statHP] <= 0 &&
        !attack_target_class_test_by_id(e.attack, attacker.stored_include_dead)) {
      if (target == e.attacker && attacker.bequesting) {
        // A dying enemy's last attack on itself still runs.
      } else if (e.dont_retarget) {
        // Ends the whole call, unlike an entry with no valid first target, which is passed over:
        // later entries wait for the next call.
        clear_attack_queue_entry(e);
        bat.atk.id = -1;
        return;
      } else {
        find_attack_targets_by_id(e.attacker, e.attack, bslot, bat, e.targets, 0, -2, 0, false);
      }
    }
    bat.atk.id = e.attack;
    bat.acting = e.attacker;
    bat.atk.targets = e.targets;
    bat.atk.blocking = e.blocking;
    bat.atk.phase = 0;
    // Must follow the copies above, since clearing resets the attack, attacker and targets to -1.
    clear_attack_queue_entry(e);
    return;
  }
}

bool has_pending_attack(const BattleState& bat, int slot) {
  for (const AttackQueueEntry& e : attack_queue) {
    if (!e.used || e.attacker != slot || !e.blocking) continue;
    // An attack with both delays at 0 is due, not pending, in either mode. Outside mode 1, one
    // still waiting for turns is not pending either.
    if (bat.turn.mode == 1) {
      if (e.delay > 0 || e.turn_delay > 0) return true;
    } else if (e.turn_delay <= 0 && e.delay > 0) {
      return true;
    }
  }
  return false;
}

void count_down_delays(const BattleSlots& bslot) {
  for (AttackQueueEntry& e : attack_queue)
    if (counting(e, bslot)) e.delay = std::max(0, e.delay - 1);
}

// The delay is not tested, so an attack still counting down gives true as well. Non-blocking
// entries count only while preference bit 50 is set.
bool any_attack_due(const BattleState& bat, const BattleSlots& bslot) {
  if (bat.atk.id >= 0 || bat.caption_ticks > 0) return true;
  for (const AttackQueueEntry& e : attack_queue)
    if (counting(e, bslot) && (e.blocking || preference_bit(50))) return true;
  return false;
}

// Takes the smallest delay off all counting entries, which makes the nearest one due at once and
// keeps the gaps: 3003 and 5005 become 0 and 2002.
void bring_delays_forward(const BattleSlots& bslot) {
  bool any = false;
  int32_t least = 0;
  for (const AttackQueueEntry& e : attack_queue) {
    if (!counting(e, bslot)) continue;
    if (!any || e.delay < least) least = e.delay;
    any = true;
  }
  if (!any) return;
  for (AttackQueueEntry& e : attack_queue)
    if (counting(e, bslot)) e.delay -= least;
}

void cancel_blocking_attacks(int slot) {
  for (AttackQueueEntry& e : attack_queue)
    if (e.used && e.attacker == slot && e.blocking) clear_attack_queue_entry(e);
}

bool owns_waiting_entry(int slot) {
  for (const AttackQueueEntry& e : attack_queue)
    if (e.attacker == slot && waits_for_turns(e)) return true;
  return false;
}

void lose_turn_delay(int attacker) {
  // Lowers non-blocking entries too, and may take a count from 0 to -1, which the tests here treat
  // like 0.
  for (AttackQueueEntry& e : attack_queue)
    if (e.used && e.attacker == attacker) e.turn_delay -= 1;
}

// A blocking entry that waits for turns uses up the slot's turn. With a turn_delay of 2, two calls
// empty the meter and count down, and the third makes the slot ready.
void ready_or_count_down(BattleSlot& slot) {
  if (owns_waiting_entry(slot.index)) {
    slot.ready_meter = 0;
    lose_turn_delay(slot.index);
  } else {
    slot.ready = true;
  }
}
