/*
 * Keeps the current script inside a command until a condition holds. script_start_waiting, called
 * while a command is being handled, stores two arguments in the script instance and moves its
 * frame from stdone to stwait. check_script_wait then picks a test by the command's number, and
 * once that passes, script_stop_waiting puts the frame back to stdone and hands over the command's
 * result. These three work on the instance and frame in curvm, so a check concerns the current
 * script alone.
 */
#include "script/script_wait.h"

#include <string>

#include "backends/keyqueries.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/game_state.h"
#include "game/world_seams.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "script/script_keys.h"
#include "script/script_stack.h"
#include "slices/slice_motion.h"
#include "slices/types/sprite_slice.h"

namespace {

bool camera_busy() { return gen[45] == 2 || gen[45] == 3; }

bool all_still() {
  for (int32_t rank = 0; rank < 4; ++rank)
    if (hero_walker_busy(rank)) return false;
  const bool npcs_suspended = readbit(gen, 44, 0) != 0;
  for (const NPCInst& n : npc) {
    if (n.id <= 0) continue;
    // A half-made step counts only while npcs_suspended is set. Otherwise a wandering NPC doesn't
    // hold up the wait, though one with a pathing mode does.
    if (npcs_suspended && (n.xgo != 0 || n.ygo != 0)) return false;
    if (n.pathing_mode != 0) return false;
  }
  return !camera_busy();
}

// The wait of waitforkey and waitforscancode; -1 waits for any key.
void check_key_wait(int32_t key) {
  // With a textbox that the mouse can advance, a click ends the wait with 0 before the keys are
  // looked at. Without a click the keys are still tested below.
  if (script_textbox_showing() && script_mouse_advances_textbox()) {
    const MouseInfo* mouse = readmousestate();
    if (mouse && (mouse->clicks & 1)) {
      script_stop_waiting(0);
      return;
    }
  } else {
    keep_virtual_gamepad_for_keys();
  }
  const bool alt = keyval(56) >= 2;
  if (key == -1) {
    int32_t k = any_key_scancode(true, mouse_buttons_are_keys(), 2);
    // Key 56 takes precedence over another key found at the same time, so the result is then 56.
    if (alt) k = 56;
    if (k != 0) script_stop_waiting(k);
    return;
  }
  // A particular key ends the wait with 0, unlike -1, which gives the number of the key found. Key
  // 56 also satisfies -7 and -9.
  if (script_keyval(key) >= 2 || ((key == -7 || key == -9) && alt)) script_stop_waiting(0);
}

}  // namespace

// Indexes herow without testing rank, so the caller must keep it in 0 to 3.
bool hero_walker_busy(int32_t rank) {
  const HeroWalker& w = herow[size_t(rank)];
  return w.xgo != 0 || w.ygo != 0 || hero_is_pathing(rank);
}

void script_start_waiting(int32_t waitarg, int32_t waitarg2) {
  if (!interpreter_active || !curvm.frame || !curvm.inst) {
    scripterr_filtered("SCRIPT_START_WAITING: called outside interpreter", serrBug);
    return;
  }
  // A second call within the same command finds stwait here and is refused, which leaves the first
  // wait's arguments in place.
  if (curvm.frame->state != stdone) {
    scripterr_filtered("SCRIPT_START_WAITING: called outside command handler", serrBug);
    return;
  }
  curvm.inst->waiting = 1;
  curvm.inst->waitarg = waitarg;
  curvm.inst->waitarg2 = waitarg2;
  curvm.frame->state = stwait;
}

void script_stop_waiting(int32_t result) {
  if (!curvm.inst || !curvm.frame || curvm.inst->waiting == 0) {
    scripterr_filtered("SCRIPT_STOP_WAITING: script isn't waiting", serrBug);
    return;
  }
  if (curvm.frame->state == stwait) {
    curvm.frame->state = stdone;
    command_result = result;
  } else {
    showerror_at("script_stop_waiting: unexpected scrat().state = " +
                     std::to_string(curvm.frame->state),
                 false, false);
  }
  // Cleared even after an unexpected state, so that the same wait isn't checked and reported
  // again.
  curvm.inst->waiting = 0;
}

bool current_script_waits_for_key() {
  const ScriptInst* inst = curvm.inst;
  return inst && inst->waiting != 0 && inst->curkind == tyFunction && inst->curvalue == 9;
}

void check_script_wait() {
  ScriptInst* inst = curvm.inst;
  if (!inst || inst->waiting == 0) return;
  const int32_t command = inst->curkind == tyFunction ? inst->curvalue : -1;
  switch (command) {
    case 1:  // wait
      // Counts down before testing: a waitarg of 3 ends at the third check, 0 or less at the
      // first.
      inst->waitarg--;
      if (inst->waitarg <= 0) script_stop_waiting(0);
      break;
    case 2:  // waitforall
      if (all_still()) script_stop_waiting(0);
      break;
    case 3:  // waitforhero
      if (inst->waitarg < 0 || inst->waitarg >= 4) {
        showerror_at("waiting for nonexistant hero " + std::to_string(inst->waitarg), false, false);
        script_stop_waiting(0);
      } else if (!hero_walker_busy(inst->waitarg)) {
        script_stop_waiting(0);
      }
      break;
    case 4: {  // waitfornpc
      const int index = npcref_index(inst->waitarg);
      // The negative index must be caught before npc is indexed. A current map other than waitarg2
      // ends the wait too.
      if (index < 0 || current_map_number() != inst->waitarg2) {
        script_stop_waiting(0);
        break;
      }
      const NPCInst& n = npc[size_t(index)];
      if (n.xgo == 0 && n.ygo == 0 && n.pathing_mode == 0) script_stop_waiting(0);
      break;
    }
    case 9:    // waitforkey
    case 244:  // waitforscancode
      check_key_wait(inst->waitarg);
      break;
    case 16:  // fightformation: the battle was fought after the script's step
      script_stop_waiting(gam.last_battle_result);
      break;
    case 15:  // usedoor
    case 35:  // usenpc
    case 61:  // teleporttomap
    case 76:  // fadescreenin
      script_stop_waiting(0);
      break;
    case 42:  // waitforcamera
      if (!camera_busy()) script_stop_waiting(0);
      break;
    case 508: {  // wait for slice: until it stops moving or is gone
      // Level 2: a deleted slice ends the wait quietly; a handle that was
      // never a slice is worth a warning.
      Slice* slice = get_handle_slice_quick(inst->waitarg, 2);
      if (!slice || !SliceIsMoving(slice)) script_stop_waiting(0);
      break;
    }
    case 575: {  // wait for dissolve
      Slice* slice = get_handle_slice_quick(inst->waitarg, 2);
      if (!slice || !SpriteSliceIsDissolving(slice)) script_stop_waiting(0);
      break;
    }
    case 59:  // waitfortextbox
      if (!script_textbox_showing()) {
        script_stop_waiting(0);
      } else if (readbit(gen, 44, 7)) {
        scripterr_filtered("waitfortextbox skipped because suspendboxadvance was used", serrInfo);
        script_stop_waiting(0);
      }
      break;
    default:
      showerror_at("illegal wait substate " + std::to_string(command), false, false);
      // Lets the script go on instead of raising the same error at the next check. A kind other
      // than tyFunction also ends up here, as command -1.
      script_stop_waiting(0);
      break;
  }
}
