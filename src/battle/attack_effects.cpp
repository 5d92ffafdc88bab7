// Conditional attack tags and the battle caption.
#include "battle/attack_effects.h"
#include "battle/battle_loop.h"

#include "gamedata/attack_fields.h"
#include "core/tags.h"
#include "core/textcodes.h"
#include "game/auto_tags.h"

// Sets an attack's conditional tags when their trigger comes up, and stores the battle caption
// with its codes expanded before the hook is told.
void attack_set_tags(const AttackData& attack, int trigger) {
  for (int k = 0; k < 2; ++k) {
    if (atk::tag_when(attack, k) != trigger) continue;
    const int32_t check = atk::tag_check(attack, k);
    // A check of 0 means no condition. The first tag is set before the second is checked, so the
    // second may depend on it.
    if (check != 0 && !tag_is_set(check, 0)) continue;
    set_tag(atk::tag(attack, k), tag_by_sign);
    tag_updates(-1);
  }
}

void attack_set_tags_by_id(int attack_id) {
  AttackData attack;
  load_attack_data(attack, attack_id);
  attack_set_tags(attack, tagOnNoTarget);
}

void setbatcap(BattleState& bat, const std::string& text, int32_t ticks, int32_t delay) {
  bat.caption = text;
  embedtext(bat.caption);
  bat.caption_ticks = ticks;
  bat.caption_delay = delay;
  if (battle_hooks && battle_hooks->caption) battle_hooks->caption(bat);
}
