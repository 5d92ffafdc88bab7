/*
 * Looks ops up by code and clears the formation menu's memory.
 */
#include "support/battle_state_hooks.h"

#include "battle/attack_ops_state.h"
#include "battle/formation_testing_state.h"

const char* anim_op_name(int32_t code) {
  const attack_ops_state::OpInfo* o = attack_ops_state::op_info(code);
  // An unknown code gives a null record, hence the fallbacks here and below.
  return o ? o->name : "?";
}

int anim_op_operands(int32_t code) {
  const attack_ops_state::OpInfo* o = attack_ops_state::op_info(code);
  return o ? o->operands : -1;
}

void reset_formation_test_memory() {
  formation_testing_state::remembered_set = 0;
  formation_testing_state::remembered_row = 0;
}
