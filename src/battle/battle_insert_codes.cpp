// The insert codes of the battle screen's texts: a combatant's name and HP
// in its boxes, the attack caption in the caption line.
#include <cctype>
#include <string>

#include "battle/battle_ui.h"

namespace {

std::string upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void expand_battle_hero_insert_codes(const std::string& code, std::string& replacement, void* arg1, void*, void*) {
  if (!arg1) return;
  const BattleSlot& s = *static_cast<const BattleSlot*>(arg1);
  const std::string c = upper(code);
  if (c == "NAME") replacement = s.name;
  else if (c == "HP") replacement = std::to_string(s.stat.cur[statHP]);
  else if (c == "MAXHP") replacement = std::to_string(s.stat.max[statHP]);
}

void expand_battle_caption_insert_codes(const std::string& code, std::string& replacement, void* arg1, void*,
                                        void*) {
  if (arg1 && upper(code) == "CAPTION") replacement = static_cast<const BattleState*>(arg1)->caption;
}
