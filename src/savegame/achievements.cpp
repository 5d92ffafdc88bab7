// Achievement definitions, their progress and its evaluation against tags.
#include "savegame/achievements.h"

#include <algorithm>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_savegame.h"
#include "core/tags.h"
#include "core/timers.h"
#include "game/commandline.h"
#include "storage/folders.h"
#include "savegame/achievements_state.h"
#include "savegame/persist.h"
#include "savegame/save_report.h"
#include "savegame/steam_calls.h"
#include "storage/reload.h"

// Tracks progress towards achievements by watching tag conditions. definitions_load reads what can
// be earned, and runtime_load or achievements_reset_state then builds one progress entry for each
// definition in the same order, so definitions must be loaded first. achievement_tag_changed walks
// both lists by index, records conditions that came on, and hands finished achievements to reward,
// which tells Steam and, for permanent sets, persist.reld. Tag changes count only while the
// evaluating flag is on, which runtime_load sets when it has finished. runtime_save writes the
// progress back into a saved game.
uint8_t achievements_debug_logging = 0;
// Set at the end of definitions_load even when there was no file to read, so it does not mean that
// definitions exist.
bool achievements_loaded = false;

namespace achievements_state {
// Paired with definitions by index, not by id; reordering one without the other would credit
// progress to the wrong achievement.
std::vector<AchievementRuntime> runtimes;
}
using achievements_state::runtimes;

