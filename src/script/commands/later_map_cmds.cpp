// The later map commands: NPC flags and heights, NPC and hero pathing,
// zones, doors, the foe map and layers, vehicles, the camera, wall tests of
// boxes and the upper suspend bits.
#include <algorithm>
#include <string>
#include <vector>

#include "core/array_convert.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/xypair.h"
#include "game/caterpillar.h"
#include "game/world_seams.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/slice_args.h"
#include "script/extra_arrays.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "script/shared_routines.h"
#include "script/world_checks.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"

namespace {

// Index of the word in gen where the suspend bits start. set_suspend_bit and read_suspend_bit must
// use the same one.
constexpr size_t suspend_word = 44;
// A gen shorter than expected reads as 0 here, and set_gen drops the write, so neither goes past
// its end.
int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
void set_gen(size_t word, int32_t value) {
  if (word < gen.size()) gen[word] = value;
}
// References are negative and offset by one, so that index 0 has one too: index 0 is -1 and index
// 5 is -6.
int32_t reference_of(int index) { return -(index + 1); }

// Null means the argument did not resolve, and callers then return without touching command_result
// or the NPC. Otherwise the pointer is into the npc array, which index_of depends on.
NPCInst* npc_arg(int32_t value) {
  const int index = npc_index_from_arg(value, serrBadOp, 0);
  return index < 0 ? nullptr : &npc[size_t(index)];
}
// Pointer subtraction holds only for an element of npc itself, not for a copy of an instance.
int index_of(const NPCInst* n) { return int(n - npc.data()); }

// ---- NPC instances --------------------------------------------------------------------

template <int32_t NPCInst::*Field>
void set_flag_true_when_set() {
  // Flags are stored as -1 or 0, whatever nonzero value the script passes. The field is a template
  // argument, so one body serves several commands.
  if (NPCInst* n = npc_arg(command_arg(0))) n->*Field = command_arg(1) ? -1 : 0;
}
// For fields that hold the opposite of what the script says: an argument of 1 stores 0 in
// suspend_use, and 0 stores -1. Pair it with flag_clear, which turns the value back, or scripts
// will read the reverse of what they set.
template <int32_t NPCInst::*Field>
void set_flag_true_when_clear() {
  if (NPCInst* n = npc_arg(command_arg(0))) n->*Field = command_arg(1) == 0 ? -1 : 0;
}
template <int32_t NPCInst::*Field>
void flag_set() {
  // The stored -1 is turned into 1 for the script.
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->*Field ? 1 : 0;
}
template <int32_t NPCInst::*Field>
void flag_clear() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->*Field == 0 ? 1 : 0;
}

void cmd_get_npc_z() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->z;
}
void cmd_set_npc_z() {
  if (NPCInst* n = npc_arg(command_arg(0))) n->z = command_arg(1);
}

void cmd_npc_is_disabled() {
  // An index outside the array also answers 1, as does a negative id. The range tests stand before
  // the array access because the index may be -1 or too large.
  const int index = npcref_index(command_arg(0), 0, 0);
  command_result = index < 0 || index >= kMaxNPCInstances || npc[size_t(index)].id < 0 ? 1 : 0;
}

void cmd_next_npc_reference() {
  const int32_t value = command_arg(0);
  if (value >= 1) {
    command_error("invalid npc reference " + std::to_string(value), serrBadOp);
    return;
  }
  // Negating a reference gives the index after it: -3 stands for index 2, so the search starts at
  // 3, and an argument of 0 starts at the first instance. The 64-bit counter keeps the negation of
  // the lowest int32 from overflowing. If no later NPC has a positive id, command_result is left
  // as it was.
  for (int64_t i = -int64_t(value); i < kMaxNPCInstances; ++i)
    if (npc[size_t(i)].id >= 1) {
      command_result = reference_of(int(i));
      return;
    }
}

void cmd_npc_pool() {
  const int32_t value = command_arg(0);
  // Zero and positive values are turned away before the lookup, so only a reference gets through.
  if (value >= 0) {
    command_error("invalid npc reference " + std::to_string(value) + " (NPC IDs not allowed)", serrBadOp);
    return;
  }
  const int index = npc_index_from_arg(value, serrBound, 0);
  if (index >= 0) command_result = npc[size_t(index)].pool;
}

