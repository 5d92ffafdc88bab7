#include "script/script_wait.h"

#include <string>

#include "core/errors.h"
#include "core/needs_script.h"
#include "script/script_errors.h"
#include "script/script_stack.h"

void script_start_waiting(int32_t waitarg, int32_t waitarg2) {
  if (!interpreter_active || !curvm.frame || !curvm.inst) {
    scripterr_filtered("SCRIPT_START_WAITING: called outside interpreter", serrBug);
    return;
  }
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
  curvm.inst->waiting = 0;
}

void check_script_wait() {
  ScriptInst* inst = curvm.inst;
  if (!inst || inst->waiting == 0) return;
  const int32_t command = inst->curkind == tyFunction ? inst->curvalue : -1;
  switch (command) {
    case 1:  // wait
      inst->waitarg--;
      if (inst->waitarg <= 0) script_stop_waiting(0);
      break;
    default:
      showerror_at("illegal wait substate " + std::to_string(command), false, false);
      script_stop_waiting(0);
      break;
  }
}