namespace {

std::vector<AchievementDefinition> definitions;
// Applies to the whole set of definitions, not to single ones; reward reads it to decide whether
// to write to persist.reld.
bool permanent = false;
// Off from a reset until runtime_load has finished, so tag changes in between neither count nor
// reward.
bool evaluating = false;
bool platform_reset_requested = false;

// The low 32 bits of an integer node, sign-extended, as the readers take them.
int64_t low32(Reload::Node* node) { return static_cast<int64_t>(save_int(node)); }

std::string list_text(const std::vector<int32_t>& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "]";
}

// Conditions already reported as beyond the one-time bits.
std::vector<int32_t> reported_beyond;

// A condition past the last one-time bit reads false; it is reported once.
bool condition_on(int32_t condition) {
  // Widened before negating, because the lowest 32-bit value has no positive 32-bit counterpart.
  const int64_t n = condition < 0 ? -int64_t(condition) : int64_t(condition);
  // Each element of onetime_bits holds 16 one-time bits, numbered on from the stat cap: a cap of
  // 1000 with 10 elements makes 1160 the last valid number.
  const int64_t last = int64_t(max_stat_cap()) + 16 * int64_t(onetime_bits.size());
  if (n > last) {
    // Conditions are tested again on each tag change, so without this list one bad condition would
    // flood the log. definitions_load empties it.
    if (std::find(reported_beyond.begin(), reported_beyond.end(), condition) == reported_beyond.end()) {
      reported_beyond.push_back(condition);
      debug("achievements: tag condition " + std::to_string(condition) +
            " is beyond the last one-time bit and is never on");
    }
    // This holds for negative conditions too: they are not passed on to tag_is_set, so an
    // out-of-range one cannot come on.
    return false;
  }
  return tag_is_set(condition, 0) != 0;
}

bool contains(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Appends to def.tags without clearing it, so def must be freshly made, as definitions_load does.
void read_definition(Reload::Node* node, AchievementDefinition& def) {
  def.id = save_int(node);
  def.name = Reload::GetString(Reload::GetChildByName(node, "name"));
  def.type = achievement_type_from_string(Reload::GetString(Reload::GetChildByName(node, "type")));
  def.max_value = low32(Reload::GetChildByName(node, "max_value"));
  def.progress_interval = save_child_int(node, "progress_interval");
  // The presence of the node is what counts; its value is not read.
  def.latching = Reload::GetChildByName(node, "latching") != nullptr;
  def.steam_id = Reload::GetString(Reload::GetChildByName(node, "steam_id"));
  Reload::Node* tags = Reload::GetChildByName(node, "tags");
  for (Reload::Node* t = tags ? Reload::FirstChild(tags, "tag") : nullptr; t; t = Reload::NextSibling(t, "tag"))
    def.tags.push_back(save_int(t));
}

// A count is complete when its value reaches max_value. A flag needs all its conditions in the
// seen list: with tags 5 and 9, if 5 goes on and off before 9 comes on, a latching flag completes,
// while another has lost 5 and does not.
bool complete(const AchievementDefinition& def, const AchievementRuntime& rt) {
  // Compared as unsigned, so a negative max_value acts as a huge one that counting will not reach.
  if (def.type == 1) return static_cast<uint64_t>(rt.value) >= static_cast<uint64_t>(def.max_value);
  return std::all_of(def.tags.begin(), def.tags.end(), [&](int32_t t) { return contains(rt.tags, t); });
}

// Marks the entry rewarded, which makes achievement_tag_changed pass over it from then on. The
// Steam call comes before the persist checks, so it is made even when persist.reld already lists
// the achievement.
void reward(const AchievementDefinition& def, AchievementRuntime& rt) {
  const std::string id = std::to_string(def.id);
  achievements_debug(id + " '" + def.name + "' is complete!");
  achievements_debug("Rewarding #" + id + " '" + def.name + "' Steam ID '" + def.steam_id + "'");
  if (!def.steam_id.empty()) steam_reward_achievement(def.steam_id);
  rt.rewarded = true;
  if (!permanent) {
    achievements_debug(id + " is per-save, not adding to persist");
    return;
  }
  Reload::Node* root = get_persist_reld();
  // Another saved game may have earned the same achievement already; the lookup by id avoids
  // adding it twice.
  if (Reload::Ext::NodeByPath(root, "/achievements/achievement[" + id + "]")) {
    achievements_debug(id + " already in persist.reld, skip adding");
    return;
  }
  achievements_debug(id + " not in persist.reld... adding now!");
  persist_reward_achievement(def.id);
}

}  // namespace

void achievements_debug(const std::string& message) {
  if (achievements_debug_logging) debugline("achievements: " + message);
}

// Any other text, including an empty one, is logged and treated as a flag.
int32_t achievement_type_from_string(const std::string& text) {
  if (text == "flag") return 0;
  if (text == "count") return 1;
  debug("unknown achievement type string: " + text);
  return 0;
}

int achievements_definition_count() { return int(definitions.size()); }
// Only notes the request: clearing needs the Steam ids, so the next definitions_load carries it
// out once its list is filled.
void achievements_enqueue_platform_reset() { platform_reset_requested = true; }

const AchievementDefinition* achievement_definition_by_index(int index) {
  if (index < 0 || index >= int(definitions.size())) {
    report_error_popup("ACHIEVEMENTS.GET_DEFINITION_BY_INDEX: Invalid achievement index, " + std::to_string(index),
                       7);
    return nullptr;
  }
  return &definitions[size_t(index)];
}


// Replaces the whole set, and a missing file leaves it empty without an error. Progress entries
// are not touched here, so achievements_reset_state or runtime_load must follow to match the new
// list.
void definitions_load(const std::string& path) {
  definitions.clear();
  reported_beyond.clear();
  permanent = false;
  Reload::Doc* doc = Reload::loaddocument(path, Reload::optQuietIfMissing | Reload::optLoadWhole);
  Reload::Node* root = doc ? Reload::DocumentRoot(doc) : nullptr;
  if (root) {
    int count = 0;
    // Counted in a pass of its own so that the log line and the reservation come before the
    // reading.
    for (Reload::Node* ch = Reload::FirstChild(root, "achievement"); ch; ch = Reload::NextSibling(ch, "achievement"))
      ++count;
    achievements_debug("loading " + std::to_string(count) + " from disk");
    definitions.reserve(size_t(count));
    walk_save_node(root, [&](Reload::Node* ch, std::string_view name) {
      if (name == "next_id") return;
      if (name == "permanent") {
        permanent = true;
      } else if (name == "achievement") {
        definitions.emplace_back();
        read_definition(ch, definitions.back());
        achievements_debug("Loaded achievement #" + std::to_string(definitions.size() - 1) + ", " +
                           definitions.back().name);
      } else {
        debug("achievements:75, in definitions_load: unexpected node cheevos:/" + std::string(name));
      }
    });
  }
  Reload::FreeDocument(doc);
  achievements_loaded = true;
  if (platform_reset_requested) {
    debugline("Resetting Steam achievements");
    // Lowered here so that later loads do not clear the achievements again.
    platform_reset_requested = false;
    for (const AchievementDefinition& def : definitions) steam_clear_achievement(def.steam_id);
  }
}

void achievements_reset_state() {
  runtimes.assign(definitions.size(), AchievementRuntime{});
  evaluating = false;
}

// Starts with a blank entry for each definition and lays the saved progress over it. Achievements
// added to the game since the save therefore start at zero, and saved ones whose definition is
// gone are dropped and will be missing from the next save.
void runtime_load(Reload::Node* node) {
  runtimes.clear();
  for (const AchievementDefinition& def : definitions) runtimes.push_back(AchievementRuntime{def.id, 0, {}, false});
  evaluating = false;
  achievements_debug("loading save game");
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "achievement") {
      debug("achievements_runtime:126, in runtime_load: unexpected node node:/" + std::string(name));
      return;
    }
    const int32_t id = save_int(ch);
    // Matched by id because the save's order and number of entries may differ from the
    // definitions'.
    auto it = std::find_if(runtimes.begin(), runtimes.end(), [&](const AchievementRuntime& r) { return r.id == id; });
    if (it == runtimes.end()) {
      achievements_debug("Encountered data for missing achievement with id " + std::to_string(id) + ". Discarding");
      return;
    }
    it->value = low32(Reload::GetChildByName(ch, "value"));
    // Presence alone marks it rewarded; the date that runtime_save stores is not read.
    it->rewarded = Reload::GetChildByName(ch, "rewarded") != nullptr;
    achievements_debug("loading progress of #" + std::to_string(id) + ": value=" + std::to_string(it->value) +
                       " rewarded=" + (it->rewarded ? "1" : "0"));
    Reload::Node* tags = Reload::GetChildByName(ch, "tags");
    for (Reload::Node* t = tags ? Reload::FirstChild(tags, "tag") : nullptr; t; t = Reload::NextSibling(t, "tag")) {
      it->tags.push_back(save_int(t));
      achievements_debug("  seen tag " + std::to_string(it->tags.back()));
    }
  });
  evaluating = true;
  // Repeats the Steam reward for achievements this save has already earned, so those earned while
  // Steam was not available still reach it.
  if (steam_available()) {
    for (size_t i = 0; i < runtimes.size() && i < definitions.size(); ++i) {
      const AchievementDefinition& def = definitions[i];
      if (!runtimes[i].rewarded || def.steam_id.empty()) continue;
      achievements_debug("Steam: rewarding #" + std::to_string(def.id) + " '" + def.name + "' Steam ID '" +
                         def.steam_id + "'");
      steam_reward_achievement(def.steam_id);
    }
  }
  achievements_debug("done loading save game");
}

