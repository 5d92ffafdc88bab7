// NPC commands: finding, creating, moving, turning, animating, querying and
// changing the NPCs of the current map and the definitions they come from.
#include <algorithm>
#include <string>

#include "core/array_convert.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/xypair.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "game/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_wait.h"
#include "script/world_checks.h"

namespace {

// Script commands that find, move, create and change the NPCs of the current map, and the
// definitions in npcs that they come from. A handler reads its arguments with command_arg, mostly
// turns the first into an instance through npc_arg, and leaves its answer in command_result; when
// no NPC is named it usually returns without setting one. Scripts hold an instance as the negative
// number npc_reference makes. In an instance, id is the definition number + 1, 0 marks a free slot
// and a negative id a tag-disabled NPC. Positions are in pixels, 20 to a tile.
int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
// Slot 0 becomes -1 and slot 4 becomes -5, so a reference is always below 0 and slot 0 stays
// distinct from a plain 0.
int32_t npc_reference(int index) { return -(index + 1); }

// The instance an argument names, quietly; null when it names none.
NPCInst* npc_arg(int32_t value) {
  // A tag-disabled NPC has a negative id and still passes; an empty slot or an index outside the
  // table gives null.
  const int index = npcref_index(value, 0, 0);
  if (index < 0 || index >= kMaxNPCInstances || npc[size_t(index)].id == 0) return nullptr;
  return &npc[size_t(index)];
}
int index_of(const NPCInst* inst) { return int(inst - npc.data()); }

bool valid_pool(int32_t pool) { return bounds_check_arg(pool, 0, 1, "pool (local/global)", "", serrBound); }

void cmd_setnpcframe() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  // Frames are stored in animation ticks, so the argument is multiplied by wt_anim_ticks(): with 2
  // ticks a frame, frame 1 is stored as 2. The inner max keeps the upper bound from falling below
  // 0, which std::clamp does not allow.
  const int32_t most = script_special_slice_ticks(n->slice, n->dir);
  n->frame = std::clamp(mul_wrap(command_arg(1), wt_anim_ticks()), 0, std::max(0, most));
}

void cmd_usenpc() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  // The + 1 keeps a request for slot 0 different from 0. The NPC is not used here: the request is
  // left for other code and the script waits.
  npc_use_request = index_of(n) + 1;
  script_start_waiting(0, 0);
}

void cmd_npcx() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->x / 20;
}
void cmd_npcy() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->y / 20;
}

void cmd_walknpc() {
  NPCInst* n = npc_arg(command_arg(0));
  const int32_t dir = command_arg(1);
  if (!n || dir < 0 || dir > 3) return;
  n->dir = dir;
  // Tiles to pixels, wrapping rather than overflowing. Three tiles in direction 1 give xgo = -60;
  // ygo keeps what it had, as each direction sets one axis.
  const int32_t pixels = mul_wrap(command_arg(2), 20);
  if (dir == 0) n->ygo = pixels;
  if (dir == 1) n->xgo = neg_wrap(pixels);
  if (dir == 2) n->ygo = neg_wrap(pixels);
  if (dir == 3) n->xgo = pixels;
}

void cmd_setnpcdirection() {
  if (NPCInst* n = npc_arg(command_arg(0))) n->dir = direction_of(command_arg(1));
}

// Changes a definition rather than one instance: npc_def_from_arg turns the first argument into a
// pool and id, with pool -1 passed when the script gives none.
void cmd_alternpc() {
  const int32_t stat = command_arg(1), value = command_arg(2);
  const int32_t pool_arg = command_argc >= 4 ? command_arg(3) : -1;
  if (!bounds_check_arg(stat, 0, 18, "NPCstat: constant", "", serrBadOp)) return;
  int32_t id = 0, pool = 0;
  if (!npc_def_from_arg(command_arg(0), pool_arg, id, pool)) return;
  NPCDef& def = npcs[size_t(pool)][size_t(id)];
  if (stat == npcd_picture && (value < 0 || value > gen_word(30))) {
    lump_reloading.npcd.dirty = true;
    return;
  }
  // Each copy keeps the other half of its look, which a script may have set.
  if (stat == npcd_picture) change_npc_def_sprite(id, value, pool);
  if (stat == npcd_palette) change_npc_def_pal(id, value, pool);
  SetNPCD(def, stat, value);
  lump_reloading.npcd.dirty = true;
}

void place(NPCInst& n, int32_t x, int32_t y) {
  n.x = x;
  n.y = y;
  if (n.slice) update_walkabout_pos(n.slice, n.x, n.y, n.z);
}

void cmd_setnpcposition() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  int32_t x = command_arg(1), y = command_arg(2);
  // Cropped in whole tiles, hence the unit of 1, and turned into pixels afterwards; cmd_putnpc
  // crops pixels with a unit of 20.
  crop_map_position(x, y, 1);
  place(*n, mul_wrap(x, 20), mul_wrap(y, 20));
}

void cmd_npcdirection() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->dir;
}