void cmd_ride_vehicle() {
  if (NPCInst* n = npc_arg(command_arg(0))) mount_npc_vehicle(index_of(n));
}
void cmd_current_vehicle() {
  // Set first, so that each early way out answers -1 for no vehicle.
  command_result = -1;
  if (!vstate.active || vstate.npc < 0 || vstate.npc >= kMaxNPCInstances) return;
  const NPCInst& n = npc[size_t(vstate.npc)];
  // The sign of the id is dropped, so an NPC with a negative id still finds its definition: -5
  // gives definition 4. An id of 0 gives -1 and fails the range test below.
  const int32_t def = abs_wrap(n.id) - 1;
  // The pool is tested before it is used to ask for the last definition. The vehicle word is
  // stored one higher than the vehicle number, so a stored 0 comes out as -1, the same answer as
  // for no vehicle.
  if (n.pool >= 0 && n.pool <= 1 && def >= 0 && def <= last_npc_def_index(n.pool))
    command_result = npcs[size_t(n.pool)][size_t(def)].words[npcd_vehicle] - 1;
}
void cmd_current_vehicle_npc() {
  if (vstate.active && vstate.npc >= 0 && vstate.npc < kMaxNPCInstances) command_result = reference_of(vstate.npc);
}

// ---- Pathing -------------------------------------------------------------------------

void clear_npc_path(NPCInst& n) {
  // Mode 0 is no pathing, 1 follows an NPC and 2 heads for a tile. The walk commands call this
  // first and then fill in just their own fields, so nothing of an earlier path is left behind.
  n.pathing_mode = 0;
  n.path_wait = 0;
  n.dest_x = -1;
  n.dest_y = -1;
  n.target_npc = 0;
  n.stop_beside = 0;
  n.stop_after_still_ticks = 0;
}
void trim_npc_step(NPCInst& n) {
  // Keeps the part of the step below 20, with its sign: 45 becomes 5 and -45 becomes -5. The NPC
  // finishes that part instead of halting at once, while the rest of a longer walk is dropped.
  n.xgo %= 20;
  n.ygo %= 20;
}

void give_up_after(NPCInst& n, int32_t ticks) {
  n.stop_after_still_ticks = ticks;
  // The count of still ticks restarts with a new limit, so that time spent standing before the
  // command does not use it up.
  if (ticks != 0) n.still_ticks = 0;
}

void cmd_npc_walks_to_tile() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  // This must come before the assignments below, as it would wipe them.
  clear_npc_path(*n);
  n->pathing_mode = 2;
  n->dest_x = command_arg(1);
  n->dest_y = command_arg(2);
  give_up_after(*n, command_arg(3));
}
void cmd_npc_walks_to_npc() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  // Both NPCs are resolved before the old path is cleared, so a bad target leaves the walker on
  // its present path.
  NPCInst* target = npc_arg(command_arg(1));
  if (!target) return;
  clear_npc_path(*n);
  n->pathing_mode = 1;
  // Stored as a plain index. cmd_npc_path_target turns it back into a reference for the script.
  n->target_npc = index_of(target);
  n->stop_beside = command_arg(2) ? -1 : 0;
  give_up_after(*n, command_arg(3));
}
void cmd_npc_stops_pathing() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  clear_npc_path(*n);
  trim_npc_step(*n);
}
void cmd_npc_path_target() {
  NPCInst* n = npc_arg(command_arg(0));
  // The mode is tested because target_npc rests at 0 when there is no target, and that would read
  // as reference -1, the first NPC.
  if (n && n->pathing_mode == 1) command_result = reference_of(n->target_npc);
}

void cmd_hero_walks_to_tile() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  // The old path is dropped only once the rank has passed, so a refused call leaves the hero
  // walking.
  cancel_hero_pathfinding(rank);
  path_hero_to_tile(rank, XYPair{command_arg(1), command_arg(2)}, command_arg(3));
}
void cmd_hero_walks_to_npc() {
  // The NPC and the rank are both checked before the hero's present path is cancelled.
  NPCInst* n = npc_arg(command_arg(1));
  if (!n) return;
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  cancel_hero_pathfinding(rank);
  path_hero_to_npc(rank, index_of(n), command_arg(2) ? -1 : 0, command_arg(3));
}
void cmd_hero_stops_pathing() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  cancel_hero_pathfinding(rank);
  // The same trimming as in trim_npc_step: the hero finishes the part of the step below 20.
  herow[size_t(rank)].xgo %= 20;
  herow[size_t(rank)].ygo %= 20;
}
void cmd_hero_path_target() {
  const int32_t rank = command_arg(0);
  // A hero who is not pathing leaves command_result unchanged.
  if (!valid_rank(rank) || !hero_is_pathing(rank)) return;
  const int target = hero_pathing_target_npc(rank);
  // A negative index means the path has no NPC as its target.
  if (target >= 0) command_result = reference_of(target);
}
void cmd_request_dismount() { request_dismount(); }
void cmd_hero_z() {
  if (valid_rank(command_arg(0))) command_result = heroz(command_arg(0));
}

