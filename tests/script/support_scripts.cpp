/*
 * Runs test scripts along two routes. ScriptEnv points the engine's global folders at a temporary
 * directory, writes the script files there and steps the interpreter in this process; as that
 * state is global, it is reset both before and after use. The tool functions instead write a game
 * folder, run enginetool in a child process and collect its exit code, output and logs.
 */
#include "script/support_scripts.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "fixtures/game_data.h"
#include "gamedata/record_sizes.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/script_cache.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "storage/folders.h"
#include "support/script_state_hooks.h"
#include "support/test_files.h"

namespace {
void reset_all() {
  reset_script_state();
  reset_script_stack_state();
  reset_script_error_state();
  clear_script_names();
  std::fill(global_variables.begin(), global_variables.end(), 0);
  interpreter_active = false;
}
}  // namespace

// The old folders are saved before anything is overwritten. The new ones end in a slash because
// file names are appended directly, and the script files and name tables are written before
// load_script_names and interpreter_setup run.
ScriptEnv::ScriptEnv(const fixtures::ScriptSet& set) {
  saved_tmpdir_ = tmpdir;
  saved_workingdir_ = workingdir;
  reset_all();
  headless = true;
  tmpdir = dir.path() + "/";
  workingdir = dir.path() + "/game/";
  makedir(workingdir);
  makedir(script_temp_dir());
  for (const fixtures::Lump& lump : fixtures::qlp_lumps(set))
    fixtures::write_file_bytes(script_temp_dir() + lump.name, lump.data);
  fixtures::write_file_bytes(workingdir + "plotscr.lst", fixtures::plotscr_lst_bytes(set));
  fixtures::write_file_bytes(workingdir + "lookup1.bin", fixtures::lookup1_bin_bytes(set, getbinsize(14)));
  load_script_names();
  interpreter_setup();
}

ScriptEnv::~ScriptEnv() {
  reset_all();
  tmpdir = saved_tmpdir_;
  workingdir = saved_workingdir_;
}

void ScriptEnv::add(const fixtures::ScriptSource& script) {
  fixtures::write_file_bytes(script_temp_dir() + std::to_string(script.id) + ".qlz",
                             fixtures::script_file_bytes(script));
}

void ScriptEnv::tick() {
  start_queued_fibres(mainFibreGroup);
  execute_script_fibres(mainFibreGroup);
}

bool ScriptEnv::idle() const { return mainFibreGroup.empty() && nowscript < 0; }

// The arguments go in after the trigger, which is told their count, and before the first tick can
// start the script. A result equal to max_ticks can also mean the script ended on that very tick;
// idle() tells the two apart.
int32_t ScriptEnv::run(int32_t id, const std::vector<int32_t>& args, int32_t max_ticks) {
  trigger_script(id, int32_t(args.size()), false, "test", "", mainFibreGroup, 0);
  for (size_t i = 0; i < args.size(); ++i) trigger_script_arg(int32_t(i), args[i], "arg");
  int32_t ticks = 0;
  while (!idle() && ticks < max_ticks) {
    tick();
    ticks++;
  }
  return ticks;
}

ScriptRun run_script_tool(const fixtures::TempDir& dir, const fixtures::ScriptSet& set, int32_t id,
                          const std::vector<int32_t>& args, const std::string& subcommand) {
  fixtures::GameData game = fixtures::current_game_data();
  fixtures::add_scripts(game, set);
  const std::string folder = dir.at("demo.rpgdir");
  fixtures::write_game_rpgdir(folder, game);
  return run_script_tool_on_folder(dir, folder, id, args, subcommand);
}

ScriptRun run_script_tool_on_folder(const fixtures::TempDir& dir, const std::string& folder, int32_t id,
                                    const std::vector<int32_t>& args, const std::string& subcommand) {
  // Running inside dir makes the relative g_debug.txt land where it is read below, and stderr goes
  // to its own file to stay out of the compared output.
  std::string command = "cd '" + dir.path() + "' && '" + std::string(std::getenv("ENGINETOOL")) + "' " +
                        subcommand + " '" + folder + "' " + std::to_string(id);
  for (int32_t a : args) command += " " + std::to_string(a);
  command += " </dev/null 2>'" + dir.at("stderr.txt") + "'";
  const CommandRun r = run_command(command);
  ScriptRun out;
  out.exit_code = r.exit_code;
  out.out = r.out;
  out.err = fixtures::read_file_bytes(dir.at("stderr.txt"));
  out.log = fixtures::read_file_bytes(dir.at("g_debug.txt"));
  return out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The "=" in the key keeps global 1 from matching "global 10=". From "global 1=150" the number is
// read up to the line's end, giving 150.
int32_t global_of(const ScriptRun& r, int32_t g) {
  const std::string key = "global " + std::to_string(g) + "=";
  const size_t at = r.out.find(key);
  return at == std::string::npos ? 0 : std::stoi(r.out.substr(at + key.size()));
}
