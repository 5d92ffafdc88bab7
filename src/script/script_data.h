// One loaded compiled script, and the readers of the compiled-script files:
// the archive's header lump, a script's own header and code, its strings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Node kinds of the code tree.
enum ScriptNodeKind : int32_t {
  tyNumber = 1,
  tyFlow = 2,
  tyGlobal = 3,
  tyLocal = 4,
  tyMath = 5,
  tyFunction = 6,
  tyScript = 7,
  tyNonlocal = 8,
};

// Flow operator ids.
enum ScriptFlowId : int32_t {
  flowdo = 0, flowbegin = 1, flowend = 2, flowreturn = 3, flowif = 4, flowthen = 5,
  flowelse = 6, flowfor = 7, flowwhile = 10, flowbreak = 11, flowcontinue = 12,
  flowexit = 13, flowexitreturn = 14, flowswitch = 15, flowcase = 16,
};

constexpr int32_t max_script_locals = 256;
constexpr int32_t unknown_arg_count = 999;
constexpr int32_t max_nesting_depth = 4;

constexpr uint8_t straight_height_mask = 63;
constexpr uint8_t straight_checked = 128;
constexpr uint8_t straight_calls = 64;

// One step of a straight subtree in its flat form (straight_code.h).
struct StraightStep {
  int32_t op;
  int32_t arg;
};

struct ScriptData {
  int32_t id = 0;                 // negated when stale
  int64_t file_hash = 0;
  std::vector<int32_t> code;      // empty while not loaded
  bool code_loaded = false;
  int32_t format_version = 0;
  int32_t header_length = 0;
  int32_t code_size = 0;          // in words
  int32_t locals = 0;
  int32_t args = 0;
  int32_t nonlocals = 0;
  int32_t strtable = 0;           // start, in words
  int32_t strtable_len = 0;       // size, in words
  int32_t has_srcpos = 0;         // -1 / 0
  int32_t srcpos_offset = 0;
  int32_t varnames_table = 0;
  int32_t nesting_depth = 0;
  int32_t parent = 0;
  // Per code word: for a node whose whole subtree the interpreter may
  // evaluate in one go (it can neither report, wait nor call out), the
  // subtree's height (straight_height_mask), with straight_checked set when
  // the subtree holds a reader whose argument check the evaluator makes
  // itself, or straight_calls when it holds script calls (which run in one
  // go only when every callee is itself a straight_body script, checked
  // before the subtree starts); 0 for every other word. Filled when the
  // code loads.
  std::vector<uint8_t> straight_height;
  // The root's every statement is straight (or returns a straight value):
  // a call may evaluate the whole script in one go.
  bool straight_body = false;
  // The flat form of the straight subtrees that the interpreter starts:
  // per code word the first step, or -1.
  std::vector<int32_t> straight_code_at;
  std::vector<StraightStep> straight_code;
  // A straight_body script's statements as one flat program, or -1.
  int32_t straight_body_code = -1;
  std::string trigger_name;
  int32_t refcount = 0;
  int32_t last_use = 0;
  // Profiling.
  int32_t starts = 0;
  int32_t timing_count = 0;
  int32_t calls_in_stack = 0;    // instances in the running call chain
  double entry_time = 0;         // seconds
  double self_time = 0;
  double total_time = 0;
  int32_t commands_run = 0;
  double command_time = 0;
  int32_t watched_count = 0;
  double watched_time = 0;
  // Cache chain.
  ScriptData* next = nullptr;
  ScriptData** backptr = nullptr;
};

// ---- The archive ----------------------------------------------------------------------

// The folder inside the temporary folder that the script archive is
// unpacked into; its lumps never land beside the run's own files.
std::string script_temp_dir();
// Unpacks the game's archive (game_lump_prefix + ".qlp") and reads its
// header; sets plotscr_3u_or_later.
void load_qlp();
extern bool plotscr_3u_or_later;

// ---- One script ------------------------------------------------------------------------

// Reads and checks the header of the open file fnum; nullptr after a report.
ScriptData* read_script_data(int fnum, int32_t id);
// The same on bytes in memory (the file readers share it).
ScriptData* read_script_data_bytes(const std::string& bytes, int32_t id);
// Loads the code and checks the tree; false after a report.
bool load_script_code(ScriptData& script, int fnum);
bool load_script_code_bytes(ScriptData& script, const std::string& bytes);
// The string at a word offset of the script's string table.
std::string read_script_string(const ScriptData& script, int32_t offset);
// A string stored as an int32 byte length and its bytes, at word index of
// code; "" when it does not fit inside limit words.
std::string read_string32(const int32_t* words, int32_t available_words);
