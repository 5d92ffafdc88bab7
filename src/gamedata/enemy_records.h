// Enemy records (".dt1" and its play-time copy "dt1.tmp" in the temporary
// folder): 16-bit words held one to an int32, record size getbinsize(11).
// EnemyDef, load_enemy_data and store_enemy_data are in core/needs_gamedata.h.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/needs_gamedata.h"

// Record id from "dt1.tmp" when from_copy, else from the game's ".dt1";
// words past the end of the lump are 0.
void read_enemy_record(std::span<int32_t> record, int id, bool from_copy);
void write_enemy_record(std::span<const int32_t> record, int id, bool from_copy);
// Fills enemy from a record: values older data lacks are 0 unless fix bit 4
// says they were set, and element damages come from the old bits unless fix
// bit 18 says they are stored. Elements from the game's count on are kept.
void convertenemydata(std::span<const int32_t> record, EnemyDef& enemy);
// The record of enemy as now stored (dimbinsize(11) + 1 words); the
// per-element values of unused elements are written as 0, their damages 1.0.
void enemy_record_from_def(const EnemyDef& enemy, std::span<int32_t> record);
std::string enemy_name(int id, bool from_copy);
