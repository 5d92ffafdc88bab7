/*
 * Builds the text that describes a placed NPC and its definition. Values are wrapped in backticks
 * as the text is put together, and a last step turns the ticks into colour markup. The instance
 * description works out the definition number from the stored id and includes the definition's own
 * description, which can also be asked for alone. Indexes and table values are checked before use,
 * so bad data gives a message or a raw number.
 */
#include "debug/npc_info.h"

#include <algorithm>
#include <cstdlib>

#include "core/array_convert.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"   // onoff_caption
#include "core/textcodes.h"
#include "core/typedarray.h"
#include "core/xypair.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gfx/colormatch.h"
#include "gfx/text.h"
#include "script/handles.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/sprite_slice.h"

namespace {

constexpr int kUISelected = 3;

const char* const kMoveTypes[] = {
    "Stand Still", "Wander", "Pace", "Right Turns", "Left Turns", "Random Turns",
    "Chase You (Meandering)", "Avoid You (Meandering)", "Walk In Place", "Chase You (Direct)",
    "Avoid You (Direct)", "Follow walls (Right)", "Follow walls (Left)",
    "Follow walls (R) stop for others", "Follow walls (L) stop for others", "Chase You (Pathfinding)"};
const char* const kPushTypes[] = {"Off", "Full", "Vertical", "Horizontal",
                                  "Up only", "Right Only", "Down Only", "Left Only"};
const char* const kActivations[] = {"Use", "Touch", "Step On"};
const char* const kFacings[] = {"Change Direction", "Face Player", "Do Not Face Player"};

// Broken game data can hold any value: it is shown rather than indexed.
template <size_t N>
std::string table_name(const char* const (&table)[N], int32_t value) {
  if (value >= 0 && size_t(value) < N) return table[value];
  return "Invalid " + std::to_string(value);
}

std::string q(const std::string& text) { return "`" + text + "`"; }
std::string q(int64_t n) { return q(std::to_string(n)); }
// The flags passed here switch something off or say "not", so -1 reads as NO: suspend_move at -1
// gives "AI: NO". Any other value reads as YES.
std::string yes_no(int32_t flag) { return flag == -1 ? "NO" : "YES"; }

// A colour index outside the loaded UI colours falls back to 0.
int ui_colour(int k) { return k >= 0 && size_t(k) < uilook.size() ? uilook[size_t(k)] : 0; }
std::string heading(const std::string& text) { return fgcol_text(text, ui_colour(kUISelected)); }
std::string markup(const std::string& text) {
  return ticks_to_key_markup(text, nearest_master_color(160, 210, 160));
}

}  // namespace

std::string describe_npc_def(int32_t definition, int32_t pool) {
  if (pool < 0 || size_t(pool) >= npcs.size() || definition < 0 ||
      size_t(definition) >= npcs[size_t(pool)].size())
    return "NPC Type ID invalid (not loaded)!";
  const NPCDef& d = npcs[size_t(pool)][size_t(definition)];
  std::string text = heading("NPC Type: ") + "Pic " + q(GetNPCD(d, npcd_picture)) + " Pal " +
                     q(GetNPCD(d, npcd_palette)) + " Speed " + q(GetNPCD(d, npcd_speed)) +
                     " MOVETYPE: " + q(table_name(kMoveTypes, GetNPCD(d, npcd_movetype))) +
                     ", ACTIVATION: " + q(table_name(kActivations, GetNPCD(d, npcd_activation))) +
                     ", FACE: " + q(table_name(kFacings, GetNPCD(d, npcd_facing))) +
                     ", PUSH: " + q(table_name(kPushTypes, GetNPCD(d, npcd_pushable)));
  std::string appear;
  for (int field : {int(npcd_tag1), int(npcd_tag2)}) {
    // The tag's number is shown without its sign, while onoff_caption gets the signed value.
    // Widening to 64 bits first keeps the absolute value of the lowest 32-bit number in range. Tag
    // 0 adds nothing.
    const int32_t tag = GetNPCD(d, field);
    if (tag != 0) appear += " tag " + q(std::to_string(std::abs(int64_t{tag})) + "=" + onoff_caption(tag));
  }
  const int32_t onetime = GetNPCD(d, npcd_usetag);
  if (onetime != 0) appear += " Onetime-use flag " + q(onetime);
  if (!appear.empty()) text += " APPEAR:" + appear;
  return markup(text);
}

