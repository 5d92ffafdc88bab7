// The "script" child of the save document: global variables, plot strings,
// the game-over and load-game triggers, the suspend bits and the backdrop.
#include <string>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"

namespace {

// Saves and restores the global variables, the plot strings and a few words of gen. The reader
// zeroes and loads the globals first, then takes the other children in file order, and after the
// walk settles what was absent. The two globals functions work on a range of ids, so part of the
// globals can be handled on its own. The words of gen are reached through gen_word, which
// tolerates a short gen.
constexpr const char* kScriptReader = "gamestate_script_from_reload";
constexpr int kGenGameoverScript = 42;
constexpr int kGenSuspend = 44;
constexpr int kGenScriptBackdrop = 50;
constexpr int kGenLoadgameScript = 57;
constexpr int kOptionDontSaveTriggers = 18;
// The position of a name is its bit in the suspend word, from npcs at bit 0 to ambientmusic at bit
// 9. The loops to 10 and the mask 0x3FF cover exactly these ten, so a new name means changing them
// too.
constexpr const char* kSuspendNames[] = {"npcs",      "player",       "obstruction",
                                         "herowalls", "npcwalls",     "caterpillar",
                                         "randomenemies", "boxadvance", "overlay",
                                         "ambientmusic"};

int32_t& gen_word(int i) {
  static int32_t dummy = 0;
  // An index outside gen yields one shared spare word, set to 0 on each such call: a read gives 0,
  // and a value written there is gone by the next call.
  if (i < 0 || static_cast<size_t>(i) >= gen.size()) return dummy = 0;
  return gen[size_t(i)];
}

bool saves_plotstrings() {
  return Reload::Ext::NodeByPath(get_general_reld(), "/saved_games/strings") != nullptr;
}

bool default_plotstring(const Plotstring& s) {
  // Colour -1 is the default, so a string that differs just by having colour 0 is still saved.
  return s.text.empty() && s.x == 0 && s.y == 0 && s.background == 0 && s.bits == 0 &&
         s.colour == -1;
}

}  // namespace

int32_t script_trigger_from_node(Reload::Node* node) {
  if (!node) return 0;
  // A name child wins even when there is an id too: it is reported and the trigger becomes 0. A
  // null node gives 0 with no report.
  if (Reload::GetChildByName(node, "name")) {
    rsav_slot_error("still don't have code to lookup a script id by string!");
    return 0;
  }
  if (Reload::Node* id = Reload::GetChildByName(node, "id")) return save_int(id);
  rsav_slot_error("neither 'id' nor 'name' found in script trigger node");
  return 0;
}

void gamestate_globals_to_reload(Reload::Node* parent, int first, int last) {
  Reload::Node* globals = Reload::SetChildNode(parent, "globals");
  for (Reload::Node* ch = Reload::FirstChild(globals, "global"); ch;) {
    // The next sibling is fetched before ch can be freed, because a freed node's link can't be
    // followed. Removing the old entries keeps a repeated save from doubling them; with a range of
    // 10 to 20, globals 9 and 21 stay.
    Reload::Node* next = Reload::NextSibling(ch, "global");
    const int64_t id = Reload::GetInteger(ch);
    if (id >= first && id <= last) Reload::freenode(ch);
    ch = next;
  }
  for (int id = first; id <= last && id < global_variables_count; ++id) {
    const int32_t value = global_variables[size_t(id)];
    // Zero can be left out because the reader zeroes its range before loading.
    if (value == 0) continue;
    Reload::Node* g = Reload::appendchildnode(globals, "global", id);
    Reload::appendchildnode(g, "int", value);
  }
}

void gamestate_globals_from_reload(Reload::Node* parent, int first, int last) {
  // Zeroed before the globals node is looked for, so the range ends as zeros even when that node
  // is missing.
  for (int id = first; id <= last && id < global_variables_count; ++id)
    if (id >= 0) global_variables[size_t(id)] = 0;
  Reload::Node* globals = Reload::GetChildByName(parent, "globals");
  if (!globals) {
    savereport::expected(519, "gamestate_globals_from_reload", "parent:/globals");
    return;
  }
  walk_save_node(globals, [&](Reload::Node* ch, std::string_view name) {
    if (name != "global") {
      savereport::unexpected(529, "gamestate_globals_from_reload", "parent:/globals/", name);
      return;
    }
    const int64_t id = Reload::GetInteger(ch);
    // Valid ids outside the range are passed over silently: for a range of 0 to 9, id 12 is
    // skipped while id -1 is reported.
    if (id >= first && id <= last && id >= 0 && id <= kLastGlobal)
      global_variables[size_t(id)] = save_child_int(ch, "int");
    else if (id < 0 || id > kLastGlobal)
      rsav_slot_error("invalid global id " + std::to_string(id));
  });
}

