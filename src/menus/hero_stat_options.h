// The per-hero switches that leave a stat out of the status, equip and
// battle displays, and the saving of an integer engine setting.
#pragma once
#include <cstdint>
#include <string>

struct HeroDef;

// True when the definition's document has "/stat_options/stat[stat]/hide".
bool hero_stat_hidden(const HeroDef& hero_def, int32_t stat);
// The same for hero definition `hero`, read for the question.
bool hero_id_stat_hidden(int32_t hero, int32_t stat);

// key = value in the game's settings file when that already has the key,
// else in the global settings file (added when missing).
void write_config_int(const std::string& key, int32_t value);