// Pathing counts as walking even when no pixels are left to go on either axis.
bool npc_is_walking(const NPCInst& n) { return n.xgo != 0 || n.ygo != 0 || n.pathing_mode != 0; }

// The reverse of cmd_npciswalking: 1 when the NPC stands still.
void cmd_117() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = npc_is_walking(*n) ? 0 : 1;
}
void cmd_npciswalking() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = npc_is_walking(*n) ? 1 : 0;
}

void cmd_npcreference() {
  const int32_t id = command_arg(0), copy = command_arg(1);
  const bool include_disabled = command_arg(2) != 0;
  const int32_t pool = command_arg(3);
  if (!valid_pool(pool) || id < 0 || id > last_npc_def_index(pool)) return;
  int32_t found = 0;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (n.pool != pool) continue;
    // Definition 4 is stored as 5, or as -5 while disabled, so taking the absolute value lets the
    // disabled copies match too.
    const bool match = include_disabled ? abs_wrap(n.id) == id + 1 : n.id == id + 1;
    if (!match) continue;
    // copy counts from 0: copy 1 skips the first match and returns the second. A copy that is
    // never reached leaves command_result as it was.
    if (found++ == copy) {
      command_result = npc_reference(i);
      return;
    }
  }
}

// The enabled instances that test accepts: their count for copy -1, else a
// reference to the copy-th.
template <typename Test>
void nth_enabled(int32_t copy, Test test) {
  int32_t found = 0;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (n.id <= 0 || !test(n)) continue;
    // Tested before found is raised, so copy 0 is the first match. For copy -1 the loop runs to
    // the end to get the full count.
    if (copy != -1 && found == copy) {
      command_result = npc_reference(i);
      return;
    }
    ++found;
  }
  if (copy == -1) command_result = found;
}

void cmd_npcatspot() {
  const int32_t x = command_arg(0), y = command_arg(1);
  nth_enabled(command_arg(2), [&](const NPCInst& n) { return n.x / 20 == x && n.y / 20 == y; });
}

void cmd_npcatpixel() {
  const int64_t x = command_arg(0), y = command_arg(1);
  nth_enabled(command_arg(2), [&](const NPCInst& n) {
    // An NPC covers 20 pixels from its x and y, so x 40 takes 40..59. The 64-bit sum cannot
    // overflow near the top of the int32 range.
    return x >= n.x && x < int64_t(n.x) + 20 && y >= n.y && y < int64_t(n.y) + 20;
  });
}

void cmd_getnpcid() {
  command_result = -1;
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = abs_wrap(n->id) - 1;
}

void cmd_npccopycount() {
  const int32_t id = command_arg(0), pool = command_arg(1);
  if (!valid_pool(pool) || id < 0 || id > last_npc_def_index(pool)) return;
  for (const NPCInst& n : npc)
    if (n.pool == pool && n.id == id + 1) ++command_result;
}

void cmd_changenpcid() {
  const int32_t value = command_arg(0), new_id = command_arg(1);
  int32_t pool = command_argc >= 3 ? command_arg(2) : -1;
  int index = -1;
  // Without a pool argument the NPC keeps its own pool. With one, that pool is used both to
  // resolve the reference and to look up the new id.
  if (pool == -1) {
    index = npcref_index(value, 0, 0);
    if (index < 0 || npc[size_t(index)].id == 0) return;
    pool = npc[size_t(index)].pool;
  } else {
    if (!valid_pool(pool)) return;
    index = npcref_index(value, 0, pool);
    if (index < 0 || npc[size_t(index)].id == 0) return;
  }
  if (new_id < 0 || new_id > last_npc_def_index(pool)) {
    scripterr_filtered("change NPC ID: " + npc_pool_name(pool) + " NPC ID " + std::to_string(new_id) +
                           " doesn't exist",
                       serrBadOp);
    return;
  }
  NPCInst& n = npc[size_t(index)];
  // The id is stored positive even if the NPC was disabled. watch_npc_visibility_tags runs last,
  // once the new id and pool are in place.
  n.id = new_id + 1;
  n.pool = pool;
  const NPCDef& def = npcs[size_t(pool)][size_t(new_id)];
  if (n.slice) set_walkabout_sprite(n.slice, def.words[npcd_picture], def.words[npcd_palette]);
  watch_npc_visibility_tags();
}

