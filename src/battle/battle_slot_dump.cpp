// The names of the 16 battle stats and the author's dump of every present
// combatant slot to the debug log.
#include <string>
#include <vector>

#include "battle/later_steps.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "gamedata/global_strings.h"
#include "script/needs_battle.h"

namespace {

// Turns the present combatant slots into one block of text, writes it to the debug log and tells
// the player with an overlay message. dump_battle_slots filters slots through present and labels
// the stat values through battle_statnames.
std::string yes_no(bool b) { return b ? "YES" : "NO"; }
std::string flag(bool b) { return b ? "-1" : "0"; }

// One sign is enough, so a hidden combatant with HP left or one still dissolving at 0 HP is dumped
// too.
bool present(const BattleSlot& s) {
  return s.vis || s.dissolve > 0 || s.fleeing || s.bequesting || s.stat.cur[statHP] > 0;
}

}  // namespace

// Stats 0-11 take their names from getstatnames, with an empty string if that list is too short;
// 12-15 are fixed register names. Another number reports an error and gives an empty string.
std::string battle_statnames(int32_t stat) {
  if (stat >= 0 && stat < 12) {
    std::vector<std::string> names;
    getstatnames(names);
    return size_t(stat) < names.size() ? names[size_t(stat)] : "";
  }
  switch (stat) {
    case statPoison: return "poison register";
    case statRegen: return "regen register";
    case statStun: return "stun register";
    case statMute: return "mute register";
  }
  showerror_at("battle_statnames: Invalid stat " + std::to_string(stat), false, false);
  return "";
}

void dump_battle_slots(BattleState& bat, BattleSlots& bslot, Formation& form) {
  std::string text = "----Dumping heroes & enemies bslot state----";
  for (int i = 0; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    if (!present(s)) continue;
    const bool enemy = is_enemy_slot(i);
    text += "\nSlot " + std::to_string(i) + (enemy ? " (enemy)" : " (hero)");
    // Enemy slots start at 4, so slot 6 reads formation entry 2.
    if (enemy) text += "\n orig. formation enemy = " + std::to_string(form.slots[size_t(i - 4)].id);
    text += "\n name = " + s.name;
    text += "\n vis = " + flag(s.vis);
    text += "\n dissolve = " + std::to_string(s.dissolve);
    text += "\n fleeing = " + yes_no(s.fleeing);
    text += "\n bequesting = " + yes_no(s.bequesting);
    // The slot stores the attack id plus one; a slot with nothing chosen prints -1.
    text += "\n attack = " + std::to_string(s.attack - 1);
    // The ready meter is printed for active-time battles only.
    if (bat.turn.mode == 0) {
      text += "\n ready_meter = " + std::to_string(s.ready_meter);
      text += "\n ready = " + flag(s.ready);
    }
    text += "\n Stats:  ";
    for (int st = 0; st < 16; ++st)
      text += battle_statnames(st) + ":" + std::to_string(s.stat.cur[size_t(st)]) + "/" +
              std::to_string(s.stat.max[size_t(st)]) + "  ";
  }
  debug(text);
  show_overlay_message("Wrote debug info to g_debug.txt", 3);
}
