// Running assembled scripts in a test: in this process, with the scripts
// where the script cache looks for them, or through "enginetool script-run"
// on a game folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"

// The scripts of set unpacked into a fresh temporary folder, the name
// tables in a working folder, every script state reset. Undone when the
// object goes.
class ScriptEnv {
 public:
  explicit ScriptEnv(const fixtures::ScriptSet& set = {});
  ~ScriptEnv();
  ScriptEnv(const ScriptEnv&) = delete;
  ScriptEnv& operator=(const ScriptEnv&) = delete;
  // Writes one more script file.
  void add(const fixtures::ScriptSource& script);
  // Triggers id with args and steps ticks until no fibre is left or
  // max_ticks have passed; the number of ticks stepped.
  int32_t run(int32_t id, const std::vector<int32_t>& args = {}, int32_t max_ticks = 10000);
  // One tick: queued fibres start, then the scripts step.
  void tick();
  bool idle() const;

  fixtures::TempDir dir{"qnd_script"};

 private:
  std::string saved_tmpdir_, saved_workingdir_;
};

struct ScriptRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::string log;
};
// Writes a game folder holding set's scripts into dir and runs
// "enginetool script-run" (or subcommand, which takes the same arguments)
// on it with id and args.
ScriptRun run_script_tool(const fixtures::TempDir& dir, const fixtures::ScriptSet& set, int32_t id,
                          const std::vector<int32_t>& args = {},
                          const std::string& subcommand = "script-run");
// The same on a game folder already written.
ScriptRun run_script_tool_on_folder(const fixtures::TempDir& dir, const std::string& folder, int32_t id,
                                    const std::vector<int32_t>& args = {},
                                    const std::string& subcommand = "script-run");

// Whether text holds part.
bool has(const std::string& text, const std::string& part);
// The value that "enginetool script-run" printed as "global G=", 0 when it
// printed none (globals that are 0 are not printed).
int32_t global_of(const ScriptRun& r, int32_t g);