XYPair tile_ahead(int rank) {
  XYPair tile = herotile(rank);
  // Directions run clockwise from up: 0 is up, 1 right, 2 down and 3 left. Another value leaves
  // the hero's own tile.
  switch (herodir(rank)) {
    case 0: tile.y -= 1; break;
    case 1: tile.x += 1; break;
    case 2: tile.y += 1; break;
    case 3: tile.x -= 1; break;
    default: break;
  }
  // With no map layers both sizes are 0, and the test below then keeps the remainders from
  // dividing by zero.
  const int32_t wide = maptiles.empty() ? 0 : maptiles[0].wide, high = maptiles.empty() ? 0 : maptiles[0].high;
  if (gmap.size() > 5 && gmap[5] == 1 && wide > 0 && high > 0) {
    // The size is added because the remainder of a negative number is negative: on a map 30 wide,
    // -1 becomes 29 and 30 becomes 0. Without wrapping the tile may lie off the map, and callers
    // get it as it is.
    tile.x = ((tile.x % wide) + wide) % wide;
    tile.y = ((tile.y % high) + high) % high;
  }
  return tile;
}
void cmd_tile_ahead_x() {
  if (valid_rank(command_arg(0))) command_result = tile_ahead(command_arg(0)).x;
}
void cmd_tile_ahead_y() {
  if (valid_rank(command_arg(0))) command_result = tile_ahead(command_arg(0)).y;
}

// Both commands refuse a start or destination off the map before searching.
void path_into_extra(bool with_npc) {
  // An NPC argument pushes the later ones along by one. The start is in arguments 1 and 2 without
  // an NPC, and in 2 and 3 with one.
  const int a = with_npc ? 1 : 0;
  TypedArray* holder = extra_array_of_handle(command_arg(0));
  if (!holder) return;
  // Stays -1 when the search is made for no NPC in particular.
  int npc_index = -1;
  if (with_npc) {
    NPCInst* n = npc_arg(command_arg(1));
    if (!n) return;
    npc_index = index_of(n);
  }
  const XYPair start{command_arg(a + 1), command_arg(a + 2)}, dest{command_arg(a + 3), command_arg(a + 4)};
  if (!check_map_position(start.x, start.y) || !check_map_position(dest.x, dest.y)) return;
  command_result = astar_path_to_extra(holder, npc_index, start, dest, command_arg(a + 5), command_arg(a + 6) != 0,
                                       command_arg(a + 7) != 0)
                       ? 1
                       : 0;
}
void cmd_find_npc_path() { path_into_extra(true); }
void cmd_find_path() { path_into_extra(false); }

// ---- Zones ---------------------------------------------------------------------------

// Both commands that write the zone map (its tiles or a zone's extra data)
// come here: the live reload must not throw their zones away under the
// "If no in-game changes" policy.
void zones_changed() {
  zones_changed_request = -1;
  lump_reloading.zonemap.dirty = true;
}

