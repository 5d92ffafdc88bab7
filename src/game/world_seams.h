// The map world's movement, pathing and vehicle routines as the script
// commands reach them; the map world defines them (walls in world_walls.cpp,
// paths in astar.cpp, vehicles in vehicles.cpp, ...).
#pragma once
#include <cstdint>

#include "core/typedarray.h"
#include "core/xypair.h"

// True when a wall stopped either component of the step (xgo, ygo) from
// tile (x, y); the stopped component is set to 0.
bool check_wall(int32_t x, int32_t y, int32_t& xgo, int32_t& ygo, bool vehicle_test, bool edges_only);
// The wall bits a box of w x h pixels at (x, y) hit when moved by (dx, dy);
// out holds where it stopped.
int32_t move_box_with_walls(int32_t x, int32_t y, XYPair& out, int32_t w, int32_t h, int32_t dx,
                            int32_t dy, bool vehicle_test, bool outside_is_wall);
// True when rank has an active pathing destination.
bool hero_is_pathing(int rank);
// The NPC instance rank walks towards (pathing mode 1), -1 otherwise.
int hero_pathing_target_npc(int rank);
void path_hero_to_tile(int rank, XYPair tile, int32_t stop_after_still_ticks);
void path_hero_to_npc(int rank, int npc, int32_t stop_beside, int32_t stop_after_still_ticks);
void mount_npc_vehicle(int npc);
void request_dismount();
// A path from start to destination (search limit tiles) stored into extra as
// x, y pairs; true when it reaches the destination. npc -1 searches for no
// walker, in hero mode.
bool astar_path_to_extra(TypedArray* extra, int npc, XYPair start, XYPair destination, int32_t limit,
                         bool append, bool skip_first);
// -1 after a script changed the zone map: map play then recomputes the zones
// under every walker.
extern int32_t zones_changed_request;
struct Slice;
// Puts the slice's centre at the centre of the map's view.
void center_camera_on_slice(Slice* s);
