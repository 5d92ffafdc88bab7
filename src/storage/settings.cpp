// Settings files: the two paths, the lookups and the rewrite of one line.
#include "storage/settings.h"

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"  // app_dir
#include "core/paths.h"
#include "core/strutil.h"
#include "storage/bufferedfile.h"
#include "storage/folders.h"

namespace {

// A default no settings line can hold: tells "not in this file" apart from
// any value, the empty one included.
const std::string not_found_sentinel(1, '\x01');

bool has_line_break(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// Replaces filename with lines, each ending in CR LF, through filename +
// ".tmp": a failed write leaves the old file whole.
bool write_settings_lines(const std::vector<std::string>& lines, const std::string& filename) {
  BufferedFile* bf = buffered_open(filename);
  if (bf) {
    for (const std::string& line : lines) {
      buffered_write(bf, line.data(), uint32_t(line.size()));
      buffered_write(bf, "\r\n", 2);
    }
    if (bufferclose(bf)) return true;
  }
  debug_at_level(errShowError, "write_ini_value: Couldn't write " + filename);
  return false;
}

}  // namespace

std::string global_config_file;
std::string game_config_file;
std::string game_settings_dir;

// ---------------------------------------------------------------------------
// The settings paths

void set_global_config_file() {
  std::string beside_program = app_dir + "quendaro_config.ini";
  if (fileisreadable(beside_program)) {
    global_config_file = beside_program;
  } else {
    global_config_file = settings_dir + "/quendaro_config.ini";
  }
}

void set_game_dirs(const std::string& game_path) {
  std::string name = trimextension(trimpath(game_path));
  game_settings_dir = settings_dir + "/" + name;
  if (!isdir(game_settings_dir)) makedir(game_settings_dir);

  std::string folder = trimfilename(trim_trailing_slashes(game_path));
  std::string beside_game = (folder.empty() ? "" : add_trailing_slash(folder)) + name + "_config.ini";
  if (fileisreadable(beside_game)) {
    game_config_file = beside_game;
  } else {
    game_config_file = game_settings_dir + "/gameconfig.ini";
  }
}

// ---------------------------------------------------------------------------
// Reading

std::string READ_INI_STR(const std::vector<std::string>& lines, const std::string& key,
                         const std::string& default_value, int& index) {
  index = -1;
  if (key.empty()) {
    debug_at_level(errShowBug, "READ_INI_STR: Can't read empty key from ini file");
    return default_value;
  }
  std::string value;
  for (size_t i = 0; i < lines.size(); i++) {
    if (ini_line_value(lines[i], key, value)) {
      index = int(i);
      return value;
    }
  }
  return default_value;
}

std::string read_ini_lines(const std::vector<std::string>& lines, const std::string& key,
                           const std::string& default_value, int& index) {
  // An empty key must reach READ_INI_STR's refusal, not match "game." lines.
  if (!key.empty()) {
    std::string value = READ_INI_STR(lines, "game." + key, default_value, index);
    if (index != -1) return value;
  }
  return READ_INI_STR(lines, key, default_value, index);
}

std::string read_ini_file(const std::string& filename, const std::string& key,
                          const std::string& default_value, int& index) {
  index = -1;
  std::vector<std::string> lines;
  if (!real_isfile(filename) || !lines_from_file(lines, filename, true)) return default_value;
  return read_ini_lines(lines, key, default_value, index);
}

std::string read_config_str(const std::string& key, const std::string& default_value) {
  int index = -1;
  if (!game_config_file.empty()) {
    std::string value = read_ini_file(game_config_file, key, not_found_sentinel, index);
    if (value != not_found_sentinel) return value;
  }
  if (!global_config_file.empty()) {
    return read_ini_file(global_config_file, key, default_value, index);
  }
  return default_value;
}

int read_config_bool(const std::string& key, int default_value) {
  return str2bool(read_config_str(key, ""), default_value);
}

int read_config_int(const std::string& key, int default_value) {
  return str2int(read_config_str(key, ""), default_value);
}

int read_config_int_within(const std::string& key, int default_value, int min, int max) {
  const int value = read_config_int(key, default_value);
  if (value >= min && value <= max) return value;
  debug("Setting " + key + " = " + read_config_str(key, "") + " is outside " + std::to_string(min) + " to " +
        std::to_string(max) + "; using " + std::to_string(default_value));
  return default_value;
}

std::string read_env_setting(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  std::string value = read_config_str("env." + lower, not_found_sentinel);
  return value == not_found_sentinel ? "" : value;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Whether key = value can be one settings line; reported when not.
bool writable_setting(const std::string& filename, const ConfigSetting& setting) {
  if (setting.key.empty()) {
    debug_at_level(errShowBug, "write_ini_value: Can't write empty key to " + filename);
    return false;
  }
  // A line break would split the setting into lines that read back as
  // something else.
  if (has_line_break(setting.key) || has_line_break(setting.value)) {
    debug("write_ini_value: refusing a line break in the setting " + escape_string(setting.key) +
          " for " + filename);
    return false;
  }
  return true;
}

// Sets the setting's line in lines (the "game." + key line when there is
// one): its text up to and including the first "=" stays, the value follows
// one space. Without a line it is appended when add_if_missing; false when
// it is not.
bool set_setting_line(std::vector<std::string>& lines, const ConfigSetting& setting,
                      bool add_if_missing) {
  int index = -1;
  read_ini_lines(lines, setting.key, "", index);
  if (index >= 0) {
    std::string& line = lines[size_t(index)];
    line = line.substr(0, line.find('=') + 1) + " " + setting.value;
  } else if (add_if_missing) {
    lines.push_back(setting.key + " = " + setting.value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool write_ini_values(const std::string& filename, const std::vector<ConfigSetting>& settings,
                      bool add_if_missing, std::vector<ConfigSetting>* missing) {
  std::vector<ConfigSetting> valid;
  for (const ConfigSetting& setting : settings)
    if (!filename.empty() && writable_setting(filename, setting)) valid.push_back(setting);
  auto none_taken = [&] {
    if (missing) *missing = valid;
    return false;
  };
  if (filename.empty() || valid.empty()) return none_taken();

  std::vector<std::string> lines;
  const bool existed = real_isfile(filename);
  // A file that exists but cannot be read (already reported) must not be
  // replaced by one that holds only these keys.
  if (existed && !lines_from_file(lines, filename, true)) return none_taken();
  const std::vector<std::string> before = lines;

  std::vector<ConfigSetting> left;
  for (const ConfigSetting& setting : valid)
    if (!set_setting_line(lines, setting, add_if_missing)) left.push_back(setting);
  if (left.size() == valid.size()) {
    if (missing) *missing = std::move(left);
    return false;
  }
  // Each rewrite is a temporary file, a sync and a rename: none when the
  // file says so already.
  if ((!existed || lines != before) && !write_settings_lines(lines, filename)) return none_taken();
  if (missing) *missing = std::move(left);
  return true;
}

bool write_ini_value(const std::string& filename, const std::string& key, const std::string& value,
                     bool add_if_missing) {
  return write_ini_values(filename, {ConfigSetting{key, value}}, add_if_missing);
}

void WRITE_GAME_CONFIG(const std::string& key, const std::string& value) {
  if (game_config_file.empty()) {
    debug_at_level(errShowBug, "WRITE_GAME_CONFIG: No game loaded, can't write " + key);
    return;
  }
  write_ini_value(game_config_file, key, value, true);
}

void WRITE_GAME_CONFIG(const std::string& key, int value) {
  WRITE_GAME_CONFIG(key, std::to_string(value));
}

void write_config_setting(const std::string& key, const std::string& value) {
  write_config_settings({ConfigSetting{key, value}});
}

void write_config_settings(const std::vector<ConfigSetting>& settings) {
  // The game's file takes the keys it already has; the global file the rest.
  std::vector<ConfigSetting> rest = settings;
  if (!game_config_file.empty()) write_ini_values(game_config_file, settings, false, &rest);
  if (!rest.empty()) write_ini_values(global_config_file, rest, true);
}

void write_config_setting(const std::string& key, int value) {
  write_config_setting(key, std::to_string(value));
}