void cmd_read_zone() {
  // Zone 0 stands for a refused argument here and in the other zone commands.
  const int32_t zone = zone_id_from_arg(command_arg(0), serrBadOp);
  if (!zone || !check_map_position(command_arg(1), command_arg(2))) return;
  command_result = CheckZoneAtTile(zmap, zone, command_arg(1), command_arg(2)) ? 1 : 0;
}
void cmd_write_zone() {
  const int32_t zone = zone_id_from_arg(command_arg(0), serrBadOp);
  const int32_t x = command_arg(1), y = command_arg(2);
  if (!zone || !check_map_position(x, y)) return;
  const bool add = command_arg(3) != 0;
  // A successful change answers 1. A removal that changes nothing gets no error, unlike a failed
  // add.
  if (SetZoneTile(zmap, zone, x, y, add)) {
    command_result = 1;
  } else if (add) {
    scripterr_filtered("writezone: the maximum number of zones, 15, already overlap at " + std::to_string(x) + "," +
                           std::to_string(y) + "; attempt to add another failed",
                       serrBadOp);
  }
  zones_changed();
}
void cmd_zone_at_spot() {
  const int32_t x = command_arg(0), y = command_arg(1), count = command_arg(2);
  if (!check_map_position(x, y)) return;
  std::vector<int32_t> ids;
  zones_at_tile(zmap, ids, x, y);
  // With zones 3 and 7 on the tile, a count of -1 gives 2, 0 gives 3 and 1 gives 7, if they are
  // listed in that order. A count of 2 is past the end and leaves command_result alone, with no
  // error, while -2 is an error.
  if (count == -1) {
    command_result = int32_t(ids.size());
  } else if (count < -1) {
    scripterr_filtered("zone at spot: bad 'count' argument " + std::to_string(count), serrBadOp);
  } else if (size_t(count) < ids.size()) {
    command_result = ids[size_t(count)];
  }
}
void cmd_zone_tile_count() {
  if (const int32_t zone = zone_id_from_arg(command_arg(0), serrBadOp)) command_result = zone_info_of(zmap, zone).numtiles;
}
void cmd_zone_name() {
  const int32_t zone = zone_id_from_arg(command_arg(1), serrBadOp);
  if (!zone || !valid_plotstring(command_arg(0), serrBound)) return;
  plotstrings[size_t(command_arg(0))].text = zone_info_of(zmap, zone).name;
}
void cmd_get_zone_extra() {
  if (const int32_t zone = zone_id_from_arg(command_arg(0), serrBadOp))
    command_result = get_extra_ptr(zone_info_of(zmap, zone).extra, command_arg(1));
}
void cmd_set_zone_extra() {
  const int32_t zone = zone_id_from_arg(command_arg(0), serrBadOp);
  if (!zone) return;
  set_int_array_elem(&zone_info_of(zmap, zone).extra, command_arg(1), command_arg(2));
  zones_changed();
}
void cmd_zone_handle() {
  // The top four bits mark the number as a zone handle: zone 5 becomes 0xF0000005, which a script
  // sees as -268435451. The bits are joined as unsigned because the mask does not fit an int32.
  if (const int32_t zone = zone_id_from_arg(command_arg(0), serrBadOp)) command_result = int32_t(uint32_t(zone) | 0xF0000000u);
}

// ---- Doors ---------------------------------------------------------------------------

int32_t map_arg(int i) { return command_argc > i ? command_arg(i) : -1; }

void door_position(bool want_x) {
  // Set before the lookups, so a door that can't be found or is not valid answers -1.
  // cmd_door_exists sets no such default.
  command_result = -1;
  Door door;
  if (!door_of_map(door, command_arg(0), map_arg(1))) return;
  if (valid_door(door, command_arg(0))) command_result = want_x ? door.x : door.y;
}
void cmd_door_x() { door_position(true); }
void cmd_door_y() { door_position(false); }
void cmd_door_exists() {
  Door door;
  if (door_of_map(door, command_arg(0), map_arg(1))) command_result = door.exists ? 1 : 0;
}
void door_link(bool want_door) {
  command_result = -1;
  const int32_t map = map_arg(1);
  // -1 skips the range check, since it means that no map was named. Other values run from 0 to gen
  // word 0, the same number that cmd_last_map reports.
  if (map != -1 && !bounds_check_arg(map, 0, gen_word(0), "map number", "", serrBadOp)) return;
  DoorLink link;
  if (find_doorlink(link, command_arg(0), map)) command_result = want_door ? link.dest : link.dest_map;
}
void cmd_door_link_door() { door_link(true); }
void cmd_door_link_map() { door_link(false); }
void cmd_door_at_tile() { command_result = door_at_tile(command_arg(0), command_arg(1)); }

// ---- Map, camera and wall tests ------------------------------------------------------------

