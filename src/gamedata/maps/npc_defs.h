// NPC definitions: what an NPC looks like and does. Two pools are loaded:
// pool 0 the current map's own definitions (its "n" lump), pool 1 the
// game's global definitions ("globalnpcs1.n"), shared by every map.
//
// Definition file: a 7-byte header, then records of getbinsize(9) bytes (38
// now: 19 signed 16-bit little-endian words), definition 0 first.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kNPCDefWords = 19;
constexpr int64_t kNPCDefHeaderBytes = 7;

// Word numbers that loading and the map code rely on. The value sets of the
// movement, push and activation types and words 15-18 belong to map play.
enum NPCDefWord : int {
  npcd_picture = 0,       // walkabout sprite set
  npcd_palette = 1,
  npcd_movetype = 2,
  npcd_speed = 3,         // pixels per tick; stored as 3 when it is 10
  npcd_textbox = 4,       // 0 none
  npcd_facing = 5,        // 2: does not turn when used
  npcd_item = 6,          // item id + 1, 0 none
  npcd_pushable = 7,
  npcd_activation = 8,
  npcd_tag1 = 9,
  npcd_tag2 = 10,
  npcd_usetag = 11,       // one-time-use bit when greater than 0
  npcd_script = 12,
  npcd_scriptarg = 13,
  npcd_vehicle = 14,      // vehicle id + 1, 0 none
};

struct NPCDef {
  std::array<int32_t, kNPCDefWords> words{};
  // A new definition: palette -1 (the default one), speed 4, the rest 0.
  NPCDef() {
    words[npcd_palette] = -1;
    words[npcd_speed] = 4;
  }
};

using NPCDefPool = std::vector<NPCDef>;

// Pool 0 (local) and pool 1 (global).
extern std::array<NPCDefPool, 2> npcs;

// Fills pool from a definition file. A missing file, or one without a whole
// record, leaves one new definition (with show_errors, an error screen
// says so); a record size other than 19 words gives new definitions and a
// level-8 report.
void loadnpcd(const std::string& filename, NPCDefPool& pool, bool show_errors);
// add_trailing_slash(workingdir) + "globalnpcs" + pool + ".n".
std::string global_npcs_filename(int pool);
// Pool 1 from its file (silently a single new definition when missing),
// then the NPCs' presence and sprites are brought up to date.
void load_global_npcs();
// Word field of the definition; a field outside 0-18 is a reported bug and
// gives 0.
int32_t GetNPCD(const NPCDef& definition, int field);
