// What the game flow asks of the script interpreter (src/script), declared
// as the interpreter defines it: loading a game's scripts, triggering them
// into the main fibre group and running that group once per tick.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/typedarray.h"

struct ScriptFibre;
extern std::vector<ScriptFibre*> mainFibreGroup;

void trigger_script(int32_t id, int32_t numargs, bool double_trigger_check,
                    const std::string& trigger_type, const std::string& trigger_loc,
                    std::vector<ScriptFibre*>& fibre_group, int32_t priority);
void trigger_script_arg(int32_t argno, int32_t value, const char* argname);
// The current script is waiting in `waitforkey`.
bool current_script_waits_for_key();
// The trigger when it is not 0, else the default; a negative result is none.
int32_t trigger_or_default(int32_t trigger, int32_t default_trigger);
void start_queued_fibres(std::vector<ScriptFibre*>& fibre_group);
void execute_script_fibres(std::vector<ScriptFibre*>& fibre_group);
// Frees every fibre of mainFibreGroup.
void free_fibre_group();
void killallscripts();
// The script timers: one tick of counting (context 0 play, 2 under a menu
// that pauses play), and a fresh table for the next game.
bool dotimers(int context);
void reset_timers();

// The game's script names, archive and source-file list.
void load_script_names();
// Forgets the command names looked up in the last game's "commands.bin".
void clear_commandname_cache();
void load_qlp();
void read_srcfiles_txt();
// The script cache emptied; the script stack back to no script running.
void reset_script_state();
void reset_script_stack_state();
// The interpreter's operand stack freed (the exit routine).
void free_eval_stack();

// The script errors' threshold: reports at or below it are dropped; set by
// the command-line option "errlvl".
extern int32_t err_suppress_lvl;
// Script logging is on (the script log's switch).
extern bool script_logging;
// The trace commands also write to (or, with printonly, only to) the
// standard output; set by the command-line options "print" and "printonly".
extern bool trace_print_option;
extern bool trace_printonly_option;
// The extra-data resize of the script commands: with append, length zeros
// are added; otherwise the array becomes length zeros. -1 after a report.
int32_t bulk_resize_extra(TypedArray* holder, int32_t length, bool append);
struct Slice;
void scripterr(const std::string& message, int level, Slice* context_slice);
