// The instance table, clearing slots, and reading the binary location file.
//
// Location files come from games: words the file does not hold read as 0,
// and a pool value outside the two pools empties its slot.
#include "gamedata/maps/npc_instances.h"

#include <algorithm>
#include <new>

#include "core/debuglog.h"
#include "core/needs_slices.h"
#include "storage/filelayer.h"

std::array<NPCInst, kMaxNPCInstances> npc;

NPCInst::~NPCInst() {
  array_free(&extra);
  array_free(&zones);
}

void clear_npc_inst(NPCInst& inst) {
  array_free(&inst.extra);
  array_free(&inst.zones);
  if (inst.slice) DeleteSlice(&inst.slice);
  inst.slice = nullptr;
  inst.~NPCInst();
  new (&inst) NPCInst();
}

namespace {

constexpr int32_t kTilePixels = 20;

// The six arrays of the location file, in their stored order.
enum LocationArray { loc_x, loc_y, loc_id, loc_dir, loc_frame, loc_pool, kLocationArrays };

void read_location_arrays(int fnum, uint16_t (&words)[kLocationArrays][kMaxNPCInstances]) {
  uint8_t bytes[2 * kMaxNPCInstances];
  for (int a = 0; a < kLocationArrays; ++a) {
    const int64_t pos = kNPCLocationHeaderBytes + 1 + int64_t{a} * sizeof bytes;
    const int64_t got = file_read(fnum, pos, bytes, sizeof bytes);
    for (int i = 0; i < kMaxNPCInstances; ++i) {
      words[a][i] =
          2 * i + 1 < got ? static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)) : 0;
    }
  }
}

}  // namespace

void loadnpcl(const std::string& filename, NPCTable npcs) {
  int fnum = 0;
  const bool opened = OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) == FILE_OK;
  for (NPCInst& inst : npcs) clear_npc_inst(inst);
  if (!opened) {
    debug("loadnpcl: couldn't open " + filename);
    return;
  }
  uint16_t words[kLocationArrays][kMaxNPCInstances];
  read_location_arrays(fnum, words);
  lazyclose(fnum);
  const size_t slots = std::min<size_t>(npcs.size(), kMaxNPCInstances);
  for (size_t i = 0; i < slots; ++i) {
    NPCInst& inst = npcs[i];
    inst.x = static_cast<int16_t>(words[loc_x][i]) * kTilePixels;
    inst.y = (static_cast<int16_t>(words[loc_y][i]) - 1) * kTilePixels;
    inst.id = static_cast<int16_t>(words[loc_id][i]);
    inst.dir = static_cast<int16_t>(words[loc_dir][i]);
    inst.frame = static_cast<int16_t>(words[loc_frame][i]);
    const uint16_t pool = words[loc_pool][i];
    if (pool <= 1) {
      inst.pool = pool;
    } else {
      debug("Invalid pool_id " + std::to_string(pool) + " for NPC instance " + std::to_string(i) +
            " in npc location file " + filename);
      inst.id = 0;
      inst.pool = 0;
    }
  }
}
