// Triggered script starts: each trigger becomes a ScriptFibre, queued in
// mainFibreGroup outside the interpreter and started once per tick, or
// started at once when a running script's command fires it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptInst;

constexpr int32_t max_trigger_args = 32;

struct ScriptFibre {
  int32_t id = 0;
  ScriptInst* root = nullptr;
  std::string trigger_type;
  std::string trigger_loc;
  bool double_trigger_check = false;
  int32_t priority = 0;
  std::string log_line;
  int32_t argc = 0;
  int32_t args[max_trigger_args] = {};
};

// Sorted by ascending priority; equal priorities keep their trigger order.
extern std::vector<ScriptFibre*> mainFibreGroup;
extern ScriptFibre* last_queued_script;
// 1 started or queued, 2 no script, 3 refused as a double trigger, 0 failed.
extern int32_t last_trigger_status;
// Script logging (the script log itself belongs to the profiler).
extern bool script_logging;

void trigger_script(int32_t id, int32_t numargs, bool double_trigger_check,
                    const std::string& trigger_type, const std::string& trigger_loc,
                    std::vector<ScriptFibre*>& fibre_group, int32_t priority = 0);
void trigger_script_arg(int32_t argno, int32_t value, const char* argname = nullptr);
int32_t trigger_or_default(int32_t trigger, int32_t default_trigger);
void start_queued_fibres(std::vector<ScriptFibre*>& fibre_group);
void delete_fibre(ScriptFibre* fibre);
// Frees every fibre of mainFibreGroup.
void free_fibre_group();
