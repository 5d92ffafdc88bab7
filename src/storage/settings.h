// Settings files: plain text "key = value" lines.
//
// Two files are in use while a game runs: the global "quendaro_config.ini"
// and the game's own settings file. A setting is looked up in the game's file
// first, then in the global one; within one file a "game." + key line wins
// over a key line wherever it stands, and otherwise the first matching line
// wins. Keys are compared without regard to letter case. Every other line is
// kept as it is when a file is rewritten. The program writes these files with
// CR LF line ends; any line end is accepted when reading.
//
// Nothing is cached: every lookup reads the file and every write rewrites it.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <vector>

namespace Reload {
struct Doc;
struct Node;
}

// ---------------------------------------------------------------------------
// The settings paths

// The global settings file; empty until set_global_config_file runs.
extern std::string global_config_file;
// The game's settings file; empty while no game is loaded.
extern std::string game_config_file;
// The game's own settings folder (settings_dir + "/" + the game's name), no
// trailing separator; empty while no game is loaded.
extern std::string game_settings_dir;

// global_config_file := app_dir + "quendaro_config.ini" when that file is
// readable, else settings_dir + "/quendaro_config.ini".
void set_global_config_file();
// For the game at game_path (a file or a folder): creates the game's settings
// folder when missing, and sets game_config_file to the game's name +
// "_config.ini" beside the game when that file is readable, else
// "gameconfig.ini" in the game's settings folder.
void set_game_dirs(const std::string& game_path);

// ---------------------------------------------------------------------------
// Reading

// The value of the first setting line of key in lines; index := that line's
// index, or -1 (and default_value returned) when there is none.
std::string READ_INI_STR(const std::vector<std::string>& lines, const std::string& key,
                         const std::string& default_value, int& index);
// "game." + key first, then key.
std::string read_ini_lines(const std::vector<std::string>& lines, const std::string& key,
                           const std::string& default_value, int& index);
// read_ini_lines on a regular file; default_value with index -1 otherwise.
std::string read_ini_file(const std::string& filename, const std::string& key,
                          const std::string& default_value, int& index);

// The game's settings file first, then the global one.
std::string read_config_str(const std::string& key, const std::string& default_value = "");
// -1/0; default_value for an empty or unparsable value.
int read_config_bool(const std::string& key, int default_value);
int read_config_int(const std::string& key, int default_value);
// read_config_int for a value with limits (a hand-edited file may hold any
// number): a value outside min..max is logged and default_value used.
int read_config_int_within(const std::string& key, int default_value, int min, int max);
// The setting "env." + lower-cased name; empty when unset.
std::string read_env_setting(const std::string& name);

// ---------------------------------------------------------------------------
// Writing

// Sets key in filename (the "game." + key line when there is one), or, with
// add_if_missing, appends key + " = " + value. Every other line is kept. The
// file is replaced through filename + ".tmp", so a failed write leaves the
// old file as it was. False when nothing was written: the key is missing and
// add_if_missing is false, the key is empty, the key or the value holds a
// line break, the existing file cannot be read, or the file cannot be
// written.
bool write_ini_value(const std::string& filename, const std::string& key, const std::string& value,
                     bool add_if_missing);

// One setting of several written together.
struct ConfigSetting {
  std::string key, value;
};
// write_ini_value for several keys, with one rewrite of the file, and none
// when the file already holds every value. A key that is empty or holds a
// line break, or whose value does, is reported and left out. When missing
// is given it receives the settings that this file did not take: those
// without a line when add_if_missing is false, and all of them when the file
// could not be read or written. True when the file holds the values.
bool write_ini_values(const std::string& filename, const std::vector<ConfigSetting>& settings,
                      bool add_if_missing, std::vector<ConfigSetting>* missing = nullptr);
// Writes to the game's settings file; with no game loaded, reports and
// writes nothing.
void WRITE_GAME_CONFIG(const std::string& key, const std::string& value);
void WRITE_GAME_CONFIG(const std::string& key, int value);
// To the game's settings file when it already has the key, else to the
// global settings file (adding the key).
void write_config_setting(const std::string& key, const std::string& value);
void write_config_setting(const std::string& key, int value);
// The settings of one save, each where write_config_setting puts it; each
// file is rewritten at most once.
void write_config_settings(const std::vector<ConfigSetting>& settings);

// Set when the user switched between window and full screen (by the toggle
// and by the back end's event that the state changed); cleared by the game's
// reset.
extern bool fullscreen_state_changed;
// The settings file that keeps the full-screen choice: the game's own as
// remembered when the game was loaded, or, while a game started from another
// shares that one's choice, the first game's. Empty: the current game's.
extern std::string fullscreen_settings_file;
// Writes "game.gfx.fullscreen" ("YES" or "NO") to that file when the back
// end can tell its window state.
void save_fullscreen_setting();
void save_fullscreen_setting_if_changed();

// ---------------------------------------------------------------------------
// Tree documents that sit with the settings

// Child nodename of parent, "QUENDARO", with the build that wrote it; a node
// written by a newer build is left as it is.
void add_version_info_node(Reload::Node* parent, const std::string& nodename);

// The game's general settings document while it is loaded, else null. Kept
// by the game data's get_general_reld / close_general_reld.
extern Reload::Doc* gen_reld_doc;
// Writes it to workingdir + "general.reld".
void save_general_reld();
void save_general_reld_if_open();

// Set by the save-game library while the persistent-data document is loaded.
extern bool persist_reld_open;
void save_persist_reld_if_open();
