// "enginetool attack-ops GAME FORMATION ATTACK ATTACKER SEED [TARGET...]":
// the battle set up as battle-sim does it (a new game's party against
// FORMATION), the shared generator reseeded by SEED, ATTACK put in progress
// for slot ATTACKER at the TARGET slots (default: by its own target rules)
// and resolved. Prints every slot with a container ("slot S x= y= w= h= z="),
// the visible rectangle ("view=X1,Y1,X2,Y2"), the hit count ("hits=N") and
// the op list in playing order, one op a line; "dropped" when the attack was
// dropped instead.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/attack_ops.h"
#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/later_steps.h"
#include "battle/needs_backends.h"
#include "battle/targets.h"
#include "core/intstack.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/party_changes.h"
#include "tools/enginetool/battle_game.h"
#include "tools/enginetool/enginetool.h"
#include "support/battle_state_hooks.h"

namespace {

constexpr int kGenStartingHero = 206;
constexpr int kGenLastAttack = 34;
constexpr int kGenBattleMode = 192;

void print_op_list() {
  std::vector<int32_t> list(int_stack.top - (int_stack.bottom + battle_stack_base), 0);
  for (size_t k = 0; k < list.size(); ++k) list[k] = int_stack.top[-1 - int(k)];
  size_t k = 0;
  while (k < list.size()) {
    const int32_t code = list[k++];
    const int n = anim_op_operands(code);
    std::string line = n < 0 ? "op" + std::to_string(code) : anim_op_name(code);
    for (int i = 0; i < n && k < list.size(); ++i) line += " " + std::to_string(list[k++]);
    std::printf("%s\n", line.c_str());
  }
}

int cmd_attack_ops(const EngineArgs& args) {
  int formation = 0, attack_id = 0, attacker = 0, seed = 0;
  if (!parse_battle_int(args[1], formation) || !parse_battle_int(args[2], attack_id) ||
      !parse_battle_int(args[3], attacker) || !parse_battle_int(args[4], seed))
    return engine_fail("FORMATION, ATTACK, ATTACKER and SEED must be numbers");
  if (attacker < 0 || attacker >= kCombatants) return engine_fail("ATTACKER must be a slot 0-11");
  std::vector<int> targets;
  for (size_t i = 5; i < args.size(); ++i) {
    int t = 0;
    if (!parse_battle_int(args[i], t) || t < 0 || t >= kCombatants) return engine_fail("not a target slot: " + args[i]);
    targets.push_back(t);
  }
  if (targets.size() > size_t(kCombatants)) return engine_fail("at most 12 targets");
  open_battle_game(args[0]);
  if (attack_id < 0 || attack_id > gen[kGenLastAttack]) {
    close_battle_game();
    return engine_fail("no attack " + args[2]);
  }
  addhero(gen[kGenStartingHero], 0, -1, -1, 0);
  reseed_random(seed);

  BattleHooks hooks;
  hooks.headless = true;
  BattleHooks* outer_hooks = battle_hooks;
  battle_hooks = &hooks;
  auto bat = std::make_unique<BattleState>();
  auto bslot = std::make_unique<BattleSlots>();
  auto herodefs = std::make_unique<BattleHeroDefs>();
  Formation form;
  AttackData attack;
  BattleState* outer = current_battle;
  current_battle = bat.get();
  clear_attack_queue();
  bat->turn.mode = gen[kGenBattleMode] == 1 ? 1 : 0;
  setup_battle_state(*bat, *bslot);
  battle_setup(formation, *bat, *bslot, *herodefs, form);

  load_attack_data(attack, attack_id);
  bat->atk.id = attack_id;
  bat->atk.phase = 0;
  bat->acting = attacker;
  (*bslot)[size_t(attacker)].attacking = true;
  bat->atk.targets.fill(-1);
  if (targets.empty()) {
    find_attack_targets(attacker, attack, *bslot, *bat, bat->atk.targets, 0, 0, 0, false);
  } else {
    for (size_t i = 0; i < targets.size(); ++i) bat->atk.targets[i] = targets[i];
  }
  resolve_attack(attack, *bat, *bslot, form);

  for (int i = 0; i < kBattleSlots; ++i) {
    const BattleSlot& s = (*bslot)[size_t(i)];
    if (!s.container) continue;
    std::printf("slot %d x=%d y=%d w=%d h=%d z=%d\n", i, slot_x(s), slot_y(s), slot_width(s), slot_height(s),
                slot_z(s));
  }
  RectType view;
  get_game_view_offset(&view);
  std::printf("view=%d,%d,%d,%d\n", view.x, view.y, view.wide, view.high);
  std::printf("hits=%d\n", bat->atk.id >= 0 ? bat->atk.hits : 0);
  if (bat->atk.id < 0) std::printf("dropped\n");
  else print_op_list();
  std::fflush(stdout);

  while (stackpos() > battle_stack_base) popstack();
  battle_exit_cleanup(*bat, *bslot, form, false);
  current_battle = outer;
  battle_hooks = outer_hooks;
  close_battle_game();
  return 0;
}

const EngineCommand attack_ops_command("attack-ops", "GAME FORMATION ATTACK ATTACKER SEED [TARGET...]", 5,
                                       cmd_attack_ops);

}  // namespace