void cmd_last_map() { command_result = gen_word(0); }
void cmd_read_foe_map() {
  // Apart from guarding an empty map, this makes the clamps below valid, as they need an upper
  // limit of at least 0.
  if (foemap.data.empty() || foemap.wide <= 0 || foemap.high <= 0) return;
  // Positions off the map take the nearest edge: on a foe map 30 wide, x of -3 reads column 0 and
  // 50 reads column 29.
  const int32_t x = std::clamp(command_arg(0), 0, foemap.wide - 1), y = std::clamp(command_arg(1), 0, foemap.high - 1);
  command_result = readblock(foemap.data.data(), foemap.wide, foemap.high, x, y, 0);
}
// A map without layers answers -1.
void cmd_last_map_layer() { command_result = int32_t(maptiles.size()) - 1; }
void cmd_last_layer_below_walkabouts() {
  // The word holds a number of layers, so one less is the last of them. A word of 3 on a map with
  // two layers gives 1, and a word of 0 gives layer 0.
  const int32_t below = (gmap.size() > 31 ? gmap[31] : 0) - 1;
  command_result = below < 0 ? 0 : std::min(int32_t(maptiles.size()) - 1, below);
}
void cmd_camera_follows_slice() {
  // Here the lookup serves as a check. The handle itself is stored, not a pointer to the slice.
  if (!get_handle_slice_quick(command_arg(0), serrBadOp)) return;
  // Word 45 is the camera mode, and the words after it are read according to it: under mode 4 word
  // 46 is a slice handle, under mode 3 it is the x to pan to.
  set_gen(45, 4);
  set_gen(46, command_arg(0));
}
void cmd_focus_on_pixel() {
  const XYPair screen = get_resolution();
  // Half the screen is taken off so that the pixel ends up in the middle: x of 400 on a screen 320
  // wide gives 240. Working in double keeps extreme arguments from overflowing before they are
  // rounded.
  int32_t cx = round_saturate(double(command_arg(0)) - screen.x * 0.5);
  int32_t cy = round_saturate(double(command_arg(1)) - screen.y * 0.5);
  // Changes cx and cy in place, so it has to run before they are stored as the goal.
  limitcamera(cx, cy);
  set_gen(45, 3);
  set_gen(46, cx);
  set_gen(47, cy);
  // One speed serves both axes, and its sign is dropped because the goal settles the direction.
  set_gen(48, abs_wrap(command_arg(2)));
  set_gen(49, abs_wrap(command_arg(2)));
}

void box_movement(bool want_x) {
  const int32_t x = command_arg(0), y = command_arg(1), w = command_arg(2), h = command_arg(3);
  // Both sizes are refused when negative before the wall test sees them.
  if (w < 0 || h < 0) {
    command_error("negative width or height not allowed", serrBadOp);
    return;
  }
  // The seventh argument is optional and counts as 100 when left out. Given values are held to 0
  // to 100.
  const int32_t friction = command_argc < 7 ? 100 : std::clamp(command_arg(6), 0, 100);
  XYPair out;
  slide_box_with_walls(x, y, out, w, h, command_arg(4), command_arg(5), false, true, friction);
  // The script gets the distance moved, not the new position: a box from x 40 that ends at 55
  // gives 15. Each command runs the whole slide on both axes and reports one of them.
  command_result = want_x ? wrap32(int64_t(out.x) - x) : wrap32(int64_t(out.y) - y);
}
void cmd_box_movement_x() { box_movement(true); }
void cmd_box_movement_y() { box_movement(false); }

// A slice moved like a box on the map: its screen rectangle in map pixels
// meets the walls, and the slice moves as far as the box got.
void cmd_move_slice_with_walls() {
  Slice* s = slice_arg(0);
  if (!s) return;
  const int32_t friction = command_argc < 4 ? 100 : std::clamp(command_arg(3), 0, 100);
  // The screen position is worked out anew, as it may not yet reflect changes to the slice or its
  // parents.
  RefreshSliceScreenPosUnsorted(s);
  // Adding the camera turns screen pixels into map pixels: 100 on the screen with the camera at
  // 240 is 340 on the map.
  const int32_t x = wrap32(int64_t(s->ScreenX) + camera_x), y = wrap32(int64_t(s->ScreenY) + camera_y);
  XYPair out;
  command_result = slide_box_with_walls(x, y, out, s->Width, s->Height, command_arg(1), command_arg(2), false, true,
                                        friction);
  // The slice's own position is relative to its parent, so the distance is added rather than the
  // map position copied: from 340 to 347 on the map moves X by 7.
  s->X = wrap32(int64_t(s->X) + (int64_t(out.x) - x));
  s->Y = wrap32(int64_t(s->Y) + (int64_t(out.y) - y));
}

// ---- Suspend bits ----------------------------------------------------------------------

template <int Bit, int Value>
void set_suspend_bit() {
  // Bits are counted from the start of the suspend word. The bit and its value are template
  // arguments, so these commands take nothing from the script.
  setbit(gen, int(suspend_word), Bit, Value);
}
template <int Bit>
void read_suspend_bit() {
  command_result = readbit(gen, int(suspend_word), Bit);
}

}  // namespace