void gamestate_strings_to_reload(Reload::Node* parent) {
  if (!saves_plotstrings()) return;
  Reload::Node* strings = Reload::appendchildnode(parent, "strings");
  for (size_t i = 0; i < plotstrings.size(); ++i) {
    const Plotstring& s = plotstrings[i];
    if (default_plotstring(s)) continue;
    Reload::Node* n = Reload::appendchildnode(strings, "string", int64_t(i));
    Reload::appendchildnode(n, "str", std::string_view(s.text));
    Reload::appendchildnode(n, "x", s.x);
    Reload::appendchildnode(n, "y", s.y);
    Reload::appendchildnode(n, "col", s.colour);
    Reload::appendchildnode(n, "bgcol", s.background);
    // Two bits become nodes of their own, visible from bit 0 and style from bit 1: bits 3 gives 1
    // and 1, bits 2 gives 0 and 1.
    Reload::appendchildnode(n, "visible", s.bits & 1);
    Reload::appendchildnode(n, "style", (s.bits >> 1) & 1);
  }
}

// Strings left out of the file are not reset, and visible and style are added into bits, so
// plotstrings must hold default values when this runs.
void gamestate_strings_from_reload(Reload::Node* node) {
  if (!node || !saves_plotstrings()) return;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "string") {
      savereport::unexpected(468, "gamestate_strings_from_reload", "stringsnode:/", name);
      return;
    }
    const int64_t index = Reload::GetInteger(ch);
    if (index < 0 || index >= int64_t(plotstrings.size())) {
      rsav_slot_error("invalid plotstring id " + std::to_string(index));
      return;
    }
    Plotstring& s = plotstrings[size_t(index)];
    int32_t style = 0;
    walk_save_node(ch, [&](Reload::Node* v, std::string_view vname) {
      if (vname == "x") s.x = save_int(v);
      else if (vname == "y") s.y = save_int(v);
      else if (vname == "col") s.colour = save_int(v);
      else if (vname == "bgcol") s.background = save_int(v);
      else if (vname == "str") s.text = Reload::GetString(v);
      else if (vname == "visible") {
        if (Reload::GetInteger(v) != 0) s.bits += 1;
      } else if (vname == "style") style = save_int(v);
      else savereport::unexpected(460, "gamestate_strings_from_reload", "n:/", vname);
    });
    if (style != 0 && style != 1) rsav_slot_error("invalid plotstr style " + std::to_string(style));
    if (style == 1) s.bits += 2;
  });
}

void gamestate_script_to_reload(Reload::Node* parent) {
  Reload::Node* node = Reload::SetChildNode(parent, "script");
  gamestate_globals_to_reload(node, 0, kLastGlobal);
  gamestate_strings_to_reload(node);
  Reload::SetChildInteger(Reload::SetChildNode(node, "gameover_script"), "id",
                          gen_word(kGenGameoverScript));
  Reload::SetChildInteger(Reload::SetChildNode(node, "loadgame_script"), "id",
                          gen_word(kGenLoadgameScript));
  Reload::Node* suspend = Reload::SetChildNode(node, "suspend");
  for (int bit = 0; bit < 10; ++bit)
    if (gen_word(kGenSuspend) & (1 << bit)) Reload::SetChildNode(suspend, kSuspendNames[bit]);
  Reload::SetChildInteger(node, "backdrop", gen_word(kGenScriptBackdrop));
}

void gamestate_script_from_reload(Reload::Node* node) {
  gamestate_globals_from_reload(node, 0, kLastGlobal);
  // With the preference bit set, the two trigger words in gen stay as they are, whether or not the
  // file has them.
  const bool triggers_saved = !preference_bit(kOptionDontSaveTriggers);
  bool saw_gameover = false, saw_loadgame = false, saw_suspend = false, saw_backdrop = false;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name == "globals") return;
    if (name == "strings") {
      gamestate_strings_from_reload(ch);
    } else if (name == "gameover_script") {
      saw_gameover = true;
      if (triggers_saved) gen_word(kGenGameoverScript) = script_trigger_from_node(ch);
    } else if (name == "loadgame_script") {
      saw_loadgame = true;
      if (triggers_saved) gen_word(kGenLoadgameScript) = script_trigger_from_node(ch);
    } else if (name == "suspend") {
      saw_suspend = true;
      int32_t bits = 0;
      walk_save_node(ch, [&](Reload::Node*, std::string_view bname) {
        for (int bit = 0; bit < 10; ++bit)
          if (bname == kSuspendNames[bit]) {
            bits |= 1 << bit;
            return;
          }
        savereport::unexpected(434, kScriptReader, "_ch1://", bname);
      });
      // Replaces the ten suspend bits and keeps the higher ones: a word of 0x405 with just player
      // in the file becomes 0x402.
      gen_word(kGenSuspend) = (gen_word(kGenSuspend) & ~0x3FF) | bits;
    } else if (name == "backdrop") {
      saw_backdrop = true;
      gen_word(kGenScriptBackdrop) = save_int(ch);
    } else {
      savereport::unexpected(437, kScriptReader, "node:/", name);
    }
  });
  if (triggers_saved && !saw_gameover) gen_word(kGenGameoverScript) = 0;
  if (triggers_saved && !saw_loadgame) gen_word(kGenLoadgameScript) = 0;
  // An absent suspend node is reported and clears the ten bits, while an absent backdrop goes to 0
  // silently.
  if (!saw_suspend) {
    savereport::missing(423, kScriptReader, "node:/suspend");
    gen_word(kGenSuspend) &= ~0x3FF;
  }
  if (!saw_backdrop) gen_word(kGenScriptBackdrop) = 0;
}
