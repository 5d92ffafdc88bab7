// Routines that several game-world commands share: running another game,
// asking whether a path names one, the calling script, doors on a tile or of
// another map, and moving a box against walls.
#pragma once
#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "gamedata/maps/doors.h"

void run_game_from_string();
int32_t string_names_game();
int32_t calling_script_id(int32_t depth);
int32_t door_at_tile(int32_t x, int32_t y);
bool door_of_map(Door& out, int32_t door, int32_t map);
bool valid_door(const Door& door, int32_t number);
int32_t slide_box_with_walls(int32_t x, int32_t y, XYPair& out, int32_t width, int32_t height, int32_t dx,
                             int32_t dy, bool vehicle_test, bool outside_is_wall, int32_t friction);
