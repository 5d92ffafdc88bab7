// Reading NPC definition files and the global definitions.
//
// The files come from games: the record count is what the file holds, and a
// record size that cannot be divided by (a damaged "binsize.bin") counts as
// no records rather than a division by zero.
#include "gamedata/maps/npc_defs.h"

#include "core/errors.h"
#include "core/paths.h"
#include "gamedata/maps/npc_graphics.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"

std::array<NPCDefPool, 2> npcs;

namespace {

constexpr int kNPCDefKind = 9;   // the record-size kind of NPC definitions

// A stored speed of 3 stands for 10, which older formats could not hold.
constexpr int32_t kStoredFastSpeed = 3;
constexpr int32_t kFastSpeed = 10;

void read_definitions(int fnum, NPCDefPool& pool) {
  uint8_t bytes[2 * kNPCDefWords];
  int64_t pos = kNPCDefHeaderBytes + 1;   // file positions count from 1
  for (NPCDef& def : pool) {
    const int64_t got = file_read(fnum, pos, bytes, sizeof bytes);
    pos += sizeof bytes;
    for (int w = 0; w < kNPCDefWords; ++w) {
      def.words[w] = 2 * w + 1 < got
                         ? static_cast<int16_t>(bytes[2 * w] | (bytes[2 * w + 1] << 8))
                         : 0;
    }
    if (def.words[npcd_speed] == kStoredFastSpeed) def.words[npcd_speed] = kFastSpeed;
  }
}

}  // namespace

void loadnpcd(const std::string& filename, NPCDefPool& pool, bool show_errors) {
  int fnum = 0;
  int64_t length = 0;
  int64_t count = 0;
  const bool opened = OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) == FILE_OK;
  if (opened) {
    const int32_t record_size = getbinsize(kNPCDefKind);
    length = file_length(fnum);
    if (record_size > 0) count = (length - kNPCDefHeaderBytes) / record_size;
    if (count > 0) {
      pool.assign(static_cast<size_t>(count), NPCDef{});
      if (record_size / 2 == kNPCDefWords) {
        read_definitions(fnum, pool);
      } else {
        debug_at_level(errShowBug, "LOADNPCD: maxNPCDataField not updated");
      }
    }
    lazyclose(fnum);
  }
  if (count <= 0) {
    pool.assign(1, NPCDef{});
    if (show_errors) {
      showerror_at("NPC data is corrupt or missing, " + trimpath(filename) + " is length " +
                       std::to_string(length),
                   false, false);
    }
  }
}

std::string global_npcs_filename(int pool) {
  return add_trailing_slash(workingdir) + "globalnpcs" + std::to_string(pool) + ".n";
}

void load_global_npcs() {
  const std::string filename = global_npcs_filename(1);
  lump_reload_global_npcs.dirty = false;
  lump_reload_global_npcs.changed = false;
  lump_reload_global_npcs.hash = real_isfile(filename) ? file_hash_of(filename) : 0;
  loadnpcd(filename, npcs[1], false);
  watch_npc_visibility_tags();
  reset_npc_graphics();
}

int32_t GetNPCD(const NPCDef& definition, int field) {
  if (field < 0 || field >= kNPCDefWords) {
    showbug("GetNPCD: " + std::to_string(field) + " is an invalid integer offset");
    return 0;
  }
  return definition.words[field];
}
