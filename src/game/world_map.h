// The map world's per-tick movers and their shared state: the hero step
// with its step events, NPC movement, activation, and the counters that
// pathing and scripts read.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/xypair.h"

struct NPCInst;
struct NPCDef;

// Ticks each caterpillar rank's pixel position did not change.
extern std::array<int32_t, 4> still_ticks;

// ---- The hero step ----
void hero_step(int32_t force);
// Rank's zone list from the zones of its tile.
void update_hero_zones(int rank);

// ---- NPC movement ----
void npc_update();
void npc_movetype(NPCInst& n, const NPCDef& def);
// True when the step completed this tick.
bool npc_step(int index, NPCInst& n, const NPCDef& def);
void npc_blocked_turn(NPCInst& n, const NPCDef& def, int reason);
void npc_wander(NPCInst& n, const NPCDef& def);
void npc_chase_meander(NPCInst& n, const NPCDef& def, bool away);
void npc_chase_direct(NPCInst& n, const NPCDef& def);
void npc_avoid_direct(NPCInst& n, const NPCDef& def);
void npc_follow_walls(NPCInst& n, const NPCDef& def, int hand);
void npc_follow_walls_stop(NPCInst& n, const NPCDef& def, int hand);
void npc_pathfind_move(NPCInst& n, const NPCDef& def);
void clear_npc_pathing(NPCInst& n);
// The instance index at a map pixel (copy counts matches from 0), -1 none.
int find_npc_at_pixel(XYPair p, int copy, bool include_hidden);
int find_npc_at_tile(XYPair tile, int copy);

// ---- Activation ----
// Cause 0 the use key, 1 touch or step-on, 2 a script. True when used.
bool usenpc(int cause, int index);
bool player_use_npc(int index);
// The NPC whose text box shows (-1 none) is textbox_speaker_npc; this is its
// direction before it turned to the leader (-1 none).
extern int32_t textbox_speaker_old_dir;
// The NPC whose box just closed turns back when it faces the player only
// while talking.
void restore_sayer_direction(int32_t index);
void end_of_speaker_box();
// Mounts the vehicle the NPC's definition names (usenpc's step).
void mount_vehicle_of_npc(int index);