void runtime_save(Reload::Node* parent) {
  achievements_debug("saving achievement data");
  if (runtimes.empty()) {
    achievements_debug("no achievements to save");
    return;
  }
  Reload::Node* list = Reload::appendchildnode(parent, "achievements");
  for (const AchievementRuntime& rt : runtimes) {
    achievements_debug("State of achievement id " + std::to_string(rt.id) + ": value=" + std::to_string(rt.value) +
                       ", tags=" + list_text(rt.tags));
    // Blank entries are left out, since runtime_load recreates them from the definitions.
    if (rt.value == 0 && !rt.rewarded && rt.tags.empty()) continue;
    Reload::Node* node = Reload::appendchildnode_int(list, "achievement", rt.id);
    Reload::appendchildnode_int(node, "value", rt.value);
    if (rt.rewarded) Reload::SetChildDateTime(node, "rewarded", now_date_serial());
    Reload::Node* tags = Reload::appendchildnode(node, "tags");
    for (int32_t t : rt.tags) Reload::appendchildnode_int(tags, "tag", t);
  }
}

// Compares each unrewarded achievement's conditions with its seen list and acts on the
// differences, so calling it again without a tag change counts nothing twice.
void achievement_tag_changed() {
  if (!evaluating) return;
  // Bounded by both lists, as they can differ in length between definitions_load and the
  // rebuilding of the runtimes.
  for (size_t i = 0; i < runtimes.size() && i < definitions.size(); ++i) {
    const AchievementDefinition& def = definitions[i];
    AchievementRuntime& rt = runtimes[i];
    if (rt.rewarded) continue;
    for (int32_t condition : def.tags) {
      // An earlier condition of this achievement may just have completed it; the rest must not
      // count any more.
      if (rt.rewarded) break;
      const bool on = condition_on(condition);
      const bool seen = contains(rt.tags, condition);
      const std::string id = std::to_string(def.id);
      if (on && !seen) {
        rt.tags.push_back(condition);
        // Counts a condition coming on and stops at max_value. Going off does not take the count
        // back, so a tag that goes on, off and on again counts twice, or once if the achievement
        // latches, because its seen entry then stays.
        if (def.type == 1 && static_cast<uint64_t>(rt.value) < static_cast<uint64_t>(def.max_value)) ++rt.value;
        achievements_debug(id + ": tag " + std::to_string(condition) + " turned on, new value=" +
                           std::to_string(rt.value) + " of max=" + std::to_string(def.max_value));
        if (complete(def, rt)) {
          reward(def, rt);
        } else if (def.type == 1 && def.progress_interval != 0 && rt.value != 0 &&
                   rt.value % def.progress_interval == 0) {
          achievements_debug("Steam: notifying progress on '" + def.name + "'");
          steam_indicate_progress(def.steam_id, rt.value, def.max_value);
        }
      } else if (!on && seen && !def.latching) {
        // The loop runs over the definition's tags, so erasing from the runtime's list does not
        // disturb it.
        rt.tags.erase(std::find(rt.tags.begin(), rt.tags.end(), condition));
        achievements_debug(id + ": tag " + std::to_string(condition) + " turned off");
      }
    }
  }
}

void update_achievements_from_tags() { achievement_tag_changed(); }

void load_game_achievements() {
  if (cmdline.debug_achievements) achievements_debug_logging = 1;
  std::string folder = workingdir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  definitions_load(folder + "achievements.reld");
  // Must come after definitions_load, since it sizes the progress list from the definitions.
  achievements_reset_state();
}
