// What the game-data upgrader asks of the scripts (gamedata/needs_script.h).
#include "gamedata/needs_script.h"

#include "script/script_names.h"

bool game_has_script_named(const std::string& name) {
  load_script_names();
  for (const ScriptNameEntry& entry : script_names)
    if (entry.name == name) return true;
  return false;
}