std::string describe_npc_info(int32_t index) {
  if (index < 0 || index >= kMaxNPCInstances) return "";
  const NPCInst& n = npc[size_t(index)];
  // The id is the definition number plus one, negative when the NPC is disabled: -4 means
  // definition 3, disabled. An id of 0 gives definition -1, which describe_npc_def reports as
  // invalid.
  const int64_t id = n.id;
  const int32_t definition = int32_t(std::abs(id) - 1);
  int copy = 0;
  // The copy number counts earlier entries with the same positive id and pool. Disabled entries
  // hold negative ids and are not counted, so an NPC's copy number drops when an earlier one is
  // disabled.
  for (int i = 0; i < index; ++i)
    if (npc[size_t(i)].id == std::abs(id) && npc[size_t(i)].pool == n.pool) ++copy;

  std::string text = npc_pool_name(n.pool) + " ID " + q(definition);
  text += n.id < 0 ? std::string(" (DISABLED)") : " copy " + q(copy);
  // The reference is the index counted down from -1: index 0 gives -1 and index 7 gives -8.
  text += " npcref " + q(-1 - int64_t{index}) + "\n";
  text += describe_npc_def(definition, n.pool) + "\n";

  static const char kDirs[] = {'N', 'E', 'S', 'W'};
  const std::string dir = n.dir >= 0 && n.dir <= 3 ? std::string(1, kDirs[n.dir]) : std::to_string(n.dir);
  // The tile comes from whole-number division by 20, so a position of 45,60 is tile 2,3.
  text += heading("NPC Inst: ") + "At " + q(xypair_str(XYPair{n.x, n.y})) + " Z " + q(n.z) + " tile " +
          q(std::to_string(n.x / 20) + "," + std::to_string(n.y / 20)) + " dir " + q(dir);
  if (n.slice) {
    // The frame is added only when the lookup finds a slice that really is a sprite.
    Slice* sprite = LookupSlice(SL_SPRITE, n.slice);
    if (sprite && sprite->SliceType == slSprite) {
      if (SpriteSliceData* dat = GetSpriteSliceData(sprite)) text += " frame " + q(dat->frame);
    }
  }

  // Without an extra array the length is taken as 3. At most ten values are printed, so a length
  // of 12 shows ten and then " ...".
  const int length = n.extra ? array_length(n.extra) : 3;
  text += "\nExtra (len " + std::to_string(length) + ") `[";
  for (int i = 0; i < std::min(length, 10); ++i) {
    if (i) text += ", ";
    text += std::to_string(get_extra_ptr(n.extra, i));
  }
  if (length > 10) text += " ...";
  text += "]`";

  text += "\nAI: " + q(yes_no(n.suspend_move)) + " Usable: " + q(yes_no(n.suspend_use)) +
          " Walls: " + q(yes_no(n.ignore_walls)) + " Obstruction: " + q(yes_no(n.not_obstruction));

  text += "\nXYgo: " + q(xypair_str(XYPair{n.xgo, n.ygo})) + " Pathing: ";
  // Mode 0 prints no pathing details. Modes 1 and 2 name their target, and any other value adds
  // only the counters.
  if (n.pathing_mode == 0) {
    text += q("N/A");
  } else {
    if (n.pathing_mode == 1)
      text += "to NPC " + q(n.target_npc) + " stop when reached: " + q(n.stop_beside ? "YES" : "NO");
    else if (n.pathing_mode == 2)
      text += "to " + q(xypair_str(XYPair{n.dest_x, n.dest_y}));
    text += "\nCooldown: " + q(n.path_wait) + " Stillticks: " + q(n.still_ticks) +
            ", Stops after: " + q(n.stop_after_still_ticks);
  }
  return markup(text);
}