void cmd_createnpc() {
  const int32_t id = command_arg(0), x_arg = command_arg(1), y_arg = command_arg(2);
  const int32_t pool = command_argc >= 5 ? command_arg(4) : 0;
  if (!valid_pool(pool) || id < 0 || id > last_npc_def_index(pool)) return;
  int slot = -1;
  for (int i = kMaxNPCInstances - 1; i >= 0 && slot < 0; --i)
    if (npc[size_t(i)].id == 0) slot = i;
  bool overwrite = false;
  if (slot < 0) {
    // With no slot at id 0, a tag-disabled NPC, whose id is negative, may be replaced; an enabled
    // one never is.
    for (int i = kMaxNPCInstances - 1; i >= 0 && slot < 0; --i)
      if (npc[size_t(i)].id < 1) slot = i;
    overwrite = slot >= 0;
  }
  const std::string text = "create NPC: trying to create NPC id " + std::to_string(id) + " at " +
                           xypair_str(XYPair{mul_wrap(x_arg, 20), mul_wrap(y_arg, 20)});
  if (slot < 0) {
    scripterr_filtered(text + "; failed: too many NPCs exist", serrBadOp);
    return;
  }
  NPCInst& n = npc[size_t(slot)];
  // Reported before clear_npc_inst, because the message needs the old id and position.
  if (overwrite)
    scripterr_filtered(text + "; warning: had to overwrite tag-disabled NPC id " +
                           std::to_string(abs_wrap(n.id) - 1) + " at " + xypair_str(XYPair{n.x, n.y}) +
                           ": too many NPCs exist",
                       serrWarn);
  clear_npc_inst(n);
  n.id = id + 1;
  n.pool = pool;
  int32_t x = x_arg, y = y_arg;
  crop_map_position(x, y, 1);
  n.x = mul_wrap(x, 20);
  n.y = mul_wrap(y, 20);
  n.dir = direction_of(command_arg(3));
  // create_npc_walkabout gets just the slot number, so id, pool, position and direction are filled
  // in first.
  n.slice = create_npc_walkabout(slot);
  if (n.slice) update_walkabout_pos(n.slice, n.x, n.y, n.z);
  update_npc_zones(slot);
  command_result = npc_reference(slot);
}

void cmd_destroynpc() {
  if (NPCInst* n = npc_arg(command_arg(0))) clear_npc_inst(*n);
}

void cmd_putnpc() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  int32_t x = command_arg(1), y = command_arg(2);
  crop_map_position(x, y, 20);
  place(*n, x, y);
}

void cmd_npcpixelx() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->x;
}
void cmd_npcpixely() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = n->y;
}

void cmd_readnpc() {
  const int32_t stat = command_arg(1);
  const int32_t pool_arg = command_argc >= 3 ? command_arg(2) : -1;
  if (!bounds_check_arg(stat, 0, 18, "NPCstat: constant", "", serrBadOp)) return;
  int32_t id = 0, pool = 0;
  if (!npc_def_from_arg(command_arg(0), pool_arg, id, pool)) return;
  const int32_t value = GetNPCD(npcs[size_t(pool)][size_t(id)], stat);
  // The script stat is held as a trigger value and has to be turned into a script id; the other
  // stats are returned as GetNPCD gives them.
  command_result = stat == npcd_script ? script_id_of_trigger(value, false) : value;
}

void cmd_npcframe() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = wt_anim_ticks_divmod(n->frame).quot;
}

void cmd_npcextra() {
  if (NPCInst* n = npc_arg(command_arg(0))) command_result = get_extra_ptr(n->extra, command_arg(1));
}
void cmd_setnpcextra() {
  if (NPCInst* n = npc_arg(command_arg(0))) set_int_array_elem(&n->extra, command_arg(1), command_arg(2));
}

void cmd_checknpcwall() {
  NPCInst* n = npc_arg(command_arg(0));
  if (!n) return;
  int32_t xgo = 0, ygo = 0;
  // Same signs as cmd_walknpc, for a step of one tile. Any other direction leaves both at 0, and
  // the check runs without a step.
  switch (command_arg(1)) {
    case 0: ygo = 20; break;
    case 1: xgo = -20; break;
    case 2: ygo = -20; break;
    case 3: xgo = 20; break;
    default: break;
  }
  command_result = check_wall(n->x / 20, n->y / 20, xgo, ygo, false, false) ? 1 : 0;
}

}  // namespace

// The handlers are private to this file, so they are reached through the numbers given here.
// Similar pairs differ in unit: 45 gives a tile, 140 a pixel.
void register_npc_commands() {
  register_command(26, cmd_setnpcframe);
  register_command(35, cmd_usenpc);
  register_command(45, cmd_npcx);
  register_command(46, cmd_npcy);
  register_command(52, cmd_walknpc);
  register_command(54, cmd_setnpcdirection);
  register_command(78, cmd_alternpc);
  register_command(88, cmd_setnpcposition);
  register_command(101, cmd_npcdirection);
  register_command(117, cmd_117);
  register_command(120, cmd_npcreference);
  register_command(121, cmd_npcatspot);
  register_command(122, cmd_getnpcid);
  register_command(123, cmd_npccopycount);
  register_command(124, cmd_changenpcid);
  register_command(125, cmd_createnpc);
  register_command(126, cmd_destroynpc);
  register_command(136, cmd_putnpc);
  register_command(140, cmd_npcpixelx);
  register_command(141, cmd_npcpixely);
  register_command(165, cmd_npcatpixel);
  register_command(177, cmd_npciswalking);
  register_command(182, cmd_readnpc);
  register_command(192, cmd_npcframe);
  register_command(193, cmd_npcextra);
  register_command(194, cmd_setnpcextra);
  register_command(259, cmd_checknpcwall);
}
