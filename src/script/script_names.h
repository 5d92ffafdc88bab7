// Names of scripts, triggers and built-in commands, and the source-file
// table of the compiled scripts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptNameEntry {
  int32_t id = 0;
  std::string name;
};
struct TriggerEntry {
  int32_t id = 0;     // script number, 0 = none of that name
  std::string name;
  int32_t extra = 1;
};
extern std::vector<ScriptNameEntry> script_names;
extern std::vector<TriggerEntry> lookup1_bin_cache;

// "plotscr.lst" and "lookup1.bin" of the game folder.
void load_script_names();
// Trigger ids 16384 and up give their script's number.
int32_t script_id_of_trigger(int32_t id, bool warn);
// "[none]", the script's name, or "[id N]".
std::string scriptname(int32_t id);
// The name of a built-in command id.
std::string commandname(int32_t id);
// Forgets cached command names (a new game, tests).
void clear_commandname_cache();

struct SourceFileEntry {
  std::string filename;
  std::string lumpname;
  int32_t offset = -1;
  int32_t length = -1;
};
extern std::vector<SourceFileEntry> script_source_files;
void read_srcfiles_txt();
