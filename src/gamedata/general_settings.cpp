// The general settings document "general.reld" and its readers.
#include "gamedata/general_settings.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "backends/general_option_defaults.h"
#include "core/debuglog.h"
#include "core/needs_menus.h"  // int_value_grabber
#include "storage/folders.h"   // workingdir, add_trailing_slash
#include "storage/reload.h"
#include "storage/settings.h"  // gen_reld_doc

namespace {

// Looks up without asking for creation, so a missing setting comes back null and the readers fall
// back to a default.
Reload::Node* setting_node(const std::string& path) {
  return Reload::Ext::NodeByPath(get_general_reld(), path);
}

int32_t to_int32(int64_t value) {
  // Clamping keeps the sign of a number too big for 32 bits: 3000000000 becomes 2147483647, where
  // a bare cast would give a negative value.
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool read_bool(const std::string& path, std::optional<bool> default_value) {
  if (Reload::Node* node = setting_node(path)) return Reload::GetInteger(node) != 0;
  // A stored node wins over both defaults; the caller's default comes next, and the built-in one
  // for the path is asked for only when the caller gave none.
  return default_value ? *default_value : default_gen_bool(path);
}

int32_t read_int(const std::string& path, std::optional<int32_t> default_value) {
  if (Reload::Node* node = setting_node(path))
    return enforce_max_path_length(path, to_int32(Reload::GetInteger(node)));
  return default_value ? *default_value : default_gen_int(path);
}

}  // namespace

Reload::Node* get_general_reld() {
  // The open document is kept in gen_reld_doc, so the file is read just once until
  // close_general_reld clears it.
  if (!gen_reld_doc) {
    // Without a working folder no game is open: its settings are all defaults.
    if (!workingdir.empty())
      gen_reld_doc = Reload::loaddocument(add_trailing_slash(workingdir) + "general.reld",
                                          Reload::optQuietIfMissing);
    if (!gen_reld_doc) {
      debugline("general.reld not present, creating");
      gen_reld_doc = Reload::CreateDocument();
    }
  }
  // A document just created has no root yet. Giving it one here lets callers look up paths and add
  // nodes without checking for an empty document.
  if (!Reload::DocumentRoot(gen_reld_doc))
    Reload::setrootnode(gen_reld_doc, Reload::createnode(gen_reld_doc, "general_data"));
  return Reload::DocumentRoot(gen_reld_doc);
}

void close_general_reld() {
  if (!gen_reld_doc) return;
  Reload::FreeDocument(gen_reld_doc);
  // Cleared so that the next get_general_reld loads again instead of using freed memory. Node
  // pointers taken from the document before this call are no longer valid.
  gen_reld_doc = nullptr;
}

bool get_general_reld_bool(const std::string& path) { return read_bool(path, std::nullopt); }
bool get_general_reld_bool(const std::string& path, bool default_value) {
  return read_bool(path, default_value);
}

int32_t get_general_reld_int(const std::string& path) { return read_int(path, std::nullopt); }
int32_t get_general_reld_int(const std::string& path, int32_t default_value) {
  return read_int(path, default_value);
}

std::pair<int32_t, int32_t> gen_int_limits(const std::string& path, bool warn) {
  if (path == max_path_length_path) return {0, max_path_length_limit};
  if (warn) debug("gen_int_limits: no limits for \"" + path + "\"");
  return {INT32_MIN, INT32_MAX};
}

bool general_reld_int_grabber(const std::string& path) {
  int32_t value = get_general_reld_int(path);
  const int32_t before = value;
  const auto [low, high] = gen_int_limits(path, true);
  int_value_grabber(value, low, high);
  // A value that started outside the limits is pulled in here, which then counts as a change and
  // is written.
  value = std::clamp(value, low, high);
  // Returning before the lookup that creates nodes means that just showing a setting adds nothing
  // to the document, and a missing one keeps following its default.
  if (value == before) return false;
  Reload::SetContentInteger(Reload::Ext::NodeByPath(get_general_reld(), path, true),
                            enforce_max_path_length(path, value));
  return true;
}

std::string get_title_text() {
  Reload::Node* node = setting_node("/title_options/titletext");
  return node ? Reload::GetString(node) : "";
}