// The setter and getter of an NPC field must match in sense, the direct pair for ignore_walls and
// the inverted pair for the other three. Suspend bits 10 to 13 can be set and cleared here, while
// bits 0 to 9 can just be read.
void register_later_map_commands() {
  register_command(472, set_flag_true_when_set<&NPCInst::ignore_walls>);
  register_command(473, flag_set<&NPCInst::ignore_walls>);
  register_command(474, set_flag_true_when_clear<&NPCInst::not_obstruction>);
  register_command(475, flag_clear<&NPCInst::not_obstruction>);
  register_command(476, set_flag_true_when_clear<&NPCInst::suspend_use>);
  register_command(477, flag_clear<&NPCInst::suspend_use>);
  register_command(478, set_flag_true_when_clear<&NPCInst::suspend_move>);
  register_command(479, flag_clear<&NPCInst::suspend_move>);
  register_command(548, cmd_get_npc_z);
  register_command(549, cmd_set_npc_z);
  register_command(560, cmd_npc_is_disabled);
  register_command(598, cmd_next_npc_reference);
  register_command(709, cmd_npc_pool);
  register_command(665, cmd_ride_vehicle);
  register_command(666, cmd_current_vehicle);
  register_command(667, cmd_current_vehicle_npc);
  register_command(628, cmd_npc_walks_to_tile);
  register_command(629, cmd_npc_walks_to_npc);
  register_command(630, cmd_npc_stops_pathing);
  register_command(706, cmd_npc_path_target);
  register_command(668, cmd_hero_walks_to_tile);
  register_command(669, cmd_hero_walks_to_npc);
  register_command(670, cmd_hero_stops_pathing);
  register_command(705, cmd_hero_path_target);
  register_command(710, cmd_request_dismount);
  register_command(544, cmd_hero_z);
  register_command(753, cmd_tile_ahead_x);
  register_command(754, cmd_tile_ahead_y);
  register_command(756, cmd_find_npc_path);
  register_command(757, cmd_find_path);
  register_command(480, cmd_read_zone);
  register_command(481, cmd_write_zone);
  register_command(482, cmd_zone_at_spot);
  register_command(483, cmd_zone_tile_count);
  register_command(487, cmd_zone_name);
  register_command(488, cmd_get_zone_extra);
  register_command(489, cmd_set_zone_extra);
  register_command(742, cmd_zone_handle);
  register_command(521, cmd_door_x);
  register_command(522, cmd_door_y);
  register_command(523, cmd_door_link_door);
  register_command(524, cmd_door_link_map);
  register_command(525, cmd_door_exists);
  register_command(550, cmd_door_at_tile);
  register_command(707, cmd_last_map);
  register_command(711, cmd_read_foe_map);
  register_command(723, cmd_last_map_layer);
  register_command(724, cmd_last_layer_below_walkabouts);
  register_command(569, cmd_camera_follows_slice);
  register_command(603, cmd_focus_on_pixel);
  register_command(623, cmd_box_movement_x);
  register_command(624, cmd_box_movement_y);
  register_command(625, cmd_move_slice_with_walls);
  register_command(551, set_suspend_bit<10, 1>);
  register_command(552, set_suspend_bit<10, 0>);
  register_command(415, set_suspend_bit<11, 1>);
  register_command(416, set_suspend_bit<11, 0>);
  register_command(685, set_suspend_bit<12, 1>);
  register_command(686, set_suspend_bit<12, 0>);
  register_command(750, set_suspend_bit<13, 1>);
  register_command(751, set_suspend_bit<13, 0>);
  register_command(687, read_suspend_bit<12>);
  register_command(752, read_suspend_bit<13>);
  register_command(631, read_suspend_bit<1>);
  register_command(632, read_suspend_bit<0>);
  register_command(633, read_suspend_bit<2>);
  register_command(634, read_suspend_bit<3>);
  register_command(635, read_suspend_bit<4>);
  register_command(636, read_suspend_bit<5>);
  register_command(637, read_suspend_bit<10>);
  register_command(638, read_suspend_bit<6>);
  register_command(639, read_suspend_bit<7>);
  register_command(640, read_suspend_bit<8>);
  register_command(641, read_suspend_bit<9>);
  register_command(642, read_suspend_bit<11>);
  register_command(620, [] { run_game_from_string(); });
  register_command(627, [] { command_result = string_names_game(); });
}
