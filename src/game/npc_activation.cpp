// Using an NPC: its item, its facing, its one-time bit, its script, its
// vehicle and its text box, in that order.
#include <string>

#include "core/needs_game.h"
#include "core/tags.h"
#include "game/auto_tags.h"
#include "game/caterpillar.h"
#include "game/inventory.h"
#include "game/needs_menus.h"
#include "game/needs_savegame.h"
#include "game/needs_script.h"
#include "game/world_map.h"
#include "game/world_seams.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"

// Carries out the effects of using an NPC and afterwards undoes its turn toward the hero. usenpc
// leaves two things for the end of the conversation: the earlier direction held here, -1 when
// there is none to put back, and the NPC's index in textbox_speaker_npc. end_of_speaker_box
// consumes both once no box is showing.
int32_t textbox_speaker_old_dir = -1;

namespace {
constexpr int32_t kFacingFacePlayer = 1, kFacingDoNotFace = 2;
constexpr int kCauseScript = 2;
}  // namespace

// A script cause gets past suspend_use and leaves the NPC's direction alone.
bool usenpc(int cause, int index) {
  if (index < 0 || index >= kMaxNPCInstances) return false;
  NPCInst& n = npc[size_t(index)];
  if (n.suspend_use && cause != kCauseScript) return false;
  const NPCDef& def = *npc_def_of(n);
  if (def.words[npcd_item] > 0) {
    getitem(def.words[npcd_item] - 1, 1, 0);
    eval_item_tags();
  }
  textbox_speaker_old_dir = -1;
  if (def.words[npcd_facing] != kFacingDoNotFace && cause != kCauseScript) {
    textbox_speaker_old_dir = n.dir;
    // Two steps round the four directions, wrapped to 0-3: hero direction 3 gives 5 & 3 = 1.
    n.dir = (herodir(0) + 2) & 3;
  }
  if (def.words[npcd_usetag] > 0) set_tag_in_bits(onetime_bits, def.words[npcd_usetag], 1);
  if (def.words[npcd_script] > 0) {
    trigger_script(def.words[npcd_script], 2, true, "NPC",
                   "NPC ID " + std::to_string(std::abs(n.id) - 1) + " at " + std::to_string(n.x) + "," +
                       std::to_string(n.y),
                   mainFibreGroup, 0);
    trigger_script_arg(0, def.words[npcd_scriptarg], "arg");
    // Adding 1 before negating keeps index 0 distinct from 0: it passes -1.
    trigger_script_arg(1, -(index + 1), "npcref");
  }
  if (def.words[npcd_vehicle] > 0) mount_vehicle_of_npc(index);
  if (def.words[npcd_textbox] > 0) {
    textbox_speaker_npc = index;
    loadshowtextbox(def.words[npcd_textbox]);
  } else {
    // The one-time bit or tags changed above may make NPCs absent or present.
    watch_npc_visibility_tags();
  }
  update_menu_items();
  update_achievements_from_tags();
  return true;
}

bool player_use_npc(int index) { return usenpc(0, index); }

void restore_sayer_direction(int32_t index) {
  if (index < 0 || index >= kMaxNPCInstances) return;
  NPCInst& n = npc[size_t(index)];
  // With other facing values the NPC keeps its new direction.
  if (npc_def_of(n)->words[npcd_facing] == kFacingFacePlayer && textbox_speaker_old_dir >= 0)
    n.dir = textbox_speaker_old_dir;
  textbox_speaker_old_dir = -1;
}

void end_of_speaker_box() {
  if (textbox_speaker_npc < 0 || textbox_showing()) return;
  restore_sayer_direction(textbox_speaker_npc);
  // Later calls return at once until another NPC opens a box.
  textbox_speaker_npc = -1;
}
