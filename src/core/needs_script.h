// What the core asks of the script interpreter (src/script).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Slice;

// True while the interpreter is stepping a script.
extern bool interpreter_active;

// Inside a built-in command: the command's name followed by ": "; inside the
// interpreter otherwise "". Called outside the interpreter it shows an error.
std::string interpreter_context_name();
// The entry of every script error: filtered by the player's threshold and
// ignore list, then logged and possibly shown in the script error dialog
// (which can show context_slice in the slice editor).
void scripterr_filtered(const std::string& message, int level, Slice* context_slice = nullptr);
// The slice of a script slice handle, or null after the script's handle
// error at `level` (a deleted slice is reported only at level 3 and above).
Slice* get_handle_slice_quick(int32_t handle, int level);
// "Out of range index <index> for length <length> 'extra' array" at level 5.
void extra_index_error(int index, int length);

// The script global variables, 0..50000; all 0 until a game runs.
constexpr int global_variables_count = 50001;
extern std::vector<int32_t> global_variables;

// One script string slot.
struct Plotstring {
  std::string text;
  int32_t x = 0;
  int32_t y = 0;
  int32_t colour = -1;      // -1 = the interface's default text colour
  int32_t background = 0;   // 0 = none
  int32_t bits = 0;         // bit 0: visible
};
// The script strings, 0..255.
constexpr int plotstrings_count = 256;
extern std::vector<Plotstring> plotstrings;

// Sets (value non-zero) or clears general option bit 0..63 (the layout that
// preference_bit reads); other bits are refused with a report.
void set_preference_bit(int bit, int value);

// Creates the shared IntStack with room for 8192 integers.
void interpreter_setup();

// ---- Asked by the game data's format check -----------------------------------------

// The header lump "ql" of a game's compiled-script archive.
struct QLPHeader {
  int32_t valid = 0;              // -1 when the header's magic matched
  std::string compiler_version;
  int32_t archive_format = 0;     // the ".qlp" format
  std::string scripts_version;    // of the script library the game was compiled with
  int32_t qlz_format = 0;         // the compressed-script format
  int32_t max_function = 0;       // the highest built-in function the scripts call
};
// Reads the header lump at path; a missing or wrong one leaves valid = 0
// (logged).
void load_qlp_header(const std::string& path, QLPHeader& header);
// The folder of its own inside the temporary folder that the script archive
// (and the header lump the format check takes out of it) is unpacked into,
// with a trailing "/".
std::string script_temp_dir();
