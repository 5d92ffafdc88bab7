// Three-way merges of the current map with what the editor saved: whatever
// the editor changed since the map was loaded (its backup) replaces the
// live state; everything else stays as the game left it.
#include <memory>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "debug/editor_link.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilemap.h"

namespace {

void merge_cells(TileMap& live, const TileMap& fresh, const TileMap& backup) {
  const size_t cells = size_t(live.wide) * size_t(live.high);
  if (live.data.size() < cells || fresh.data.size() < cells || backup.data.size() < cells) return;
  for (size_t i = 0; i < cells; ++i)
    if (fresh.data[i] != backup.data[i]) live.data[i] = fresh.data[i];
}

bool same_size(const TileMap& a, const TileMap& b) { return a.wide == b.wide && a.high == b.high; }

// The fields an instance lump stores.
bool same_stored_record(const NPCInst& a, const NPCInst& b) {
  return a.x == b.x && a.y == b.y && a.id == b.id && a.dir == b.dir && a.frame == b.frame &&
         a.pool == b.pool;
}

void copy_stored_record(const NPCInst& from, NPCInst& to) {
  to.x = from.x;
  to.y = from.y;
  to.id = from.id;
  to.dir = from.dir;
  to.frame = from.frame;
  to.pool = from.pool;
}

}  // namespace

void MergeTilemap(TileMap& live, const std::string& new_lump, const std::string& backup) {
  TileMap fresh, old;
  LoadTilemap(old, backup);
  LoadTilemap(fresh, new_lump);
  if (!same_size(old, fresh) || !same_size(fresh, live)) {
    debugerror("MergeTilemap: nonmatching map sizes!");
    return;
  }
  merge_cells(live, fresh, old);
}

void MergeTilemaps(std::vector<TileMap>& live, const std::string& new_lump,
                   const std::string& backup) {
  std::vector<TileMap> fresh, old;
  LoadTilemaps(old, backup);
  LoadTilemaps(fresh, new_lump);
  if (live.empty() || fresh.empty() || old.empty() || !same_size(old[0], fresh[0]) ||
      !same_size(fresh[0], live[0]) || fresh.size() != live.size() || old.size() < live.size()) {
    debugerror("MergeTilemap: nonmatching map sizes/num layers!");
    return;
  }
  for (size_t layer = 0; layer < live.size(); ++layer) {
    if (!same_size(live[layer], live[0])) continue;
    merge_cells(live[layer], fresh[layer], old[layer]);
  }
}

void merge_npc_instances(const std::string& new_lump, const std::string& backup) {
  auto fresh = std::make_unique<std::array<NPCInst, kMaxNPCInstances>>();
  auto old = std::make_unique<std::array<NPCInst, kMaxNPCInstances>>();
  loadnpcl(new_lump, *fresh);
  loadnpcl(backup, *old);
  for (size_t i = 0; i < npc.size(); ++i) {
    const NPCInst& now = (*fresh)[i];
    const NPCInst& then = (*old)[i];
    if (now.extra || then.extra) {
      // Extra data cannot be merged: the game's instance stays.
      showbug("reload npcl: extravec not implemented");
      continue;
    }
    if (same_stored_record(now, then)) continue;
    NPCInst& live = npc[i];
    // The editor emptied a slot the game has since filled with another NPC.
    if (now.id == 0 && live.id != then.id) continue;
    clear_npc_inst(live);
    copy_stored_record(now, live);
  }
  for (NPCInst& inst : *fresh) clear_npc_inst(inst);
  for (NPCInst& inst : *old) clear_npc_inst(inst);
}
